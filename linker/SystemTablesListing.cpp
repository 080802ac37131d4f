// The ".systab" listing shows each table as laid out: its header facts, every entry's words as
// they are in the image, and what the fixed-up words of an entry point at (a symbol, or a
// string in an initialised segment), so that a table can be checked without a debugger.
#include "linker/SystemTables.h"

#include "linker/LinkLog.h"
#include "linker/OutputFiles.h"
#include "linker/Segments.h"

#include "common/TextHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace qor::kyvbind {

namespace {

// Each word is printed as " 0x%04X", seven characters, so indenting by seven per word puts an
// arrow under the word it explains.
constexpr int IndentPerWord = 7;
constexpr size_t MaxShownString = 30;

// Symbol leaves the switch and shares the final return, which also covers a value outside the
// enumerators.
const char* TypeName(SystemTableValue type) {
    switch (type) {
    case SystemTableValue::Word:
        return "word";
    case SystemTableValue::Long:
        return "long";
    case SystemTableValue::String:
        return "string";
    case SystemTableValue::StringPointer:
        return "stringptr";
    case SystemTableValue::Symbol:
        break;
    }
    return "symbol";
}

// Gathers the whole listing in memory, so that it is written in one go at the end, and answers
// what an image word points at.
class Listing {
public:
    explicit Listing(LinkContext& ctx) : ctx_(ctx) {}

    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // One call yields at most 1023 characters; anything longer is cut, its closing line feed
        // included.
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text_ += LfToCrLf(line);
    }

    const std::string& Text() const { return text_; }

    // A symbol other than a segment margin whose value is the given one.
    const Symbol* SymbolAt(uint32_t value) const {
        for (const Symbol* s = ctx_.symbols; s != nullptr; s = s->nextGlobal) {
            // Symbols without a module are skipped because the caller prints the module's name
            // unchecked.
            if (s->module == nullptr || s->value != value)
                continue;
            // A margin symbol can share its address with an ordinary one, which tells the reader
            // more, so the search goes on past it.
            bool margin = false;
            for (const Segment* g = ctx_.segments; g != nullptr; g = g->next)
                margin = margin || s == g->startSymbol || s == g->endSymbol;
            if (!margin)
                return s;
        }
        return nullptr;
    }

    // A printable zero-terminated string at a word address of an initialised segment.
    bool StringAt(uint32_t value, const Segment*& segment, std::string& text) const {
        for (const Segment* g = ctx_.segments; g != nullptr; g = g->next) {
            // The test against the base comes first, since the unsigned subtraction would wrap for
            // a lower address.
            if (g->image == nullptr || value < g->base || value - g->base >= g->initialised)
                continue;
            // Addresses count words and the image counts bytes: with base 0x100, value 0x108
            // starts at byte 16.
            const size_t from = size_t{value - g->base} * 2;
            const size_t end = size_t{g->initialised} * 2;
            std::string found;
            for (size_t i = from; i < end; ++i) {
                const uint8_t c = g->image[i];
                // A zero in the first byte counts as an empty string. The outputs are set only
                // here, so they stay untouched on failure.
                if (c == 0) {
                    segment = g;
                    text = found;
                    return true;
                }
                if (c < 32 || c > 126)
                    return false;
                found += static_cast<char>(c);
            }
            // The initialised part ended before a terminator was found, so this is no string.
            return false;
        }
        return false;
    }

private:
    LinkContext& ctx_;
    std::string text_;
};

} // namespace

void WriteSystemTablesListing(LinkContext& ctx, const std::string& path) {
    const Segment* systab = ctx.systemTableSegment;
    if (systab == nullptr || systab->image == nullptr)
        return;
    Listing out(ctx);
    out.Printf("System Tables\n");
    const std::string rule(85, '=');
    for (const SystemTable* table = ctx.systemTables; table != nullptr; table = table->next) {
        out.Printf("\nTable %s, %u Entries (%u Words) at Address: %05X, %s by %s\n%s\n", table->name, table->count,
                   table->entrySize, systab->base + table->position, table->unique ? "unique" : "ordered",
                   TypeName(table->valueType), rule.c_str());
        for (const SystemTableEntry* e = table->entries; e != nullptr; e = e->nextInTable) {
            out.Printf("%05X %s\n ", e->symbol->value, e->symbol->name);
            for (uint32_t i = 0; i < e->size; ++i)
                out.Printf(" 0x%04X", SegmentImageWord(systab, e->position + i));
            out.Printf("\n");
            if ((table->valueType == SystemTableValue::String || table->valueType == SystemTableValue::StringPointer) &&
                e->hasKey) {
                // The explicit length means the key text needs no terminator of its own.
                const std::string key(reinterpret_cast<const char*>(e->keyText),
                                      std::min<size_t>(e->keyLength, MaxShownString));
                out.Printf(" %*s => [%s]:\"%.30s\"\n", 0, "", systab->name, key.c_str());
            }
            for (uint32_t a = 0; a < e->module->areasRead; ++a) {
                if (e->module->areas[a].segment != systab)
                    continue;
                // A fixup belongs to the entry if its word lies within the entry's span in the
                // segment image. For position 10 and size 4, byte offset 24 is word 12, which is
                // accepted and indented by 14; byte offset 28 is word 14 and is passed over.
                for (const Fixup* f = e->module->areas[a].fixups; f != nullptr; f = f->next) {
                    const uint32_t word = f->byteOffset / 2;
                    if (word < e->position || word - e->position >= e->size)
                        continue;
                    const uint32_t value = SegmentImageWord(systab, word);
                    const int indent = static_cast<int>((word - e->position) * IndentPerWord);
                    const Segment* where = nullptr;
                    std::string text;
                    // A symbol takes precedence over a string at the same address; when neither is
                    // found, the word gets no arrow line.
                    if (const Symbol* s = out.SymbolAt(value)) {
                        out.Printf(" %*s => %s[%s]:%s\n", indent, "", s->module->name,
                                   s->segment != nullptr ? s->segment->name : "<NULL>", s->name);
                    } else if (out.StringAt(value, where, text)) {
                        out.Printf(" %*s => [%s]:\"%.30s\"\n", indent, "", where->name, text.c_str());
                    }
                }
            }
        }
    }
    WriteListingFile(ctx, path, out.Text());
}

} // namespace qor::kyvbind

// The debug-file writer. Directive names compare without regard to case, their sub-commands
// ("e", "l", "s") exactly; hex fields are read up to the first other character.
#include "linker/DebugFile.h"
#include "linker/FormatAppend.h"

#include "linker/HexText.h"
#include "linker/LinkLog.h"
#include "linker/MapFile.h"
#include "linker/OutputFiles.h"
#include "linker/Symbols.h"

#include "common/TextHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace qor::kyvbind {

namespace {

// Turns one directive at a time into a line of text appended to the caller's string, which must
// outlive the writer. Write stores the module and directive in members, checks that there are
// enough tokens for the chosen record, and calls the helpers, which read those members instead of
// taking parameters. Offsets become addresses through the area the directive belongs to, so
// segment bases and area offsets must be settled first.
class DebugWriter {
public:
    DebugWriter(LinkContext& ctx, std::string& out) : ctx_(ctx), out_(out) {}

    void Write(const Module* module, const DebugDirective* d) {
        module_ = module;
        d_ = d;
        // Needs at least one token; DebugFileText skips directives that have none.
        const std::string_view directive = d->tokens[0];
        // Each Has covers the highest token index its branch reads, so five tokens allow
        // `tokens[4]`. A known directive that is too short fails its own test, matches no other
        // name and ends in Invalid.
        if (StrEqualNoCase(directive, "dbfile") && Has(2))
            AppendFormat(out_, DefaultLineLimit, "FILE %s\n", d->tokens[1]);
        else if (StrEqualNoCase(directive, "dbfunc") && Has(5))
            Function();
        else if (StrEqualNoCase(directive, "dbsym") && Has(5))
            Symbol();
        else if (StrEqualNoCase(directive, "dbunion") && Has(3))
            AppendFormat(out_, DefaultLineLimit, "UNION %u %s\n", HexValue(d->tokens[1]), d->tokens[2]);
        else if (StrEqualNoCase(directive, "dbstruct") && Has(3))
            AppendFormat(out_, DefaultLineLimit, "STRUCT %u %s\n", HexValue(d->tokens[1]), d->tokens[2]);
        else if (StrEqualNoCase(directive, "dbfield") && Has(4))
            AppendFormat(out_, DefaultLineLimit, "FIELD %s %s %s\n", d->tokens[1], d->tokens[2], d->tokens[3]);
        else if (StrEqualNoCase(directive, "dbend"))
            AppendFormat(out_, DefaultLineLimit, "END\n");
        else if (StrEqualNoCase(directive, "dbline") && Has(3))
            Line();
        else
            Invalid("Error: Invalid Debug Statement %s in %s[%s]\n", d->tokens[0]);
    }

private:
    bool Has(uint32_t tokens) const { return d_->tokenCount >= tokens; }

    // An index beyond the areas read gives null; Address then counts the area as 0 and returns the
    // offset field alone.
    const Area* AreaOf() const { return d_->areaIndex < module_->areasRead ? &module_->areas[d_->areaIndex] : nullptr; }

    // Segment base + area offset + the directive's offset field.
    uint32_t Address(const char* offsetField) const {
        // With a segment base of 0x100, an area offset of 0x20 and the field "8", the result is
        // 0x128.
        const Area* area = AreaOf();
        const uint32_t areaAddress =
            area != nullptr && area->segment != nullptr ? area->segment->base + area->offset : 0;
        return areaAddress + HexValue(offsetField);
    }

    // The format must take three strings: the offending word, the module name and its source.
    // Nothing is added to the output, so the record is simply left out.
    void Invalid(const char* format, const char* what) {
        LinkProgress(ctx_, format, what, module_->name, module_->source);
    }

    void Function() {
        const std::string_view kind = d_->tokens[1];
        // Both kinds give the same FUNC record; the letter itself is not written.
        if (kind != "e" && kind != "s") {
            Invalid("Error: Invalid dbgfunc Command %s in %s[%s]\n", d_->tokens[1]);
            return;
        }
        AppendFormat(out_, DefaultLineLimit, "FUNC %s %04X %s\n", d_->tokens[2], Address(d_->tokens[3]), d_->tokens[4]);
    }

    void Symbol() {
        const std::string_view kind = d_->tokens[1];
        const char* name = d_->tokens[2];
        if (kind == "e")
            AppendFormat(out_, DefaultLineLimit, "DEFGLOBAL %s %04X %s\n", name, GlobalAddress(), d_->tokens[4]);
        else if (kind == "l")
            AppendFormat(out_, DefaultLineLimit, "DEFLOCAL %s %d %s\n", name,
                         static_cast<int32_t>(HexValue(d_->tokens[3])), d_->tokens[4]);
        else if (kind == "s")
            AppendFormat(out_, DefaultLineLimit, "DEFSTATIC %s %04X %s\n", name, Address(d_->tokens[3]), d_->tokens[4]);
        else
            Invalid("Error: Invalid dbgsym Command %s in %s[%s]\n", d_->tokens[1]);
    }

    // A system-table entry lies where its table put it; code of a segment based at 0 and data
    // of a declared block are seen by the program through their virtual offsets.
    uint32_t GlobalAddress() const {
        const uint32_t address = Address(d_->tokens[3]);
        const Area* area = AreaOf();
        const Segment* segment = area != nullptr ? area->segment : nullptr;
        if (segment == nullptr)
            return address;
        if (segment->systemTable) {
            // The table knows the symbol with a leading underscore, so "main" is looked up as
            // "_main". The type is qualified because the member function Symbol hides its name
            // inside this class. Without an entry the code goes on to the rules below.
            const kyvbind::Symbol* entry = FindSymbol(ctx_, std::string("_") + d_->tokens[2]);
            if (entry != nullptr && entry->systemEntry != nullptr)
                return segment->base + entry->systemEntry->position;
        }
        // The flags are compared whole, so a segment with further bits set keeps its plain
        // address. For a match, an address of 0x40 and a virtual offset of 0x8000 give 0x8040.
        if ((segment->flags == SegmentFlagsCode && segment->base == 0) ||
            (segment->flags == SegmentFlagsData && segment->userDeclared))
            return address + segment->virtualOffset;
        return address;
    }

    void Line() {
        const uint32_t number = HexValue(d_->tokens[1]);
        const uint32_t address = Address(d_->tokens[2]);
        if (number == 0)
            AppendFormat(out_, DefaultLineLimit, "FUNCEND %04X\n", address);
        else if (number == 0xFFFFFFFFu)
            AppendFormat(out_, DefaultLineLimit, "BLOCK %04X\n", address);
        else if (number == 0xFFFFFFFEu)
            AppendFormat(out_, DefaultLineLimit, "BLOCKEND %04X\n", address);
        else
            AppendFormat(out_, DefaultLineLimit, "LINE %d %04X\n", static_cast<int32_t>(number), address);
    }

    LinkContext& ctx_;
    std::string& out_;
    const Module* module_ = nullptr;
    const DebugDirective* d_ = nullptr;
};

} // namespace

std::string DebugFileText(LinkContext& ctx) {
    std::string out = "RODEVEVIZA DEBUG FORMAT\nVERSION 1.2\nCPU KYV\n";
    DebugWriter writer(ctx, out);
    for (const Module* m = ctx.modules; m != nullptr; m = m->next) {
        // Modules that were not bound add no records, though their directives may have been read.
        if (m->bound == BoundState::NotBound)
            continue;
        for (const DebugDirective* d = m->debugFirst; d != nullptr; d = d->next)
            if (d->tokenCount > 0)
                writer.Write(m, d);
    }
    return out;
}

bool WriteDebugFile(LinkContext& ctx, const std::string& path) {
    // The text is built completely with "\n" ends and converted once here, so records above must
    // not contain "\r\n" themselves.
    return WriteListingFile(ctx, path, LfToCrLf(DebugFileText(ctx)));
}

} // namespace qor::kyvbind

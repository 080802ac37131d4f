// The map writer. Rows are formatted into a 1000-character line buffer (a longer line is cut),
// as the readers of the map expect no longer lines. Symbols are bucketed by segment in one pass
// over the global list and sorted per segment, so the writer stays linear in the symbol count
// (apart from the sort).
#include "linker/MapFile.h"
#include "linker/FormatAppend.h"

#include "linker/HexText.h"
#include "linker/OutputFiles.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor::kyvbind {

namespace {

// The whole map is built as one string and only then given CR LF line ends and written.
// MapFileText first reorders the context's segment list, a change that stays after the map is
// done, then groups the symbols by segment and appends the sections in order: segments, files,
// user definitions, trace statements. Modules that were not bound are left out of the file and
// trace sections, and their symbols out of the segment listings. The append functions share no
// state except the output string and the context they read.
constexpr size_t LineBuffer = 1000;

// Placed counts as bound too. The null test matters for undefined symbols, which have no defining
// module.
bool IsBound(const Module* m) {
    return m != nullptr && m->bound != BoundState::NotBound;
}

// The module's name: the part of its key after '$', with '@' and the variant text.
std::string ModuleNameText(const Module* module) {
    const std::string_view key = module->name;
    // The key is cut at its first '$'; a key without one is used whole. This short form stands
    // under a file heading, where the path is already given.
    const size_t dollar = key.find('$');
    std::string text(dollar == std::string_view::npos ? key : key.substr(dollar + 1));
    if (module->variant != nullptr) {
        text += '@';
        text += module->variant;
    }
    return text;
}

// The creation index breaks ties in SortForMap. std::sort does not keep equal elements in order,
// so without it symbols of one address could change places between runs or libraries.
struct SymbolAt {
    const Symbol* symbol;
    size_t created; // place in the global symbol list
};

// Ascending value; equal values newest first.
void SortForMap(std::vector<SymbolAt>& symbols) {
    std::sort(symbols.begin(), symbols.end(), [](const SymbolAt& a, const SymbolAt& b) {
        if (a.symbol->value != b.symbol->value)
            return a.symbol->value < b.symbol->value;
        return a.created > b.created;
    });
}

// The symbols pointer is null for a segment without symbols. Otherwise it points to the caller's
// bucket, which is sorted in place.
void AppendSegment(std::string& out, const Segment* segment, std::vector<SymbolAt>* symbols) {
    AppendFormat(out, LineBuffer,
                 "\nArea               Addr   Size   Decimal Units (Attributes)\n"
                 "----------------   ----   ----   ------- ----- ------------\n");
    // The size is printed twice, in hexadecimal and in decimal: 256 words show as 100 and 256.
    // Every flags value other than SegmentFlagsData, the unset one included, is shown as ROM.
    AppendFormat(out, LineBuffer, "%16s   %5X   %4X   %7d words %s\n", segment->name, segment->base, segment->used,
                 static_cast<int>(segment->used),
                 segment->flags == SegmentFlagsData ? "(CON,REL,RAM)" : "(CON,REL,ROM)");
    if (segment->used > 0) {
        AppendFormat(out, LineBuffer, "\n   Addr Size Module\n  ----- ---- ----------------\n");
        // Area offsets are relative to the segment, so the base is added; symbol values further
        // down are final and are printed as they are.
        for (const Area* area = segment->firstArea; area != nullptr; area = area->nextInSegment)
            AppendFormat(out, LineBuffer, "   %05X %04X %s\n", segment->base + area->offset, area->size,
                         ModuleKeyText(area->module).c_str());
    }
    if (symbols == nullptr || symbols->empty())
        return;
    SortForMap(*symbols);
    // A segment that occupies words lists its symbols as addresses. An empty one lists them only
    // when its flags say constants, with the defining module in brackets; the symbols of other
    // empty segments do not appear.
    if (segment->used > 0) {
        AppendFormat(out, LineBuffer, "\n   Addr  Global Symbol\n  -----  ----------------\n");
        for (const SymbolAt& s : *symbols)
            AppendFormat(out, LineBuffer, "   %05X  %s\n", s.symbol->value, s.symbol->name);
    } else if (segment->flags == SegmentFlagsConst) {
        AppendFormat(out, LineBuffer, "\n   Addr  Global Constants\n  -----  ----------------\n");
        for (const SymbolAt& s : *symbols)
            AppendFormat(out, LineBuffer, "   %05X  %s[%s]\n", s.symbol->value, s.symbol->name,
                         ModuleKeyText(s.symbol->module).c_str());
    }
}

void AppendFiles(std::string& out, const LinkContext& ctx) {
    AppendFormat(out, LineBuffer, "\nFiles linked by order:\n\n");
    for (const Module* m = ctx.modules; m != nullptr; m = m->next)
        if (IsBound(m))
            AppendFormat(out, LineBuffer, "   %s\n", ModuleKeyText(m).c_str());

    AppendFormat(out, LineBuffer, "\n\nFiles linked by Module:\n");
    // The map only groups. Its iteration order is unspecified, so the loop below walks the
    // context's file list for a repeatable order, and modules keep their link order inside each
    // group.
    std::unordered_map<const FileRecord*, std::vector<const Module*>> byFile;
    for (const Module* m = ctx.modules; m != nullptr; m = m->next)
        if (IsBound(m) && m->file != nullptr)
            byFile[m->file].push_back(m);
    for (const FileRecord* file = ctx.files; file != nullptr; file = file->next) {
        const auto found = byFile.find(file);
        // None of this file's modules was bound, so it gets no heading.
        if (found == byFile.end())
            continue;
        std::tm local{};
        const auto when = static_cast<std::time_t>(file->writeTime);
        localtime_r(&when, &local);
        char version[32] = "";
        // The first bound module's flag decides for the whole file. Of the version only the low 16
        // bits are shown, as one digit and three: 0x1234 gives " V1.234".
        if (found->second.front()->fileHasVersion)
            std::snprintf(version, sizeof version, " V%X.%03X", (file->version >> 12) & 0xFu, file->version & 0xFFFu);
        AppendFormat(out, LineBuffer, "\n%s [%04u-%02u-%02u %02u:%02u%s]:\n", file->path,
                     static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_hour),
                     static_cast<unsigned>(local.tm_min), version);
        for (const Module* m : found->second)
            AppendFormat(out, LineBuffer, "\t%s\n", ModuleNameText(m).c_str());
    }
}

void AppendDefinitions(std::string& out, const LinkContext& ctx) {
    AppendFormat(out, LineBuffer, "\n");
    AppendFormat(out, LineBuffer, "\nUser Global Definitions\n");
    // The kind alone is not enough: the symbol must also still be defined by the context's default
    // module.
    for (const Symbol* s = ctx.symbols; s != nullptr; s = s->nextGlobal)
        if (s->kind == SymbolKind::UserValue && s->module == ctx.defaultModule)
            AppendFormat(out, LineBuffer, "%s = 0x%X\n", s->name, s->value);
    AppendFormat(out, LineBuffer, "\nUser Base Address Definitions\n");
    for (const Segment* segment = ctx.segments; segment != nullptr; segment = segment->next)
        if (segment->userDeclared)
            AppendFormat(out, LineBuffer, "%s = 0x%X\n", segment->name, segment->base);
}

// "_2AStart_20up" reads "*Start up": '_' and two hex digits stand for that character.
std::string DecodeTraceText(std::string_view token) {
    std::string text;
    for (size_t i = 0; i < token.size(); ++i) {
        // Both digits must lie inside the token. An underscore without two hex digits after it is
        // copied as it is, so "a_b" stays "a_b".
        if (token[i] == '_' && i + 2 < token.size()) {
            const int high = HexDigitValue(token[i + 1]);
            const int low = HexDigitValue(token[i + 2]);
            if (high >= 0 && low >= 0) {
                text += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        text += token[i];
    }
    return text;
}

void AppendTraceStatements(std::string& out, const LinkContext& ctx) {
    int number = 0;
    for (const Module* m = ctx.modules; m != nullptr; m = m->next) {
        if (!IsBound(m))
            continue;
        for (const DebugDirective* d = m->debugFirst; d != nullptr; d = d->next) {
            // The count is tested first because tokens 0 to 2 are read here and below. The
            // directive name is compared without regard to case, the "e" exactly.
            if (d->tokenCount < 3 || !StrEqualNoCase(d->tokens[0], "dbsym") || std::string_view(d->tokens[1]) != "e")
                continue;
            const std::string_view text = d->tokens[2];
            // Only texts that begin with an encoded space or '*' are taken as trace statements;
            // other "e" symbols are passed over.
            if (text.substr(0, 3) != "_20" && text.substr(0, 3) != "_2A")
                continue;
            // The heading waits for the first hit, so a link without trace statements gets no
            // empty section. Numbers start at 0 and run on across modules.
            if (number == 0)
                AppendFormat(out, LineBuffer, "\nTrace Statements\n");
            AppendFormat(out, LineBuffer, "Trace[%d]: %s\n", number++, DecodeTraceText(text).c_str());
        }
    }
}

} // namespace

// A key "main.obj$init" with variant "A" reads "main.obj:init@A". Every '$' is replaced, not only
// the first. A null module gives an empty text.
std::string ModuleKeyText(const Module* module) {
    if (module == nullptr)
        return {};
    std::string text = module->name;
    std::replace(text.begin(), text.end(), '$', ':');
    if (module->variant != nullptr) {
        text += '@';
        text += module->variant;
    }
    return text;
}

// User-declared segments come first in their existing order, then the others in reverse: with A
// and C declared, the list A, b, C, d becomes A, C, d, b. A second call would turn the others
// round again, so it must run once per map.
void ReorderSegmentsForMap(LinkContext& ctx) {
    std::vector<Segment*> declared;
    std::vector<Segment*> others;
    for (Segment* s = ctx.segments; s != nullptr; s = s->next)
        (s->userDeclared ? declared : others).push_back(s);
    declared.insert(declared.end(), others.rbegin(), others.rend());
    // The pointer always addresses the link to fill next, beginning with the list head, so an
    // empty list needs no special case. The last link must be cleared, since that segment may
    // still point to an old successor.
    Segment** link = &ctx.segments;
    for (Segment* s : declared) {
        *link = s;
        link = &s->next;
    }
    *link = nullptr;
}

std::string MapFileText(LinkContext& ctx) {
    ReorderSegmentsForMap(ctx);
    std::unordered_map<const Segment*, std::vector<SymbolAt>> bySegment;
    size_t created = 0;
    // The index advances for skipped symbols too, so it is the place in the global list and not in
    // the bucket.
    for (const Symbol* s = ctx.symbols; s != nullptr; s = s->nextGlobal, ++created)
        if (s->segment != nullptr && IsBound(s->module))
            bySegment[s->segment].push_back({s, created});

    std::string out;
    AppendFormat(out, LineBuffer, "Note: Addresses and sizes for Kyv are in words\n");
    for (const Segment* segment = ctx.segments; segment != nullptr; segment = segment->next) {
        const auto found = bySegment.find(segment);
        AppendSegment(out, segment, found != bySegment.end() ? &found->second : nullptr);
    }
    AppendFiles(out, ctx);
    AppendDefinitions(out, ctx);
    AppendTraceStatements(out, ctx);
    return out;
}

bool WriteMapFile(LinkContext& ctx, const std::string& path) {
    return WriteListingFile(ctx, path, LfToCrLf(MapFileText(ctx)));
}

} // namespace qor::kyvbind

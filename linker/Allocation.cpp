// Segments are allocated in list order, each at its declared base, after the block it follows,
// or at the top of its class (code or data). A code segment followed by its constants segment
// (text/const, txth/cnsth) is first consolidated: each module's code and constants go to a
// pair of segments that keeps them in one page, new pairs being made for further pages.
#include "linker/Allocation.h"

#include "linker/Fixups.h"
#include "linker/LinkLog.h"
#include "linker/PatchLists.h"
#include "linker/Segments.h"
#include "linker/SystemTables.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvbind {

namespace {

// Turns the bound module list into final word addresses. AllocateSegments walks the segment list
// once: Consolidate may first spread code and constants over more segments, then PlaceModules
// chains the areas and counts their words in `used`, and the loop settles base, class top and
// margins. A segment that follows another reads that one's base and `used`, so list order is also
// the order of evaluation. Symbol values, images, system tables and fixups come after the loop
// because they need final bases. Modules still NotBound are passed over, so binding must be
// finished first.
constexpr uint32_t MaxModuleWords = 0xFC00;
// Words counted as taken at the start of a new code segment while later modules are fitted into
// its page.
constexpr uint32_t NewPairReserve = 2048;

bool NameIs(const Segment* s, std::string_view name) {
    return StrEqualNoCase(s->name, name);
}

uint32_t Page(uint32_t address) {
    return address >> 16;
}

// Returns the first match only, so callers treat a module as having one area per segment; null
// means it has none there.
Area* AreaIn(Module* module, const Segment* segment) {
    for (uint32_t i = 0; i < module->areasRead; ++i)
        if (module->areas[i].segment == segment)
            return &module->areas[i];
    return nullptr;
}

struct Pair {
    Segment* code;
    Segment* constants;
};

// The txth floor comes before the rounding, which only moves upwards and so cannot undo it:
// 0x20010 becomes 0x20400, and with an alignment of 0x1000 then 0x21000.
void AlignBase(LinkContext& ctx, Segment* code) {
    if (NameIs(code, "txth") && (code->base & 0xFFFFu) < 0x400u) {
        const uint32_t moved = (code->base & ~0xFFFFu) | 0x400u;
        LinkProgress(ctx, "%s: Align BaseAddress from %05X to %05X\n", code->name, code->base, moved);
        code->base = moved;
    }
    if (code->alignment > 1 && code->base % code->alignment != 0) {
        const uint32_t moved = code->base + (code->alignment - code->base % code->alignment);
        LinkProgress(ctx, "%s: Align BaseAddress from %05X to %05X\n", code->name, code->base, moved);
        code->base = moved;
    }
}

// Adds a code/constants pair behind the last one, with the first pair's attributes. The number
// picks name and page: for a first base of 0x10400, number 1 gives base 0x20400.
Pair NewPair(LinkContext& ctx, const Pair& first, const Pair& last, uint32_t number) {
    LinkProgress(ctx, "Allocating new segments %s%u/%s%u\n", first.code->name, number, first.constants->name, number);
    // Read before the insertions below change what follows the last constants segment.
    Segment* after = last.constants->next;
    Segment* code = CreateSegment(ctx, std::string(first.code->name) + std::to_string(number));
    code->encrypt = first.code->encrypt;
    code->flags = first.code->flags;
    code->userDeclared = first.code->userDeclared;
    code->base = ((Page(first.code->base) + number) << 16) | 0x400u;
    InsertSegmentAfter(last.constants, code);
    Segment* constants = CreateSegment(ctx, std::string(first.constants->name) + std::to_string(number));
    constants->encrypt = first.constants->encrypt;
    constants->flags = first.constants->flags;
    constants->userDeclared = first.constants->userDeclared;
    // The predecessor link makes AllocateSegments put the constants directly behind the code,
    // which the page test in Consolidate counts on.
    constants->predecessor = code;
    code->follower = constants;
    InsertSegmentAfter(code, constants);
    // A segment that was chained to a predecessor here must now follow the new pair, or it would
    // be placed against the old end.
    if (after != nullptr && after->predecessor != nullptr) {
        after->predecessor = constants;
        constants->follower = after;
    }
    return {code, constants};
}

// A planning pass: first fit over the pairs, with `used` as a running count. It decides only which
// segment an area belongs to; PlaceModules sets the offsets later.
void Consolidate(LinkContext& ctx, Segment* code, Segment* constants) {
    AlignBase(ctx, code);
    LinkProgress(ctx, "%s: Consolidating with segment %s\n", code->name, constants->name);
    std::vector<Pair> pairs{{code, constants}};
    for (Module* m = ctx.modules; m != nullptr; m = m->next) {
        if (m->bound == BoundState::NotBound)
            continue;
        Area* codeArea = AreaIn(m, code);
        Area* constArea = AreaIn(m, constants);
        const uint32_t codeSize = codeArea != nullptr ? codeArea->size : 0;
        const uint32_t constSize = constArea != nullptr ? constArea->size : 0;
        const uint32_t total = codeSize + constSize;
        // 0xFC00 is a 64K page less the 0x400 words kept free below a new pair's base. The message
        // does not skip the module, which is still assigned to a pair.
        if (total > MaxModuleWords)
            LinkError(ctx, "Module %s: Size exceeds 63kWords (Text+Const: %u+%u=%u)\n", m->name, codeSize, constSize,
                      total);
        if (total == 0)
            continue;
        const Pair* target = nullptr;
        uint32_t codeAt = 0;
        uint32_t constAt = 0;
        for (const Pair& pair : pairs) {
            // `end` is one past the last word, with the constants counted right behind the code.
            // At base 0x10400 with 0xF000 words used, 0xBFF more fit, while 0xC00 gives 0x20000
            // and so the next page.
            const uint32_t end = pair.code->base + pair.code->used + pair.constants->used + total;
            if (Page(end) == Page(pair.code->base)) {
                target = &pair;
                codeAt = pair.code->base + pair.code->used;
                constAt = pair.constants->base + pair.constants->used;
                pair.code->used += codeSize;
                pair.constants->used += constSize;
                break;
            }
        }
        if (target == nullptr) {
            // NewPair returns by value before push_back can reallocate, so its references into the
            // vector hold; `target` is taken only afterwards. The vector's size numbers the first
            // extra pair 1.
            pairs.push_back(NewPair(ctx, pairs.front(), pairs.back(), static_cast<uint32_t>(pairs.size())));
            target = &pairs.back();
            target->code->used = codeSize + NewPairReserve;
            target->constants->used = constSize;
            codeAt = target->code->base + NewPairReserve;
            constAt = target->constants->base;
        }
        // Areas and symbols must change segment together, since SetSymbolValues adds the base of
        // the symbol's segment to the offset of its area.
        if (target->code != code) {
            if (codeArea != nullptr)
                codeArea->segment = target->code;
            if (constArea != nullptr)
                constArea->segment = target->constants;
            for (uint32_t i = 0; i < m->symbolsRead; ++i) {
                Symbol* s = m->symbols[i];
                // The table also lists symbols that other modules define; those move with their
                // own module.
                if (s == nullptr || s->module != m)
                    continue;
                if (s->segment == code)
                    s->segment = target->code;
                else if (s->segment == constants)
                    s->segment = target->constants;
            }
        }
        LinkProgress(ctx, "%s: Module %s using %u Words at %05X\n", target->code->name, m->name, codeSize, codeAt);
        LinkProgress(ctx, "%s: Module %s using %u Words at %05X\n", target->constants->name, m->name, constSize,
                     constAt);
    }
    // PlaceModules counts up from `used`, so a leftover from planning would shift the areas it
    // places.
    for (const Pair& pair : pairs) {
        pair.code->used = 0;
        pair.constants->used = 0;
    }
}

// Appends the areas of bound modules in module order and gives each its offset from the segment
// base, which is why a base may still change afterwards without touching the areas.
void PlaceModules(LinkContext& ctx, Segment* segment) {
    LinkProgress(ctx, "Building Segment %s:\n", segment->name);
    for (Module* m = ctx.modules; m != nullptr; m = m->next) {
        if (m->bound == BoundState::NotBound)
            continue;
        Area* area = AreaIn(m, segment);
        if (area == nullptr)
            continue;
        area->nextInSegment = nullptr;
        if (segment->lastArea != nullptr)
            segment->lastArea->nextInSegment = area;
        else
            segment->firstArea = area;
        segment->lastArea = area;
        const uint32_t at = segment->base + segment->used;
        // Moves an area that would straddle a page to the next one: 0x200 words at 0x1FF00 go to
        // 0x20000, and the gap of 0x100 counts as used. The 64-bit sum keeps a huge size from
        // wrapping.
        if (!segment->mayCross && area->size > 0 && (at & 0xFFFFu) + uint64_t{area->size} > PageWords) {
            const uint32_t next = (at | 0xFFFFu) + 1u;
            segment->used += next - at;
            segment->alignWords += next - at;
            LinkProgress(ctx, "%s: Aligning next module(%s) at %05X...\n", segment->name, m->name, next);
        }
        if (area->size > 0)
            LinkProgress(ctx, "%s: %s %u Words at %05X\n", m->name, segment->name, area->size,
                         segment->base + segment->used);
        if (!segment->systemTable)
            area->offset = segment->used;
        segment->used += area->size;
        // Reaches to the end of the last area with data, so areas without data in between count as
        // initialised too: 0x10 with, 0x20 without and 8 with data give 0x38.
        if (area->data != nullptr)
            segment->initialised = segment->used;
        // Placed still differs from NotBound, so the module is found again for its areas in later
        // segments.
        m->bound = BoundState::Placed;
    }
    if (segment->systemTable && segment->initialised > 0) {
        const uint32_t tables = SystemTableHeaderCount(ctx);
        const uint32_t words = tables * SystemTableHeaderWords;
        LinkProgress(ctx, "%s: Adding %u WORDs for %u Table Header\n", segment->name, words, tables);
        segment->used += words;
        segment->initialised += words;
    }
}

// The first pass copies values as they stand before addresses are computed; segment margins are
// already set by then.
void SetSymbolValues(LinkContext& ctx) {
    for (Symbol* s = ctx.symbols; s != nullptr; s = s->nextGlobal)
        if (s->referenced != nullptr)
            s->value = s->referenced->value;
    LinkProgress(ctx, "Modules allocated, binding Symbols...\n");
    for (Symbol* s = ctx.symbols; s != nullptr; s = s->nextGlobal) {
        const Module* m = s->module;
        // Symbols skipped here keep the value they have. The index test also guards the read of
        // areas[] below.
        if (m == nullptr || m == ctx.defaultModule || m->bound == BoundState::NotBound || s->segment == nullptr ||
            s->areaIndex >= m->areasRead)
            continue;
        const Segment* segment = s->segment;
        // A system table entry outranks the symbol's own segment; symbols in constants segments
        // stay plain offsets without a base. For the others, base 0x10400, area 0x120, offset 4
        // and origin 0x10000 give 0x524.
        if (s->systemEntry != nullptr && ctx.systemTableSegment != nullptr)
            s->value = ctx.systemTableSegment->base + s->systemEntry->position;
        else if (segment->flags == SegmentFlagsConst)
            s->value = s->offset;
        else
            s->value = segment->base + m->areas[s->areaIndex].offset + s->offset - segment->origin;
    }
}

} // namespace

void AllocateSegments(LinkContext& ctx) {
    uint32_t codeTop = 0;
    uint32_t dataTop = 0;
    for (Segment* segment = ctx.segments; segment != nullptr; segment = segment->next) {
        if (segment->name == std::string_view("fram"))
            LinkProgress(ctx, "%s: Fixup %08X\n", segment->name, segment->base);
        // The predecessor must stand earlier in the list, because its base and its padded `used`
        // are read as final here.
        if (segment->predecessor != nullptr)
            segment->base = segment->predecessor->base + segment->predecessor->used;
        Segment* next = segment->next;
        // New pairs are inserted behind `next`, so this loop reaches them later; their numbered
        // names do not match, and they are not consolidated again.
        if (next != nullptr &&
            ((NameIs(segment, "text") && NameIs(next, "const")) || (NameIs(segment, "txth") && NameIs(next, "cnsth"))))
            Consolidate(ctx, segment, next);
        PlaceModules(ctx, segment);
        // A limited segment is padded to its full size, so what follows starts behind the reserved
        // block. Zero or a negative value means no limit.
        if (segment->sizeLimit > 0) {
            const auto limit = static_cast<uint32_t>(segment->sizeLimit);
            if (segment->used > limit)
                LinkError(ctx, "Segment %s Overflow (%u/%u)\n", segment->name, segment->used, limit);
            else
                segment->used = limit;
        }
        const bool data = segment->flags == SegmentFlagsUnset || (segment->flags & SegmentFlagsData) != 0;
        uint32_t& top = data ? dataTop : codeTop;
        // A declared code base lifts the code top even if the segment is empty; data bases do not
        // do this.
        if (!data && segment->base > codeTop)
            codeTop = segment->base;
        LinkProgress(ctx, data ? "Allocating %s[%X] to DATA at %05X\n" : "Allocating %s[%X] to CODE at %05X\n",
                     segment->name, static_cast<uint32_t>(segment->flags), top);
        // Base 0 without a virtual offset counts as undeclared, and only a segment with content is
        // then moved to its class top.
        if (segment->base == 0 && segment->virtualOffset == 0 && segment->used > 0)
            segment->base = top;
        if (segment->used > 0) {
            // A block placed below an earlier one (-b, an absolute area) never lowers the top:
            // the image must still cover every segment before it.
            top = std::max(top, segment->base + segment->used);
            LinkProgress(ctx, "%s: %05X..%05X (%u Words, %u initialized)\n", segment->name, segment->base,
                         segment->base + segment->used, segment->used, segment->initialised);
        } else {
            LinkProgress(ctx, "%s: %05X not used\n", segment->name, segment->base);
        }
        // Margins are relative to the origin, as symbol values are; start equals end in an unused
        // segment.
        segment->startSymbol->value = segment->base - segment->origin;
        segment->endSymbol->value = segment->base + segment->used - segment->origin;
    }
    ctx.codeTop = codeTop;
    SetSymbolValues(ctx);
    AllocateSegmentImages(ctx);
    PlaceSystemTables(ctx);
    FillStaticDataSymbols(ctx);
    ApplyFixups(ctx);
}

} // namespace qor::kyvbind

// Segment records, the -b declarations and the default segments.
#include "linker/Segments.h"

#include "linker/HexText.h"
#include "linker/LinkLog.h"
#include "linker/Symbols.h"

#include <cstdio>
#include <string>

namespace qor::kyvbind {

// Builds the segment records and keeps them in two structures: the name table, which this look-up
// reads, and the linked list, whose order the insert functions decide. CreateSegment fills in only
// the name table, so its callers must place the new segment in the list themselves. A second
// relation, predecessor and follower, chains blocks that are to lie behind one another,
// independently of list order. DeclareSegment handles user blocks, CreateDefaultSegments adds the
// standard ones still missing, and AllocateSegmentImages comes last, when the initialised sizes
// are known.
Segment* FindSegment(const LinkContext& ctx, std::string_view name) {
    return ctx.names.FindAs<Segment>(NameKind::Segment, name);
}

namespace {

// For segment "text" and suffix "_start" the name is "__text_start". A symbol that already has a
// module keeps its module and kind, so an existing definition is not overwritten.
Symbol* MarginSymbol(LinkContext& ctx, std::string_view segment, const char* suffix) {
    std::string name = "__";
    name += segment;
    name += suffix;
    Symbol* symbol = GetSymbol(ctx, name);
    if (symbol->module == nullptr) {
        symbol->module = ctx.defaultModule;
        symbol->kind = SymbolKind::Linker;
    }
    return symbol;
}

// The last block of a chain of followers. Each block has one predecessor, so the chain
// is no longer than the segment list; the bound guards against a chain made circular.
Segment* LastFollower(const LinkContext& ctx, Segment* block) {
    size_t bound = 1;
    for (Segment* s = ctx.segments; s != nullptr; s = s->next)
        ++bound;
    while (block->follower != nullptr && bound-- > 0)
        block = block->follower;
    return block;
}

// Sets both ends of the link together. A block holds one follower, so the predecessor's earlier
// follower, if it had one, would be replaced.
void Follow(Segment* segment, Segment* predecessor) {
    segment->predecessor = predecessor;
    predecessor->follower = segment;
}

} // namespace

Segment* CreateSegment(LinkContext& ctx, std::string_view name) {
    Segment* segment = ctx.pool.New<Segment>();
    segment->kind = NameKind::Segment;
    segment->name = ctx.pool.CopyText(name.data(), name.size());
    segment->flags = SegmentFlagsUnset;
    segment->sizeLimit = -1;
    segment->alignment = 1;
    segment->startSymbol = MarginSymbol(ctx, name, "_start");
    segment->endSymbol = MarginSymbol(ctx, name, "_end");
    // The system-table code reaches its segment through this pointer, so it is set here, whichever
    // caller creates the segment.
    if (name == "systab") {
        segment->systemTable = true;
        ctx.systemTableSegment = segment;
    }
    ctx.names.Insert(segment);
    return segment;
}

// Leaves segment->next as it is; it must be null already, or the list would run on into whatever
// it points to.
void AppendSegment(LinkContext& ctx, Segment* segment) {
    Segment** link = &ctx.segments;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = segment;
}

void InsertSegmentAfter(Segment* after, Segment* segment) {
    segment->next = after->next;
    after->next = segment;
}

// The walk stops at a "data" segment that the user did not declare. With text, idata, data, bss a
// new segment lands between idata and data; with a user-declared "data", or none, it goes to the
// end.
void AddObjectSegment(LinkContext& ctx, Segment* segment) {
    Segment** link = &ctx.segments;
    while (*link != nullptr && !((*link)->name == std::string_view("data") && !(*link)->userDeclared))
        link = &(*link)->next;
    segment->next = *link;
    *link = segment;
}

// Reads the text from left to right and creates nothing until it has been accepted as a whole, so
// a rejected text leaves no segment behind. "#boot&4:800.200i[8000]" gives an encrypted block
// "boot" with alignment 4, base 800h, 200h initialised words and virtual offset 8000h.
bool DeclareSegment(LinkContext& ctx, std::string_view text) {
    const std::string whole(text);
    auto bad = [&] {
        LinkError(ctx, "Bad block placement: %s\n", whole.c_str());
        return false;
    };
    std::string_view rest = text;
    bool encrypt = false;
    if (!rest.empty() && rest[0] == '#') {
        encrypt = true;
        rest.remove_prefix(1);
    }
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > MaxOptionNameLength)
        return bad();
    std::string_view name = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
    uint32_t alignment = 1;
    bool mayCross = false;
    // Only a mark followed by 1, 2, 4 or 8 is cut off; in "a&3" both characters stay part of the
    // name. '&' and '~' permit crossing, '*' does not, and neither does a name without a mark.
    if (name.size() >= 2) {
        const char mark = name[name.size() - 2];
        const char digit = name.back();
        if ((mark == '&' || mark == '*' || mark == '~') &&
            (digit == '1' || digit == '2' || digit == '4' || digit == '8')) {
            alignment = static_cast<uint32_t>(digit - '0');
            mayCross = mark != '*';
            name.remove_suffix(2);
            if (name.empty())
                return bad();
        }
    }

    uint32_t address = 0;
    Segment* follows = nullptr;
    if (!rest.empty() && (rest[0] == '@' || rest[0] == '&')) {
        rest.remove_prefix(1);
        const size_t end = rest.find_first_of(".[");
        const std::string_view referred = rest.substr(0, end);
        Segment* block = FindSegment(ctx, referred);
        if (block == nullptr) {
            LinkError(ctx, "Referred block not specified: %s\n", std::string(referred).c_str());
            return false;
        }
        // The new block joins at the end of the chain: if b already follows a, then "c:@a" puts c
        // behind b, and a keeps its follower.
        follows = LastFollower(ctx, block);
        rest.remove_prefix(referred.size());
    } else {
        const HexRead read = ReadHexDigits(rest);
        address = read.value;
        rest.remove_prefix(read.length);
    }
    int64_t sizeLimit = -1;
    if (!rest.empty() && rest[0] == '.') {
        const HexRead read = ReadHexDigits(rest.substr(1));
        sizeLimit = read.value;
        rest.remove_prefix(1 + read.length);
    }
    bool initialised = false;
    if (!rest.empty() && (rest[0] == 'i' || rest[0] == 'I')) {
        // The size says how many words to initialise, so "x:400i" is rejected, and so is a size of
        // 0.
        if (sizeLimit <= 0) {
            LinkError(ctx, "Can't initialize dynamic segment: %s\n", whole.c_str());
            return false;
        }
        initialised = true;
        rest.remove_prefix(1);
    }
    bool hasVirtualOffset = false;
    uint32_t virtualOffset = 0;
    if (!rest.empty() && rest[0] == '[') {
        const HexRead read = ReadHexDigits(rest.substr(1));
        virtualOffset = read.value;
        rest.remove_prefix(1 + read.length);
        if (!rest.empty() && rest[0] == ']') {
            hasVirtualOffset = true;
            rest.remove_prefix(1);
        } else if (follows == nullptr) {
            hasVirtualOffset = true;
        }
    }
    if (!rest.empty())
        return bad();
    if (FindSegment(ctx, name) != nullptr) {
        LinkError(ctx, "Duplicate Block: %s", std::string(name).c_str());
        return false;
    }

    Segment* segment = CreateSegment(ctx, name);
    segment->encrypt = encrypt;
    segment->alignment = alignment;
    segment->mayCross = mayCross;
    segment->userDeclared = true;
    segment->base = address;
    segment->sizeLimit = sizeLimit;
    // The inherited virtual offset is set first so that an explicit one in the text can replace
    // it.
    if (follows != nullptr) {
        Follow(segment, follows);
        segment->virtualOffset = follows->virtualOffset;
    }
    if (hasVirtualOffset)
        segment->virtualOffset = virtualOffset;
    // The whole block counts as used and initialised from the start, so AllocateSegmentImages
    // gives it an image of its full size.
    if (initialised) {
        segment->used = static_cast<uint32_t>(sizeLimit);
        segment->initialised = static_cast<uint32_t>(sizeLimit);
        segment->flags = SegmentFlagsCode;
    }
    AppendSegment(ctx, segment);
    return true;
}

void CreateDefaultSegments(LinkContext& ctx) {
    Segment* text = FindSegment(ctx, "text");
    if (text == nullptr) {
        text = CreateSegment(ctx, "text");
        text->base = 0x400;
        // A default "text" goes to the head of the list, before the user's blocks.
        text->next = ctx.segments;
        ctx.segments = text;
    }
    if (FindSegment(ctx, "idata") == nullptr) {
        Segment* idata = CreateSegment(ctx, "idata");
        idata->flags = SegmentFlagsInitData;
        InsertSegmentAfter(text, idata);
        Follow(idata, text);
    }
    Segment* data = FindSegment(ctx, "data");
    if (data == nullptr) {
        data = CreateSegment(ctx, "data");
        data->flags = SegmentFlagsData;
        AppendSegment(ctx, data);
    }
    // bss sits directly behind data in the list and also follows it in the chain, whether data was
    // declared or just created.
    if (FindSegment(ctx, "bss") == nullptr) {
        Segment* bss = CreateSegment(ctx, "bss");
        bss->flags = SegmentFlagsData;
        InsertSegmentAfter(data, bss);
        Follow(bss, data);
    }
}

void AllocateSegmentImages(LinkContext& ctx) {
    for (Segment* s = ctx.segments; s != nullptr; s = s->next) {
        // Segments that have an image are skipped, so a repeated call keeps their contents. The
        // image does not grow if initialised rises later.
        if (s->initialised == 0 || s->image != nullptr)
            continue;
        s->image = ctx.pool.NewArray<uint8_t>(size_t{s->initialised} * 2);
        for (uint32_t i = 0; i < s->initialised; ++i) {
            // Words are stored low byte first: a fill word of 1234h becomes the bytes 34h, 12h.
            s->image[size_t{i} * 2] = static_cast<uint8_t>(ctx.options.fillWord);
            s->image[size_t{i} * 2 + 1] = static_cast<uint8_t>(ctx.options.fillWord >> 8);
        }
    }
}

} // namespace qor::kyvbind

// Segments: the named memory blocks of the image, declared by -b, by default, or first named by
// an object's area line. Their list order is the order of allocation.
#pragma once
#include "linker/LinkContext.h"

#include <string_view>

namespace qor::kyvbind {

Segment* FindSegment(const LinkContext& ctx, std::string_view name);
// A new segment with its margin symbols, not yet in the segment list.
Segment* CreateSegment(LinkContext& ctx, std::string_view name);
void AppendSegment(LinkContext& ctx, Segment* segment);
void InsertSegmentAfter(Segment* after, Segment* segment);
// A segment first named by an object: after the segments known so far, but before the default
// data and bss segments, which stay last.
void AddObjectSegment(LinkContext& ctx, Segment* segment);

// -b "[#]<Name>[&|*|~<1|2|4|8>]:<Addr>|@<Block>[.<Size>[i]][[<VirtualOffset>]]".
// Prints its own message and returns false when the text is rejected.
bool DeclareSegment(LinkContext& ctx, std::string_view text);

// text, idata, data and bss, each unless declared.
void CreateDefaultSegments(LinkContext& ctx);

} // namespace qor::kyvbind

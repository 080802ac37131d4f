// The folding of LI offsets into LX/STX displacements, a pass over one region (LiOffsetFolding.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// Offsets of static addresses loaded into R1-R3 move into the displacements of the indexed
// accesses through them, so accesses to one object share one address load; lines first to
// last - 1. True when a line changed.
bool OptimizeLiLxStx(int first, int last, Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor

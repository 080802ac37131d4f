// Allocation: every segment gets its base, every placed area its offset in its segment, code
// and constants of each module are kept inside one 64K-word page, the segment margins are set,
// and every symbol gets its address.
#pragma once
#include "linker/LinkContext.h"

namespace qor::kyvbind {

void AllocateSegments(LinkContext& ctx);

} // namespace qor::kyvbind

// Fixups: every placed area's data is copied into its segment's image and every fixup of the
// area is resolved there against an area address or a symbol value, with the range checks of
// the Kyv's 64K-word pages. Problems are reported per fixup; the computed value is written all
// the same and the link goes on.
#pragma once
#include "linker/LinkContext.h"

namespace qor::kyvbind {

// Words in one of the Kyv's code pages.
inline constexpr uint32_t PageWords = 0x10000;

void ApplyFixups(LinkContext& ctx);

} // namespace qor::kyvbind

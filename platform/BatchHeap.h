// The heap of a program that does one job and exits (an assembler run from the command line).
#pragma once

namespace qor {

// Keeps large freed blocks in the process for the next large allocation. Such a program frees
// and allocates tables of megabytes as it goes (the source's lines, then the listing); returned
// to the system, every page of the next one would be faulted in afresh.
void KeepLargeBlocksForReuse();

} // namespace qor

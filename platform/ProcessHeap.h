// How the heap of a program that runs one batch and exits (an assembly, a build) treats the
// memory it frees.
#pragma once

namespace qor {

// Freed blocks of up to 32 MiB, and up to 64 MiB free at the heap's top, stay in the heap for the
// next allocation instead of going back to the system. An assembly frees a source's line blocks
// as it moves them into the expanded source, and a file's bytes once they are split into lines,
// and soon allocates as much again: given back, each page would return from the kernel zeroed,
// one fault at a time (a sixth of a 2,000,000-line assembly's time). A long-running process (the
// IDE) keeps the default and gives memory back.
void KeepFreedMemoryForReuse();

} // namespace qor

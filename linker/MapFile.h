// The map file: every segment with its base and size, the modules placed in it and its global
// symbols, then the linked files, the user definitions and the trace statements. The IDE's
// build reads it back after every link (memory checks, run-time symbols, the linked listing),
// so its line layout is fixed to the column.
#pragma once
#include "linker/LinkContext.h"

#include <string>

namespace qor::kyvbind {

// The segment list as the map lists it, and as it stays from then on: the -b blocks in their
// order at the head, every other segment after them in reverse list order.
void ReorderSegmentsForMap(LinkContext& ctx);

// The map text with "\n" line ends (ReorderSegmentsForMap first).
std::string MapFileText(LinkContext& ctx);

// Writes the map with CR LF line ends; false after the message when it cannot be written.
bool WriteMapFile(LinkContext& ctx, const std::string& path);

// A module key as the link's files write it: file, ':', module, and '@' with the variant text
// when the module came from a variant line.
std::string ModuleKeyText(const Module* module);

} // namespace qor::kyvbind

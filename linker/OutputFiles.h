// Every file a link writes, except its log, goes through here, so that no writer's result is
// lost and a failed link leaves nothing that passes for its result.
//
// Images (HEX, binaries, compressed image and its source export, sealed image, DFU files) are
// held in memory until the link is over. Only a link without an error writes them, each through
// a temporary and a rename; a link that failed (or fails while writing them) removes every
// image of the names it was asked for, from this run or an earlier one.
//
// Listings (map, debug, dependency and system-table files) are written at once, also after
// undefined symbols, since they show what the link found; one that cannot be written fails the
// link.
//
// No output is ever written over an object or library file or over an input of this link.
#pragma once
#include "linker/LinkContext.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor::kyvbind {

// Holds an image for the end of the link. `what` names the file in the message of a failed
// write ("Can't create <what><path>"), e.g. "HEX File ".
void AddImageFile(LinkContext& ctx, const std::string& path, std::string data, const char* what);

// Writes a listing now; false after its message.
bool WriteListingFile(LinkContext& ctx, const std::string& path, std::string_view data);

// At the end of the link: writes the held images when the link succeeded, else removes the
// images of the names in `asked` (and of those held). Every name is checked as for listings.
void FinishImageFiles(LinkContext& ctx, const std::vector<std::string>& asked);

} // namespace qor::kyvbind

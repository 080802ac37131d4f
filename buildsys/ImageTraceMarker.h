// The trace marker of an image file: an image linked with trace support carries a short header
// pattern near its start. A build whose embedded image has it must link the trace library and
// rebuild every source with trace code, whatever the configuration says.
#pragma once
#include <string>

namespace qor {

// True when the first 128 KB of the file hold the marker: any word, a word 0x0000, 0x0100,
// 0x0200, 0x0300 or 0x0400, the word 0xD0CE, then a word equal to its own word index + 1
// (words little-endian, counted from 0). False for an empty path or an unreadable file.
bool IsMarkedImageFile(const std::string& path);

} // namespace qor

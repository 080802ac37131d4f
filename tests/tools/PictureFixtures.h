// What the picture tests share: reading fixture bytes, writing pictures into scratch files and
// turning a loaded image into the top-down RGBA rows the reference files hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/images/MemoryImage.h"

namespace qor::test {

std::vector<uint8_t> ReadBytes(const std::string& path);
// The fixture's bytes under tests/tools/fixtures/images/.
std::vector<uint8_t> PictureFixture(const std::string& name);
// Writes the bytes to a scratch file of the given name and returns its path.
std::string WriteScratchPicture(const std::string& name, const std::vector<uint8_t>& bytes);
// Pixels top row first, 4 bytes red, green, blue, alpha each, whichever way the image's rows run.
std::vector<uint8_t> TopDownRgba(const tools::MemoryImage& image);

} // namespace qor::test

// An image file as the programmer reads it, the same for the dialog and qorflash: Intel HEX when
// its name ends in ".hex" (any case), else a flat binary. A flat binary of an odd number of bytes
// ends in half a word; programming tools fill a partial word with the erased value, so the last
// byte is kept with 0xFF above it and the user is told so, rather than losing that byte behind a
// success line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qor {

class FlashDriverSet;

inline constexpr const char* OddImageWarning =
    "Warning: file size in 16bit word is not an integer; the last byte is padded with 0xFF to a whole word";

struct ProgrammingImageFile {
    bool hex = false;
    // Empty, or the warning to show next to the loaded image.
    std::string warning;
    // The device start address the file carries, where it carries one: a firmware image, sound
    // bank and the other kinds their header's, an Intel HEX file its first record's. A raw binary
    // carries none and goes where the user says.
    std::optional<uint32_t> ownStart;
};

// Loads `path` into the set's image and marks it loaded (start offset 0, end the image's length).
// False with the reader's message in `error`; the image is then empty.
bool LoadProgrammingImage(FlashDriverSet& set, const std::string& path, ProgrammingImageFile& file, std::string& error);

} // namespace qor

// What a run of a Wyx program produced, as plain data, taken once the run is over: the listing,
// the image and the object lines that place it, the compressed block of a compressed program,
// the debug records and the diagnostics. A reader of a finished run (the headless driver, a
// test) takes these rather than asking each part of the assembler.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct WyxRunResults {
    std::vector<std::string> listing;
    std::vector<uint32_t> image;
    // The image as bytes, three per word, low byte first.
    std::vector<uint8_t> imageBytes;
    int32_t highestLocation = 0;
    // 16-bit words of the zFED block, and the block; 0 and empty when not compressed.
    int32_t compressedSize = 0;
    std::vector<uint8_t> compressedBlock;
    std::vector<std::string> objectLines;
    std::vector<std::string> debugRecords;
    // The diagnostic lines (the totals line last after pass 2) and their counts.
    std::vector<std::string> messages;
    int32_t errors = 0;
    int32_t warnings = 0;
};

} // namespace qor

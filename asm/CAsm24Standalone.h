// A Wyx source assembled on its own, as a Kyv program that embeds nothing but it would have
// it assembled (image at word address 0 of area 0): the headless driver's way to look at a
// Wyx program's words, listing and diagnostics without a Kyv source around it.
#pragma once
#include "common/TargetProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class BuildEnvironment;

struct WyxStandaloneResult {
    bool sourceRead = false;
    std::vector<std::string> listing;
    // The image words, one "AAA WWWWWW" line each (address and word in hex).
    std::vector<std::string> image;
    int32_t compressedSize = 0; // 16-bit words of the zFED block; 0 when not compressed
    std::vector<std::string> objectLines;
    // The program's debug records (debug number 0, image at word 0), when asked for.
    std::vector<std::string> debugRecords;
    // The diagnostic lines; the totals line is last.
    std::vector<std::string> messages;
    int32_t errorCount = 0;
    int32_t warningCount = 0;
};

// Reads the source and runs the three modes of the Wyx assembler over it. warningLevel is
// the including assembly's ($WARNING); deflate compresses the image into one block; debug
// writes the debug records.
WyxStandaloneResult AssembleWyxStandalone(BuildEnvironment& environment, const TargetProfile& target,
                                          const std::string& sourcePath, int32_t warningLevel, bool deflate,
                                          bool debug = false);

} // namespace qor

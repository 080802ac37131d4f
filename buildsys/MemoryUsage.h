// The memory check after a successful link: the map kyvbind wrote is compared area by area with
// the chip's memories, and every overflow, overlap, page violation and short stack becomes a
// line of the build log. An error line fails the build; warnings only inform.
#pragma once
#include "buildsys/ChipMemoryFacts.h"

#include <cstdint>
#include <string>

namespace qor {

class BuildDefines;
class BuildLog;
class MapFileReader;
class PromptIf;

// Lowers the memory-limit overflows to warnings when defined (empty, or with a leading decimal
// number other than 0).
inline constexpr const char* AcceptCodeOverflowSymbol = "_QORLAN_BUILD_ACCEPT_CODE_OVERFLOW_";

struct MemoryUsageRequest {
    std::string outputImagePath; // the map lies beside it: same folder and base name, ".mp"
    int32_t xdataStart = 0;      // the configuration's; its page in the high half
    int32_t stackTop = 0;        // the configuration's XDATA stack top, page included
    ChipMemoryFacts chip;
};

// Reads the map beside the output image with a reader of its own and checks it. A map that
// cannot be read is shown in a message box and gives false without a log line. `xdataEnd`
// becomes the end of the XDATA ("bss") area whenever the map was read.
bool CheckMemoryUsage(const MemoryUsageRequest& request, const BuildDefines& defines, BuildLog& log, PromptIf& prompt,
                      int32_t& xdataEnd);

// The checks on a map already read; false when an error line was written.
bool CheckMapMemoryUsage(const MapFileReader& map, const MemoryUsageRequest& request, const BuildDefines& defines,
                         BuildLog& log, int32_t& xdataEnd);

} // namespace qor

// The Wyx positions of a stand-alone program; see DebugBarWyxPositions.h.
#include "debugviews/DebugBarWyxPositions.h"

#include "asm/object/ProgramSymbolDirectory.h"

namespace qor {

// The directory knows only exact addresses: a step's start is looked up as every later one.
wyx::WyxPosition StandaloneWyxPositions::PositionOf(const std::string& program, uint32_t address, bool) const {
    wyx::WyxPosition position;
    position.lineIndex =
        directory_.FindSourceOfAddress(static_cast<int32_t>(address), position.file, position.line, program);
    return position;
}

bool StandaloneWyxPositions::FindImage(const std::string& program, int32_t& offset, int32_t& length) const {
    return directory_.FindWyxImage(program, offset, length);
}

} // namespace qor

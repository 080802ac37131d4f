// Where the Wyx programs of a stand-alone assembler program lie: the line and address maps and
// the image places its assembly recorded in the program symbol directory.
#pragma once
#include "debug/wyx/WyxCoreViewsIf.h"

namespace qor {

class ProgramSymbolDirectory;

class StandaloneWyxPositions : public wyx::WyxPositionsIf {
public:
    explicit StandaloneWyxPositions(const ProgramSymbolDirectory& directory) : directory_(directory) {}

    wyx::WyxPosition PositionOf(const std::string& program, uint32_t address, bool start) const override;
    bool FindImage(const std::string& program, int32_t& offset, int32_t& length) const override;

private:
    const ProgramSymbolDirectory& directory_;
};

} // namespace qor

// The devices a board definition names, given to the drivers that a programming target uses,
// as the programmer dialog chooses them for the project's board: the first parallel flash, the
// serial flash with the board's enable and disable pins, the QSPI device on both QSPI ports
// (the board's pair and single-bit settings on the QSPI port, one data line on the
// multi-purpose port). Targets without a described device (RAM, embedded, NAND) take nothing.
#pragma once
#include "programmer/BoardDefinition.h"
#include "programmer/FlashDriverSet.h"

#include <string>

namespace qor {

// False with the reason when the board names no device for the target or the catalogue does
// not know the device it names.
bool SelectBoardDevices(FlashDriverSet& set, const BoardDefinition& board, int target, std::string& error);

} // namespace qor

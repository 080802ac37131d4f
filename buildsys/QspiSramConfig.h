// The configuration word of a QSPI SRAM on the Cxxx chips' memory port A and the family of its
// initialisation routine in the start-up library. The link writes both into the start-up code's
// configuration data; the debug session start sets the SRAM up with the same word.
#pragma once
#include "buildsys/QspiCatalog.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// 0 unless port A holds a QSPI SRAM. Without a board definition (board null) the default
// timing is taken and, when `warnings` is given, a warning line is added to it.
uint16_t QspiSramConfigWord(const TargetProfile& profile, const BoardQspiSettings* board,
                            std::vector<std::string>* warnings);

// The board's SPI SRAM family, "23LC" without a board or family.
std::string QspiSramFamily(const BoardQspiSettings* board);

} // namespace qor

// The QSPI device of a board as the build and the debug session need it: looked up in the
// catalogue by the board's device name and taken through a driver of its own, so the board's
// pair and single-bit settings are applied as programming applies them.
#include "programmer/FlashDriverSet.h"

namespace qor {

bool FlashDriverSet::GetQspiDriverParameters(QspiDeviceParams& parameters, const BoardQspiSettings* board,
                                             std::string& error) const {
    if (!board || board->qspiDevice.empty()) {
        error += "Please select compatible Board with QSPI Flash Device";
        return false;
    }
    FlashDriverQSPI driver;
    const FlashDeviceEntry* entry = catalog_.FindQspiDevice(board->qspiDevice);
    if (entry && driver.SelectDevice(entry, board->dualQspi, board->qspiSingleBit) && driver.Device()) {
        parameters = driver.Device()->qspi;
        return true;
    }
    error += "Unable to retrieve Driver Parameters for " + board->qspiDevice;
    return false;
}

} // namespace qor

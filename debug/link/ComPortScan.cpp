#include "debug/link/ComPortScan.h"

namespace qor {

ComPortScan::ComPortScan(SerialPortOpenerIf& opener, const ClockIf& clock, CQorComIf* comIf)
    : link_(opener, prompt_, clock), comIf_(comIf) {}

std::string ComPortScan::DetectChip(unsigned portNumber) {
    // The high-baud option is left off: a scan must not change the monitor's baud rate.
    const CpuClass* chip = link_.Chip().DetectTargetChip(comIf_, portNumber, false);
    link_.EndSession(true);
    return chip ? chip->name : std::string();
}

} // namespace qor

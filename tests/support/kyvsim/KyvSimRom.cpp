#include "tests/support/kyvsim/KyvSimRom.h"

namespace qor::kyvsim {

KyvSimRom::Routine KyvSimRom::At(uint32_t address) const {
    // A chip class without the routine has no address for it (0).
    if (sendByte_ != 0 && address == sendByte_)
        return Routine::SendByte;
    if (debugReturn_ != 0 && address == debugReturn_)
        return Routine::DebugReturn;
    return Routine::None;
}

} // namespace qor::kyvsim

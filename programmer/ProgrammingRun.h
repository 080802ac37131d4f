// The state one ProgramDevice or VerifyDevice call carries through its target's sequence. Both
// walk the target's memories the same way; the operation says what each memory gets: its words
// written (erased first where the memory needs it) or checked.
#pragma once
#include "programmer/FlashDriverSet.h"
#include "programmer/FlashResult.h"

#include <cstddef>
#include <cstdint>

namespace qor {

struct FlashDriverSet::Run {
    FlashDriverIf& context;
    ImageOperation operation;
    int target;
    // The device address the next words go to.
    uint32_t start;
    // The image end of the whole operation, while the split narrows the end to one part.
    size_t fullEnd;
    // The split erased every word the operation writes.
    bool erasedAhead = false;
    // Whether the last write or check succeeded.
    bool ok = true;
    // The image's configuration word asks for the read-out security bit.
    bool securityBit = false;

    bool Programs() const { return operation == ImageOperation::Program; }
    // The result line of a part in progress.
    int Phase() const { return Programs() ? FlashStatus::Programming : FlashStatus::Verifying; }
};

// Where the B7x0 memory map divides an image: the embedded flash, then the two windows.
inline constexpr uint32_t EmbeddedFlashEnd = 0x4000;
inline constexpr uint32_t LowWindowEnd = 0x20000;

} // namespace qor

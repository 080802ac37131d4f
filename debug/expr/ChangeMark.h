// Whether a value the debugger shows changed since it was last read, so that the watch and
// symbol lists can mark it: a state and the value last read.
#pragma once
#include <cstdint>

namespace qor {

struct ChangeMark {
    enum State : int {
        NeverRead = 0,
        ReadAgain = 1, // read before; the next read compares
        Unchanged = 2,
        Changed = 3,
    };

    int state = NeverRead;
    uint32_t value = 0;

    void Update(uint32_t newValue) {
        state = state <= NeverRead || newValue == value ? Unchanged : Changed;
        value = newValue;
    }
};

} // namespace qor

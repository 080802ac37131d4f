// The simulated monitor's own reading of the host's commands: bytes are gathered until the
// command the first byte names is complete (its length depends on the chip and, for block and
// flash writes, on the count it carries), then the command is carried out on the memories.
// A byte that names no command where a command should start is skipped. While the core runs the
// monitor is not there: every byte is lost, except that a QORCxxx takes the stop request.
#pragma once
#include "tests/support/kyvsim/KyvSimCache.h"
#include "tests/support/kyvsim/KyvSimChip.h"
#include "tests/support/kyvsim/KyvSimCore.h"
#include "tests/support/kyvsim/KyvSimDriver.h"
#include "tests/support/kyvsim/KyvSimMemory.h"
#include "tests/support/kyvsim/KyvSimWyx.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::kyvsim {

struct DecodedCommand {
    uint8_t opcode = 0;
    std::string text;           // "RdBlock lo=0200 hi=0000 n=488"
    std::vector<uint8_t> reply; // may be empty
    bool refused = false;       // over a block limit: carried out not at all, answered not at all
};

class KyvSimDecoder {
public:
    KyvSimDecoder(const KyvSimChip& chip, KyvSimMemory& memory)
        : chip_(chip), memory_(memory), core_(chip, memory), driver_(memory), wyx_(chip, memory) {
        cache_.SetLayout(chip.cache);
    }

    // A complete command, or nothing while more bytes are needed or the byte was skipped.
    std::optional<DecodedCommand> Feed(uint8_t byte);
    // How long the command in `pending` (its bytes so far) is: 0 when its first byte names no
    // command, else the length known so far (it may grow once a count has arrived).
    static size_t CommandLength(const KyvSimChip& chip, const std::vector<uint8_t>& pending);
    // Bytes of the command being gathered.
    size_t PendingBytes() const { return pending_.size(); }
    // Forgets a partly received command.
    void Forget() { pending_.clear(); }
    // The chip starts again: no partial command, the core stopped.
    void Reset() {
        pending_.clear();
        core_.Reset();
    }
    bool Running() const { return core_.Running(); }
    KyvSimCore& Core() { return core_; }
    KyvSimDriver& Driver() { return driver_; }
    KyvSimWyx& Wyx() { return wyx_; }
    // The control command "halt": the reply of the stop, empty when the core was not running.
    DecodedCommand Halt();
    bool Executing() const { return core_.Executing(); }
    // The next slice of the running program: the stop, when it stopped.
    std::optional<DecodedCommand> Continue();

private:
    DecodedCommand Execute();
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(pending_[at] | (pending_[at + 1] << 8)); }
    uint32_t U24(size_t at) const {
        return pending_[at] | (pending_[at + 1] << 8) | (static_cast<uint32_t>(pending_[at + 2]) << 16);
    }

    // External-memory writes go through the cache model; internal flash does not.
    void WriteExternal(uint32_t address, uint16_t value) {
        memory_.WriteWord(address, value);
        cache_.Written(address);
    }
    std::string RunText();

    const KyvSimChip& chip_;
    KyvSimMemory& memory_;
    KyvSimCache cache_;
    KyvSimCore core_;
    KyvSimDriver driver_;
    KyvSimWyx wyx_;
    std::vector<uint8_t> pending_;
};

} // namespace qor::kyvsim

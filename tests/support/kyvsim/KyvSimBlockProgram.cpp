/*
 * Plays a table of address and data pairs from internal RAM against the simulated memory, so that
 * flash is programmed by the bus writes the table spells out. ProgramByTable cuts the block into
 * units, runs the whole pair list for each one and lets Wait decide whether it took, stopping at
 * the first unit that fails. It takes the pair count as it finds it, so HasProgramTable is the
 * check to make beforehand.
 */
#include "tests/support/kyvsim/KyvSimBlockProgram.h"

#include "programmer/ParallelFlashBlock.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>

namespace qor::kyvsim {
namespace {

namespace td = qor::targetdriver;
namespace pb = qor::targetdriver::parallel;

// Reads of the part before the routine gives up on it.
constexpr int PollLimit = 10000;

uint16_t Parameter(const KyvSimMemory& memory, size_t index) {
    return static_cast<uint16_t>(memory.ReadIram(static_cast<uint32_t>(td::ParameterBlock + index)));
}

// With status type 1, bit 7 ends the wait and any error-mask bit seen with it means failure. Other
// types compare the word read with the expected one. Running out of polls counts as failure.
bool Wait(KyvSimMemory& memory, uint32_t address, uint16_t expected) {
    const uint16_t type = Parameter(memory, pb::StatusTypeWord), mask = Parameter(memory, pb::ErrorMaskWord);
    bool done = false;
    for (int i = 0; i < PollLimit; ++i) {
        const uint16_t word = memory.ReadWord(address);
        if (type == 1) {
            if (word & 0x80) {
                done = (word & mask) == 0;
                break;
            }
        } else if (word == expected) {
            return true;
        } else if (mask != 0 && (word & mask) == mask) {
            // The data may turn valid between two reads, so one more read decides after the error
            // bits show up.
            done = memory.ReadWord(address) == expected;
            break;
        }
    }
    // Back to reading the array: the status-register set's command, or the reset of the others.
    memory.WriteWord(address, type == 1 ? 0xFF : 0xF0);
    return done;
}

} // namespace

// A count above MaxPairs is taken as no table, which keeps the pair loops within the table's size.
bool HasProgramTable(const KyvSimMemory& memory) {
    const uint16_t pairs = Parameter(memory, pb::PairCountWord);
    return pairs > 0 && pairs <= pb::MaxPairs;
}

bool ProgramByTable(KyvSimMemory& memory, uint32_t address, uint32_t count, uint32_t buffer, uint32_t& failOffset) {
    const uint16_t pairs = Parameter(memory, pb::PairCountWord);
    const uint32_t mask = Parameter(memory, pb::MaskLowWord) | (uint32_t{Parameter(memory, pb::MaskHighWord)} << 16);
    // A BlockCode pair carries the page size as an offset from BlockCountBase; without one, the
    // unit stays a single word.
    uint32_t unit = 1;
    for (uint16_t i = 0; i < pairs; ++i) {
        if (Parameter(memory, pb::FirstPairWord + 2 * i) == pb::BlockCode)
            unit = std::max<uint32_t>(Parameter(memory, pb::FirstPairWord + 2 * i + 1) - pb::BlockCountBase, 1);
    }
    for (uint32_t offset = 0; offset < count; offset += unit) {
        // The last unit may be short: 40 words in units of 16 go out as 16, 16 and 8. Command
        // addresses are added to the target with its masked-off bits cleared.
        const uint32_t words = std::min(unit, count - offset), target = address + offset, base = target & mask;
        const uint16_t first = memory.ReadWord(buffer + offset);
        for (uint16_t i = 0; i < pairs; ++i) {
            const uint16_t a = Parameter(memory, pb::FirstPairWord + 2 * i);
            const uint16_t d = Parameter(memory, pb::FirstPairWord + 2 * i + 1);
            if (a == pb::BlockCode) {
                for (uint32_t w = 0; w < words; ++w)
                    memory.WriteWord(target + w, memory.ReadWord(buffer + offset + w));
                continue;
            }
            // Codes in the data column stand for values known only now; anything else is written
            // as it is.
            uint16_t value = d;
            if (d == pb::UserCode)
                value = first;
            else if (d == pb::CountCode)
                value = static_cast<uint16_t>(words);
            else if (d == pb::CountBut1Code)
                value = static_cast<uint16_t>(words - 1);
            memory.WriteWord(a == pb::UserCode ? target : base + a, value);
        }
        if (!Wait(memory, target, first)) {
            failOffset = offset;
            return false;
        }
    }
    return true;
}

} // namespace qor::kyvsim

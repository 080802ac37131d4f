/*
 * Recognises a call into a loaded target driver by comparing the start address with the entry
 * table of the image in memory, and describes it from the parameter words in internal RAM.
 * Describe changes nothing, while TakeAnswerShape counts the call and uses up the prepared answer.
 */
#include "tests/support/kyvsim/KyvSimDriver.h"

#include "common/Numbers.h"
#include "programmer/TargetDriverProtocol.h"

namespace qor::kyvsim {
namespace {

namespace td = qor::targetdriver;

uint32_t CallAddress(const KyvSimMemory& memory) {
    return (memory.ReadIram(td::AddressLowWord) & 0xFFFF) | ((memory.ReadIram(td::AddressHighWord) & 0xFFFF) << 16);
}

} // namespace

std::optional<int> KyvSimDriver::RoutineAt(uint16_t entry) const {
    if (memory_.ReadWord(td::LoadAddress + td::SignatureWord) != td::Signature ||
        memory_.ReadWord(td::LoadAddress + td::CompatibilityWord) != td::Compatibility)
        return std::nullopt;
    for (size_t word = td::FirstEntryWord; word <= td::LastEntryWord; ++word) {
        // BufferWord lies within the table's range but is no entry, so a matching value there must
        // not count as a routine.
        if (word != td::BufferWord && memory_.ReadWord(td::LoadAddress + static_cast<uint32_t>(word)) == entry)
            return static_cast<int>(word);
    }
    return std::nullopt;
}

std::string KyvSimDriver::Describe(uint16_t entry) const {
    const std::optional<int> routine = RoutineAt(entry);
    if (!routine)
        return {};
    uint32_t count = memory_.ReadIram(td::CountWord) & 0xFFFF;
    // Zero stands for a full 0x10000, which 16 bits cannot hold.
    count = count == 0 ? 0x10000 : count;
    return " driver " + std::to_string(*routine) + " a=" + HexToString(CallAddress(memory_)) +
           " n=" + HexToString(count);
}

KyvSimAnswerShape KyvSimDriver::TakeAnswerShape() {
    ++calls_;
    KyvSimAnswerShape shape = std::move(shape_);
    shape_ = {};
    return shape;
}

} // namespace qor::kyvsim

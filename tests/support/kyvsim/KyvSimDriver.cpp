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

void KyvSimDriver::Sum(uint32_t address, uint32_t count) {
    uint32_t a = memory_.ReadIram(td::SumLowWord) & 0xFFFF, b = memory_.ReadIram(td::SumHighWord) & 0xFFFF;
    for (uint32_t i = 0; i < count; ++i) {
        a = (a + ReadSerial(address + i)) % td::ChecksumModulus;
        b = (b + a) % td::ChecksumModulus;
    }
    memory_.WriteIram(td::SumLowWord, a);
    memory_.WriteIram(td::SumHighWord, b);
}

std::optional<std::vector<uint8_t>> KyvSimDriver::CallPlaceholder(uint16_t entry, std::string& text) {
    const std::optional<int> routine = RoutineAt(entry);
    // An entry that holds code is run by the core.
    if (!routine || memory_.ReadWord(entry) != 0)
        return std::nullopt;
    const KyvSimAnswerShape shape = TakeAnswerShape();
    const uint32_t tag = memory_.ReadIram(td::TagWord) & 0xFFFF;
    bool ok = false;
    text = " driver " + std::to_string(*routine);
    if (tag == td::DataFlashTag)
        ok = DataFlash(*routine, text);
    else
        text += " tag=" + HexToString(tag);
    const std::vector<uint8_t> reply = shape.Apply({ok ? uint8_t{0x00} : td::Failed});
    const int answer = shape.reply == KyvSimAnswerShape::Unshaped ? (ok ? 0x00 : td::Failed) : shape.reply;
    text += answer >= 0 ? " -> " + HexToString(static_cast<uint32_t>(answer)) : " -> silent";
    return reply;
}

bool KyvSimDriver::DataFlash(int routine, std::string& text) {
    const uint32_t pageWords = memory_.ReadIram(td::ParameterBlock + 12) & 0xFFFF;
    if (pageWords == 0)
        return false;
    // Page addresses carry the page number above the bits of a byte offset inside the page.
    uint32_t shift = 1;
    if (2 * pageWords > 2) {
        shift = 2;
        while ((1u << shift) < 2 * pageWords)
            ++shift;
    }
    const uint32_t page = CallAddress(memory_);
    const uint32_t address = (page & ((1u << shift) - 1)) + (page >> shift) * pageWords;
    const uint32_t buffer = memory_.ReadWord(td::LoadAddress + td::BufferWord);
    text += " page=" + HexToString(page);
    switch (routine) {
    case td::ProgramPage:
        for (uint32_t i = 0; i < pageWords; ++i)
            WriteSerial(address + i, memory_.ReadWord(buffer + i));
        return true;
    case td::ReadPage:
        for (uint32_t i = 0; i < pageWords; ++i)
            memory_.WriteWord(buffer + i, ReadSerial(address + i));
        return true;
    case td::BlankCheck:
        for (uint32_t i = 0; i < pageWords; ++i) {
            if (ReadSerial(address + i) != 0xFFFF) {
                memory_.WriteIram(td::CountWord, i);
                memory_.WriteIram(td::ReadValueWord, ReadSerial(address + i));
                return false;
            }
        }
        return true;
    case td::Checksum: {
        const uint32_t count = memory_.ReadIram(td::SumCountWord) & 0xFFFF;
        text += " n=" + HexToString(count);
        Sum(address, count);
        return true;
    }
    default:
        return false;
    }
}

} // namespace qor::kyvsim

#include "tests/support/kyvsim/KyvSimDriver.h"

#include "common/Numbers.h"
#include "programmer/TargetDriverProtocol.h"
#include "tests/support/kyvsim/KyvSimBlockProgram.h"

namespace qor::kyvsim {
namespace {

namespace td = qor::targetdriver;

} // namespace

uint32_t KyvSimDriver::Count() const {
    uint32_t count = memory_.ReadIram(td::CountWord) & 0xFFFF;
    return count == 0 ? 0x10000 : count;
}

void KyvSimDriver::Sum(uint32_t address, uint32_t count, bool serial) {
    uint32_t a = memory_.ReadIram(td::SumLowWord) & 0xFFFF, b = memory_.ReadIram(td::SumHighWord) & 0xFFFF;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t word = serial ? ReadSerial(address + i) : memory_.ReadWord(address + i);
        a = (a + word) % td::ChecksumModulus;
        b = (b + a) % td::ChecksumModulus;
    }
    memory_.WriteIram(td::SumLowWord, a);
    memory_.WriteIram(td::SumHighWord, b);
}

std::optional<std::vector<uint8_t>> KyvSimDriver::Call(uint16_t entry, std::string& text) {
    if (memory_.ReadWord(td::LoadAddress + td::SignatureWord) != td::Signature ||
        memory_.ReadWord(td::LoadAddress + td::CompatibilityWord) != td::Compatibility)
        return std::nullopt;
    int routine = -1;
    for (size_t word = td::FirstEntryWord; word <= td::LastEntryWord; ++word) {
        if (word != td::BufferWord && memory_.ReadWord(td::LoadAddress + static_cast<uint32_t>(word)) == entry) {
            routine = static_cast<int>(word);
            break;
        }
    }
    if (routine < 0)
        return std::nullopt;
    ++calls_;
    const uint32_t tag = memory_.ReadIram(td::TagWord) & 0xFFFF;
    bool ok = false;
    text = " driver " + std::to_string(routine);
    if (tag == td::BlockTag)
        ok = Block(routine, text);
    else if (tag == td::DataFlashTag)
        ok = DataFlash(routine, text);
    else
        text += " tag=" + HexToString(tag);
    std::vector<uint8_t> reply = noise_;
    noise_.clear();
    int answer = nextReply_ == -2 ? (ok ? 0x00 : td::Failed) : nextReply_;
    nextReply_ = -2;
    if (answer >= 0)
        reply.push_back(static_cast<uint8_t>(answer));
    text += answer >= 0 ? " -> " + HexToString(static_cast<uint32_t>(answer)) : " -> silent";
    return reply;
}

bool KyvSimDriver::Block(int routine, std::string& text) {
    const uint32_t address =
        (memory_.ReadIram(td::AddressLowWord) & 0xFFFF) | ((memory_.ReadIram(td::AddressHighWord) & 0xFFFF) << 16);
    const uint32_t count = Count();
    text += " a=" + HexToString(address) + " n=" + HexToString(count);
    if (routine == td::Checksum) {
        Sum(address, count, false);
        return true;
    }
    if (routine == td::BlankCheck || routine == td::ProgramBlock) {
        const uint32_t buffer = memory_.ReadWord(td::LoadAddress + td::BufferWord);
        // Parallel flash: the host's command table programs the part.
        if (routine == td::ProgramBlock && HasProgramTable(memory_)) {
            uint32_t failed = 0;
            if (ProgramByTable(memory_, address, count, buffer, failed))
                return true;
            memory_.WriteIram(td::FailOffsetWord, failed);
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (routine == td::ProgramBlock) {
                const uint16_t wanted = memory_.ReadWord(buffer + i);
                // NOR flash: programming clears bits, it never sets one.
                memory_.WriteWord(address + i, memory_.ReadWord(address + i) & wanted);
                if (memory_.ReadWord(address + i) == wanted)
                    continue;
            } else if (memory_.ReadWord(address + i) == 0xFFFF) {
                continue;
            }
            memory_.WriteIram(td::FailOffsetWord, i);
            return false;
        }
        return true;
    }
    return false;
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
    const uint32_t page =
        (memory_.ReadIram(td::AddressLowWord) & 0xFFFF) | ((memory_.ReadIram(td::AddressHighWord) & 0xFFFF) << 16);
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
        Sum(address, count, true);
        return true;
    }
    default:
        return false;
    }
}

} // namespace qor::kyvsim

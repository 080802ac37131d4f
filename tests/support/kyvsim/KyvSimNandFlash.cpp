#include "tests/support/kyvsim/KyvSimNandFlash.h"

#include "common/Numbers.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"

#include <cstring>

namespace qor::kyvsim {
namespace {

constexpr uint32_t Registers = 0x0A008000;
constexpr uint32_t Windows[] = {0x80000000, 0x40000000};
constexpr uint32_t PageWords = 1024;
constexpr uint32_t ErrorFlags = 24;
constexpr uint16_t DoneBit = 0x2;
constexpr uint16_t EccBit = 0x4;
constexpr uint16_t StatusReady = 0xE0;
constexpr uint16_t StatusFailed = 0x01;

void Put16(std::array<uint8_t, 256>& page, size_t at, uint32_t value) {
    page[at] = static_cast<uint8_t>(value);
    page[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutText(std::array<uint8_t, 256>& page, size_t at, size_t length, const char* text) {
    std::memset(&page[at], ' ', length);
    std::memcpy(&page[at], text, std::min(length, std::strlen(text)));
}

} // namespace

std::unique_ptr<KyvSimNandFlash> KyvSimNandFlash::Make(const std::vector<std::string>& words, std::string& error) {
    auto flash = std::unique_ptr<KyvSimNandFlash>(new KyvSimNandFlash());
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t value = 0;
        if (words[i] == "bus16") {
            flash->bus16_ = true;
        } else if (words[i] == "pages" && i + 1 < words.size() && ParseHexWord(words[i + 1], value) && value > 0 &&
                   value <= 0x100) {
            flash->pagesPerBlock_ = value;
            ++i;
        } else {
            error = "nand attach [bus16] [pages N]";
            return nullptr;
        }
    }
    return flash;
}

uint16_t KyvSimNandFlash::Word(uint32_t row, uint32_t index) const {
    auto it = pages_.find(row);
    return it == pages_.end() ? 0xFFFF : it->second[index];
}

bool KyvSimNandFlash::Read(uint32_t address, uint16_t& value) {
    if (address >= Registers && address - Registers < registers_.size()) {
        value = address - Registers == ErrorFlags ? errorFlags_ : registers_[address - Registers];
        return true;
    }
    for (uint32_t window : Windows) {
        if (address >= window && address - window < window_.size()) {
            value = window_[address - window];
            return true;
        }
    }
    return false;
}

bool KyvSimNandFlash::Write(uint32_t address, uint16_t value) {
    if (address >= Registers && address - Registers < registers_.size()) {
        const uint32_t reg = address - Registers;
        // The status registers are the controller's own; a one written to an error flag clears it.
        if (reg == ErrorFlags)
            errorFlags_ = static_cast<uint16_t>(errorFlags_ & ~value);
        else if (reg > 1)
            registers_[reg] = value;
        if (reg == 2 && value == 1)
            Run();
        return true;
    }
    for (uint32_t window : Windows) {
        if (address >= window && address - window < window_.size()) {
            window_[address - window] = value;
            return true;
        }
    }
    return false;
}

void KyvSimNandFlash::ParameterPage() {
    std::array<uint8_t, 256> page{};
    if (notOnfi_) {
        page.fill(0xFF);
    } else {
        std::memcpy(page.data(), "ONFI", 4);
        Put16(page, 4, 0x0002);
        Put16(page, 6, bus16_ ? 1 : 0);
        Put16(page, 8, 0x0006);
        PutText(page, 32, 12, "KYVSIM");
        PutText(page, 44, 20, "SIMNAND1G");
        Put16(page, 80, 2 * PageWords);
        Put16(page, 84, 64);
        Put16(page, 92, pagesPerBlock_);
        Put16(page, 96, 1024);
        page[100] = 1;
        page[101] = 0x23;
        page[102] = 1;
        Put16(page, 103, 20);
        Put16(page, 105, 0x0501);
    }
    window_.fill(0xFFFF);
    for (size_t i = 0; i < page.size() / 2; ++i)
        window_[i] = static_cast<uint16_t>(page[2 * i] | (page[2 * i + 1] << 8));
}

void KyvSimNandFlash::Run() {
    uint16_t result = 0;
    const uint32_t row = registers_[15] | (static_cast<uint32_t>(registers_[26]) << 16);
    switch (registers_[10]) {
    case 0xFF:
        status_ = StatusReady;
        break;
    case 0x70:
        window_.fill(0xFFFF);
        window_[0] = status_;
        break;
    case 0xEC:
        ParameterPage();
        break;
    case 0x60:
        if (row >= pagesPerBlock_) {
            ++beyond_;
            status_ = StatusReady | StatusFailed;
            break;
        }
        for (uint32_t r = 0; r < pagesPerBlock_; ++r)
            pages_.erase(r);
        status_ = StatusReady;
        break;
    case 0x80: {
        if (row >= pagesPerBlock_) {
            ++beyond_;
            status_ = StatusReady | StatusFailed;
            break;
        }
        if (stuckRows_.count(row)) {
            status_ = StatusReady | StatusFailed;
            break;
        }
        std::vector<uint16_t>& page = pages_[row];
        page.resize(PageWords, 0xFFFF);
        // Programming clears bits; only the erase sets them again.
        for (uint32_t i = 0; i < PageWords; ++i)
            page[i] &= window_[i];
        status_ = StatusReady;
        break;
    }
    case 0x00:
        for (uint32_t i = 0; i < PageWords; ++i)
            window_[i] = Word(row, i);
        if (flipRows_.count(row))
            result |= EccBit;
        break;
    default:
        break;
    }
    registers_[0] = static_cast<uint16_t>(result | (neverDone_ ? 0 : DoneBit));
    registers_[1] = 0;
}

std::string KyvSimNandFlash::Control(const std::vector<std::string>& words) {
    uint32_t value = 0, count = 1;
    if (words.size() == 2 && words[0] == "fault" && words[1] == "clear") {
        stuckRows_.clear();
        flipRows_.clear();
        notOnfi_ = neverDone_ = false;
    } else if (words.size() == 2 && words[0] == "fault" && words[1] == "not-onfi") {
        notOnfi_ = true;
    } else if (words.size() == 2 && words[0] == "fault" && words[1] == "never-done") {
        neverDone_ = true;
    } else if (words.size() == 3 && words[0] == "fault" && ParseHexWord(words[2], value) &&
               (words[1] == "stuck-page" || words[1] == "flip")) {
        (words[1] == "flip" ? flipRows_ : stuckRows_).insert(value);
    } else if ((words.size() == 2 || words.size() == 3) && words[0] == "dump" && ParseHexWord(words[1], value) &&
               (words.size() == 2 || ParseHexWord(words[2], count)) && count > 0 && count <= 0x1000) {
        std::string text;
        for (uint32_t i = 0; i < count; ++i) {
            text += (i ? " " : "") + HexMinWidth(Word((value + i) / PageWords, (value + i) % PageWords), 4);
        }
        return text;
    } else if (words.size() == 1 && words[0] == "beyond") {
        return std::to_string(beyond_);
    } else {
        return "error: cannot read nand command";
    }
    return "ok";
}

} // namespace qor::kyvsim

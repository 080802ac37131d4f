#include "tests/support/kyvsim/KyvSimNandFlash.h"

#include "common/Numbers.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"

#include <algorithm>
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
constexpr uint16_t StatusBusy = 0x80;
constexpr uint16_t StatusFailed = 0x01;
constexpr uint32_t PageBytes = 2 * PageWords;
constexpr uint32_t SpareBytes = 64;
// The registers that give the page bytes the ECC goes to (the spare area's bytes 12 to 23 as the
// host sets them up): three bytes for each sector of 512 data bytes.
constexpr uint32_t EccFirstByte = 18;
constexpr uint32_t EccEndByte = 19;
constexpr uint32_t SectorWords = 256;
constexpr uint32_t EccBytesPerSector = 3;

// The sector's code: the XOR of the bit numbers (0-4095) of its set bits, and the parity of their
// count. A single flipped bit changes the parity and leaves its own number as the difference of
// the XORs; two flipped bits leave the parity and change the XOR.
struct SectorCode {
    uint32_t xorOfBits = 0;
    uint32_t parity = 0;
};

SectorCode CodeOf(const uint16_t* words) {
    SectorCode code;
    for (uint32_t k = 0; k < SectorWords; ++k) {
        for (uint32_t b = 0; b < 16; ++b) {
            if ((words[k] >> b) & 1u) {
                code.xorOfBits ^= k * 16 + b;
                code.parity ^= 1;
            }
        }
    }
    return code;
}

// Three ECC bytes: the XOR's low byte, its high four bits with the parity above them, and the
// complement of the first, so that an ECC never reads as erased bytes.
std::array<uint8_t, EccBytesPerSector> EccBytes(const SectorCode& code) {
    const uint8_t low = static_cast<uint8_t>(code.xorOfBits);
    return {low, static_cast<uint8_t>(code.xorOfBits >> 8 | code.parity << 4), static_cast<uint8_t>(~low)};
}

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

uint8_t KyvSimNandFlash::SpareByte(uint32_t row, uint32_t index) const {
    auto it = spares_.find(row);
    return it == spares_.end() ? 0xFF : it->second[index];
}

// The sectors whose ECC the host's set-up places in the spare area; none when it places it
// elsewhere (the controller then neither writes nor checks one).
uint32_t KyvSimNandFlash::EccSectors() const {
    const uint32_t first = registers_[EccFirstByte], end = registers_[EccEndByte];
    if (first < PageBytes || end <= first || end > PageBytes + SpareBytes || (end - first) % EccBytesPerSector != 0)
        return 0;
    return std::min((end - first) / EccBytesPerSector, PageWords / SectorWords);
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
        if (busyReads_ > 0) {
            window_[0] = StatusBusy;
            --busyReads_;
        }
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
        for (uint32_t r = 0; r < pagesPerBlock_; ++r) {
            pages_.erase(r);
            spares_.erase(r);
        }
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
        // The controller writes each sector's ECC of what it programmed into the spare area.
        const uint32_t sectors = EccSectors();
        if (sectors > 0) {
            std::vector<uint8_t>& spare = spares_[row];
            spare.resize(SpareBytes, 0xFF);
            for (uint32_t sector = 0; sector < sectors; ++sector) {
                const auto ecc = EccBytes(CodeOf(&page[sector * SectorWords]));
                for (uint32_t k = 0; k < EccBytesPerSector; ++k)
                    spare[registers_[EccFirstByte] - PageBytes + sector * EccBytesPerSector + k] &= ecc[k];
            }
        }
        // The bits that go wrong in the part after the program.
        for (auto it = flips_.lower_bound({row, 0}); it != flips_.end() && it->first == row; ++it)
            page[it->second / 16] ^= static_cast<uint16_t>(1u << (it->second % 16));
        status_ = StatusReady;
        busyReads_ = slowProgram_;
        break;
    }
    case 0x00:
        for (uint32_t i = 0; i < PageWords; ++i)
            window_[i] = Word(row, i);
        if (!Correct(row))
            result |= EccBit;
        break;
    default:
        break;
    }
    const bool pageOperation = registers_[10] == 0x80 || registers_[10] == 0x00;
    const bool hangs = neverDone_ || (pageOperation && neverDoneRow_ == row);
    registers_[0] = static_cast<uint16_t>(result | (hangs ? 0 : DoneBit));
    registers_[1] = 0;
}

// The page just read into the window against its ECC: a sector with one bit wrong is corrected
// in the window, one with more is not (false). A page never programmed has no ECC to check.
bool KyvSimNandFlash::Correct(uint32_t row) {
    const uint32_t sectors = EccSectors();
    if (sectors == 0 || spares_.find(row) == spares_.end())
        return true;
    bool correctable = true;
    for (uint32_t sector = 0; sector < sectors; ++sector) {
        uint16_t* words = &window_[sector * SectorWords];
        const uint32_t at = registers_[EccFirstByte] - PageBytes + sector * EccBytesPerSector;
        const uint8_t low = SpareByte(row, at), high = SpareByte(row, at + 1), check = SpareByte(row, at + 2);
        const SectorCode now = CodeOf(words);
        const uint32_t bit = now.xorOfBits ^ (low | (high & 0xFu) << 8);
        const uint32_t parity = now.parity ^ ((high >> 4) & 1u);
        if (static_cast<uint8_t>(~low) != check) {
            correctable = false; // the ECC itself is damaged
        } else if (parity != 0) {
            words[bit / 16] ^= static_cast<uint16_t>(1u << (bit % 16));
            ++corrected_;
        } else if (bit != 0) {
            correctable = false;
        }
    }
    return correctable;
}

std::string KyvSimNandFlash::Control(const std::vector<std::string>& words) {
    uint32_t value = 0, count = 1;
    uint32_t word = 0, bit = 0;
    if (words.size() == 2 && words[0] == "fault" && words[1] == "clear") {
        stuckRows_.clear();
        flips_.clear();
        notOnfi_ = neverDone_ = false;
        neverDoneRow_.reset();
        slowProgram_ = busyReads_ = 0;
    } else if (words.size() == 2 && words[0] == "fault" && words[1] == "not-onfi") {
        notOnfi_ = true;
    } else if (words.size() == 2 && words[0] == "fault" && words[1] == "never-done") {
        neverDone_ = true;
    } else if (words.size() == 3 && words[0] == "fault" && words[1] == "never-done" && ParseHexWord(words[2], value)) {
        neverDoneRow_ = value;
    } else if (words.size() == 3 && words[0] == "fault" && words[1] == "stuck-page" && ParseHexWord(words[2], value)) {
        stuckRows_.insert(value);
    } else if (words.size() == 3 && words[0] == "fault" && words[1] == "slow-program" &&
               ParseHexWord(words[2], value)) {
        slowProgram_ = value;
    } else if (words.size() == 5 && words[0] == "fault" && words[1] == "flip" && ParseHexWord(words[2], value) &&
               ParseHexWord(words[3], word) && ParseHexWord(words[4], bit) && word < PageWords && bit < 16) {
        flips_.insert({value, word * 16 + bit});
    } else if (words.size() == 2 && words[0] == "spare" && ParseHexWord(words[1], value)) {
        std::string text;
        for (uint32_t i = 0; i < SpareBytes; ++i)
            text += (i ? " " : "") + HexMinWidth(SpareByte(value, i), 2);
        return text;
    } else if (words.size() == 1 && words[0] == "corrected") {
        return std::to_string(corrected_);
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

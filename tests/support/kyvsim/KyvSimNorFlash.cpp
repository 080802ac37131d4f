/*
 * Simulates a parallel NOR flash of 16-bit words for tests, as a state machine driven by bus reads
 * and writes. Make builds the part from text options. Each bus access is first mapped by Offset
 * from a bus address to a word offset in the part. Writes then go to Command, where cycle_ tracks
 * the place in a command sequence and mode_ decides what reads return. Program and Erase change
 * the cells at once and enter Busy mode, and it is later reads that count the busy time down and
 * reveal success or failure. Control works beside the bus: it plants faults and inspects or sets
 * cells directly.
 */
#include "tests/support/kyvsim/KyvSimNorFlash.h"

#include "common/Numbers.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"

namespace qor::kyvsim {
namespace {

// Command addresses and the ID and CFI tables are compared on the low 11 bits only, so offset
// 0x10555 counts as 0x555.
constexpr uint32_t UnlockMask = 0x7FF;
constexpr uint16_t Ready = 0x80;
constexpr uint16_t Toggle = 0x40;
constexpr uint16_t TimeLimit = 0x20;   // data polling: the operation failed
constexpr uint16_t EraseTimer = 0x08;  // data polling: an erase is under way
// Same bit as TimeLimit but in a different word: this one goes into status_, TimeLimit into the
// data polling word of BusyWord.
constexpr uint16_t EraseFailed = 0x20; // status register
constexpr uint16_t ProgramFailed = 0x10;

// The smallest n with 2^n >= value, so sizes that are no power of two round up: 0x400000 gives 22,
// 5 gives 3. Zero and one both give 0.
uint8_t Log2Ceiling(uint64_t value) {
    uint8_t bits = 0;
    while ((uint64_t{1} << bits) < value)
        ++bits;
    return bits;
}

// "A:B:C" in hex.
bool HexFields(const std::string& text, std::vector<uint32_t>& fields, size_t count) {
    fields.clear();
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        // The last field takes all the remaining text, while the earlier ones must end at a colon.
        size_t colon = i + 1 < count ? text.find(':', start) : text.size();
        uint32_t value = 0;
        if (colon == std::string::npos || !ParseHexWord(text.substr(start, colon - start), value))
            return false;
        fields.push_back(value);
        start = colon + 1;
    }
    return true;
}

} // namespace

// Takes manufacturer, device and the sector layout first, then options in any order, except that
// "when" must follow an "at". On failure it sets error and returns null, and the half-built part
// is dropped.
std::unique_ptr<KyvSimNorFlash> KyvSimNorFlash::Make(const std::vector<std::string>& words, IoPeek io,
                                                     std::string& error) {
    auto flash = std::unique_ptr<KyvSimNorFlash>(new KyvSimNorFlash());
    flash->io_ = std::move(io);
    uint32_t manufacturer = 0, device = 0;
    if (words.size() < 3 || !ParseHexWord(words[0], manufacturer) || !ParseHexWord(words[1], device)) {
        error = "nor attach MFR DEV REGIONS [option]...";
        return nullptr;
    }
    flash->ids_[0] = static_cast<uint16_t>(manufacturer);
    flash->ids_[1] = static_cast<uint16_t>(device);
    std::vector<std::pair<uint32_t, uint32_t>> regions;
    // sectors_ holds boundaries, not sizes: a leading 0, then the end of each sector, so n sectors
    // make n + 1 entries. "8x1000,3fx8000" yields 0, 0x1000 and so on up to 0x8000, then steps of
    // 0x8000 up to 0x200000, which becomes size_.
    flash->sectors_.assign(1, 0);
    size_t start = 0;
    const std::string& layout = words[2];
    // The <= lets an empty group through to the check below, so an empty layout or a trailing
    // comma is an error rather than being ignored.
    while (start <= layout.size()) {
        size_t comma = layout.find(',', start);
        if (comma == std::string::npos)
            comma = layout.size();
        const std::string group = layout.substr(start, comma - start);
        const size_t x = group.find('x');
        uint32_t count = 0, size = 0;
        // The count limit of 0x10000 keeps count - 1 within the 16 bits that BuildCfi has for it.
        if (x == std::string::npos || !ParseHexWord(group.substr(0, x), count) ||
            !ParseHexWord(group.substr(x + 1), size) || count == 0 || size == 0 || count > 0x10000) {
            error = "cannot read region " + group;
            return nullptr;
        }
        regions.emplace_back(count, size);
        for (uint32_t i = 0; i < count; ++i)
            flash->sectors_.push_back(flash->sectors_.back() + size);
        start = comma + 1;
    }
    flash->size_ = flash->sectors_.back();
    bool cfi = false, reversed = false;
    for (size_t i = 3; i < words.size(); ++i) {
        const std::string& option = words[i];
        uint32_t value = 0;
        std::vector<uint32_t> fields;
        if (option == "cfi") {
            cfi = true;
        } else if (option == "cfi-reversed") {
            cfi = reversed = true;
        } else if (option == "status") {
            flash->statusSet_ = true;
        } else if (option == "buffer" && i + 1 < words.size() && ParseHexWord(words[i + 1], value)) {
            flash->buffer_ = value;
            ++i;
        } else if (option == "busy" && i + 1 < words.size() && ParseHexWord(words[i + 1], value)) {
            flash->busyReads_ = value;
            ++i;
        } else if (option == "id" && i + 1 < words.size() && HexFields(words[i + 1], fields, 2) && fields[0] < 64) {
            flash->ids_[fields[0]] = static_cast<uint16_t>(fields[1]);
            ++i;
        } else if (option == "at" && i + 1 < words.size() && HexFields(words[i + 1], fields, 3)) {
            flash->windows_.push_back({fields[0], fields[1], fields[2]});
            ++i;
        } else if (option == "when" && i + 1 < words.size() && HexFields(words[i + 1], fields, 3) && fields[0] < 256 &&
                   !flash->windows_.empty() && flash->io_) {
            // The condition applies to the window added last, which is why one must exist already;
            // io_ is needed because Offset calls it to read the register.
            Window& last = flash->windows_.back();
            last.reg = static_cast<int>(fields[0]);
            last.mask = static_cast<uint16_t>(fields[1]);
            last.value = static_cast<uint16_t>(fields[2]);
            ++i;
        } else {
            error = "cannot read option " + option;
            return nullptr;
        }
    }
    // Without an "at" option the whole part answers from address 0.
    if (flash->windows_.empty())
        flash->windows_.push_back({0, 0, flash->size_});
    // Done after all options are read, because the table includes buffer_, and "buffer" may come
    // after "cfi".
    if (cfi)
        flash->BuildCfi(regions, reversed);
    return flash;
}

// Fills the query table from size_, buffer_ and the regions. With reversed, only the order in
// which the table lists the regions changes; sectors_ keeps the real layout, so a host that trusts
// the table's order sees the wrong sectors.
void KyvSimNorFlash::BuildCfi(const std::vector<std::pair<uint32_t, uint32_t>>& regions, bool reversed) {
    hasCfi_ = true;
    cfi_.fill(0);
    cfi_[0x10] = 'Q';
    cfi_[0x11] = 'R';
    cfi_[0x12] = 'Y';
    cfi_[0x13] = 0x02; // the AMD command set
    cfi_[0x15] = 0x40;
    // Sizes are kept in words but given here as a power of two in bytes, hence the doubling:
    // 0x200000 words are 2^22 bytes, so 22.
    cfi_[0x27] = Log2Ceiling(uint64_t{size_} * 2);
    cfi_[0x28] = 0x01; // 16 bits wide
    cfi_[0x2A] = buffer_ ? Log2Ceiling(uint64_t{buffer_} * 2) : 0;
    std::vector<std::pair<uint32_t, uint32_t>> order = regions;
    if (reversed)
        order.assign(regions.rbegin(), regions.rend());
    cfi_[0x2C] = static_cast<uint16_t>(order.size());
    for (size_t i = 0; i < order.size() && 0x30 + 4 * i < cfi_.size(); ++i) {
        // Each region is stored as its sector count less one and its sector size in units of 256
        // bytes, low byte first. 0x3f sectors of 0x8000 words give 0x3e and 0x100, so the four
        // entries are 3E, 00, 00, 01.
        const uint32_t blocks = order[i].first - 1, units = order[i].second * 2 / 256;
        cfi_[0x2D + 4 * i] = blocks & 0xFF;
        cfi_[0x2E + 4 * i] = (blocks >> 8) & 0xFF;
        cfi_[0x2F + 4 * i] = units & 0xFF;
        cfi_[0x30 + 4 * i] = (units >> 8) & 0xFF;
    }
}

// Maps a bus address to a word offset in the part, or returns false if the part does not answer
// there. Windows are tried in order and the first active one containing the address decides, even
// if its offset then falls beyond the part.
bool KyvSimNorFlash::Offset(uint32_t address, uint32_t& offset) const {
    for (const Window& window : windows_) {
        // A negative reg means the window has no condition. Otherwise the register is read anew on
        // each access, so the mapping follows the host's changes at once.
        if (window.reg >= 0 && (io_(static_cast<uint8_t>(window.reg)) & window.mask) != window.value)
            continue;
        if (address >= window.link && address - window.link < window.words) {
            offset = window.offset + (address - window.link);
            return offset < size_;
        }
    }
    return false;
}

// cells_ is sparse: a word with no entry is erased and reads 0xFFFF.
uint16_t KyvSimNorFlash::Cell(uint32_t offset) const {
    auto it = cells_.find(offset);
    return it == cells_.end() ? 0xFFFF : it->second;
}

// The sector holding the offset as a half-open range [first, end). An offset beyond the part gives
// the empty range {size_, size_}.
std::pair<uint32_t, uint32_t> KyvSimNorFlash::Sector(uint32_t offset) const {
    for (size_t i = 0; i + 1 < sectors_.size(); ++i) {
        if (offset < sectors_[i + 1])
            return {sectors_[i], sectors_[i + 1]};
    }
    return {size_, size_};
}

// A stuck offset spoils its whole write-buffer page. With a buffer of 0x20 words, 0x105 and 0x11F
// both divide to page 8, so one affects the other; without a buffer each word is its own page.
bool KyvSimNorFlash::PageStuck(uint32_t offset) const {
    const uint32_t page = buffer_ ? buffer_ : 1;
    for (uint32_t stuck : stuckPages_) {
        if (stuck / page == offset / page)
            return true;
    }
    return false;
}

// Handles single words and buffer loads alike. One word on a stuck page fails the whole operation
// and leaves every cell as it was. The outcome stays hidden in failed_ until Read ends the busy
// time.
void KyvSimNorFlash::Program(const std::vector<std::pair<uint32_t, uint16_t>>& words) {
    pending_.clear();
    failed_ = false;
    for (const auto& [offset, value] : words) {
        // Remembered for BusyWord, which needs the value being programmed at the polled offset.
        pending_[offset] = value;
        failed_ = failed_ || PageStuck(offset);
    }
    if (!failed_) {
        for (const auto& [offset, value] : words) {
            // Programming clears bits; only an erase sets them again.
            const uint16_t cell = Cell(offset) & value;
            // Dropping erased words keeps cells_ sparse. Otherwise old and new bits are ANDed:
            // 0x00FF programmed with 0x0F0F becomes 0x000F.
            if (cell == 0xFFFF)
                cells_.erase(offset);
            else
                cells_[offset] = cell;
        }
    }
    lastWord_ = words.empty() ? 0xFFFF : words.back().second;
    erasing_ = false;
    busyLeft_ = busyReads_;
    mode_ = Mode::Busy;
}

void KyvSimNorFlash::Erase(uint32_t first, uint32_t end) {
    pending_.clear();
    failed_ = false;
    // stuckSectors_ holds sector starts, so a chip erase fails if any sector is stuck, and then
    // nothing is erased.
    for (uint32_t stuck : stuckSectors_)
        failed_ = failed_ || (stuck >= first && stuck < end);
    if (!failed_) {
        for (auto it = cells_.begin(); it != cells_.end();)
            it = it->first >= first && it->first < end ? cells_.erase(it) : std::next(it);
    }
    // Erased cells read as ones, so polling during an erase expects 0xFFFF and shows bit 7 as 0.
    lastWord_ = 0xFFFF;
    erasing_ = true;
    busyLeft_ = busyReads_;
    mode_ = Mode::Busy;
}

// The word a read returns while the part works or after it failed. Bit 7 is the complement of the
// expected data's bit 7 and bit 6 changes on each call: polling a word programmed with 0 gives
// 0x80 and 0xC0 in turn. Parts with a status register return 0 instead, which leaves Ready clear.
uint16_t KyvSimNorFlash::BusyWord(uint32_t offset) {
    if (statusSet_)
        return 0;
    auto it = pending_.find(offset);
    const uint16_t expected = it == pending_.end() ? lastWord_ : it->second;
    uint16_t word = static_cast<uint16_t>((~expected & Ready) | (toggle_ ? Toggle : 0));
    toggle_ = !toggle_;
    if (mode_ == Mode::Failed)
        word |= TimeLimit | (erasing_ ? EraseTimer : 0);
    return word;
}

bool KyvSimNorFlash::Read(uint32_t address, uint16_t& value) {
    uint32_t offset = 0;
    if (!Offset(address, offset))
        return false;
    // With busyReads_ at 2, two reads return busy words and the third ends the operation and
    // already returns its result.
    if (mode_ == Mode::Busy && busyLeft_ > 0) {
        --busyLeft_;
        value = BusyWord(offset);
        return true;
    }
    if (mode_ == Mode::Busy) {
        // Parts with a status register stay in Status mode until a reset: 0x80 for success, 0xA0
        // for a failed erase, 0x90 for a failed program. The others go straight back to array
        // data, or to Failed mode, where polling goes on.
        if (statusSet_) {
            mode_ = Mode::Status;
            status_ = static_cast<uint16_t>(Ready | (failed_ ? (erasing_ ? EraseFailed : ProgramFailed) : 0));
        } else {
            mode_ = failed_ ? Mode::Failed : Mode::Array;
        }
    }
    switch (mode_) {
    case Mode::Autoselect:
        value = (offset & UnlockMask) < ids_.size() ? ids_[offset & UnlockMask] : 0;
        break;
    case Mode::Cfi:
        value = (offset & UnlockMask) < cfi_.size() ? cfi_[offset & UnlockMask] : 0;
        break;
    case Mode::Status:
        value = status_;
        break;
    case Mode::Failed:
        value = BusyWord(offset);
        break;
    default: {
        // Flips are applied to array reads only; the stored cell stays intact, so "dump" shows the
        // value without them.
        auto flip = flips_.find(offset);
        value = static_cast<uint16_t>(Cell(offset) ^ (flip == flips_.end() ? 0 : flip->second));
    }
    }
    return true;
}

bool KyvSimNorFlash::Write(uint32_t address, uint16_t value) {
    uint32_t offset = 0;
    if (!Offset(address, offset))
        return false;
    Command(offset, value);
    return true;
}

// Advances the command state machine by one write. A pending sequence takes the write first; only
// when none is pending is the value read as a new command.
void KyvSimNorFlash::Command(uint32_t offset, uint16_t value) {
    const uint32_t low = offset & UnlockMask;
    const Cycle cycle = cycle_;
    // Cleared up front, so a write that does not fit the sequence abandons it. Each case that
    // continues must set cycle_ again.
    cycle_ = Cycle::Idle;
    switch (cycle) {
    case Cycle::WordProgram:
        Program({{offset, value}});
        return;
    case Cycle::BufferCount:
        // The host writes the word count less one: 0x1F announces 32 words. The addition is done
        // in 32 bits so that 0xFFFF does not wrap to 0. A count larger than the buffer drops the
        // sequence.
        bufferLeft_ = uint32_t{value} + 1;
        loaded_.clear();
        cycle_ = buffer_ != 0 && bufferLeft_ <= buffer_ ? Cycle::BufferData : Cycle::Idle;
        return;
    case Cycle::BufferData:
        loaded_.emplace_back(offset, value);
        cycle_ = --bufferLeft_ == 0 ? Cycle::BufferConfirm : Cycle::BufferData;
        return;
    case Cycle::BufferConfirm:
        // The load is programmed only if the confirm lands in the sector named with the 0x25
        // command; otherwise it is discarded.
        if (value == 0x29 && Sector(offset) == Sector(bufferSector_))
            Program(loaded_);
        return;
    case Cycle::BlockErase:
        if (value == 0xD0) {
            auto [first, end] = Sector(offset);
            Erase(first, end);
        }
        return;
    // The second write is taken whatever its value and has no effect, as sector locks are not
    // modelled.
    case Cycle::LockSetup:
        return;
    case Cycle::Unlocked1:
        if (low == 0x2AA && value == 0x55)
            cycle_ = Cycle::Unlocked2;
        return;
    case Cycle::Unlocked2:
        if (low == 0x555 && value == 0x90) {
            mode_ = Mode::Autoselect;
        } else if (low == 0x555 && value == 0xA0) {
            cycle_ = Cycle::WordProgram;
        } else if (low == 0x555 && value == 0x80) {
            // An erase needs a second unlock pair after 0x80 before 0x30 or 0x10 is accepted.
            cycle_ = Cycle::EraseSetup;
        } else if (value == 0x25) {
            bufferSector_ = offset;
            cycle_ = Cycle::BufferCount;
        }
        return;
    case Cycle::EraseSetup:
        if (low == 0x555 && value == 0xAA)
            cycle_ = Cycle::EraseUnlocked1;
        return;
    case Cycle::EraseUnlocked1:
        if (low == 0x2AA && value == 0x55)
            cycle_ = Cycle::EraseUnlocked2;
        return;
    case Cycle::EraseUnlocked2:
        // The sector comes from the offset of this last write, so 0x30 needs no fixed command
        // address, unlike the chip erase.
        if (value == 0x30) {
            auto [first, end] = Sector(offset);
            Erase(first, end);
        } else if (low == 0x555 && value == 0x10) {
            Erase(0, size_);
        }
        return;
    case Cycle::Idle:
        break;
    }
    // A busy part takes no command; a failed one only the reset.
    if (mode_ == Mode::Busy)
        return;
    // Polling must see the failure until the host sends 0xF0; 0xFF, which resets in other modes,
    // is ignored here. Since only Read leaves Busy mode, a host that never polls cannot issue its
    // next command, even with busyReads_ at 0.
    if (mode_ == Mode::Failed) {
        if (value == 0xF0)
            mode_ = Mode::Array;
        return;
    }
    switch (value) {
    case 0xF0:
    case 0xFF:
        mode_ = Mode::Array;
        break;
    case 0xAA:
        if (low == 0x555)
            cycle_ = Cycle::Unlocked1;
        break;
    case 0x90:
        mode_ = Mode::Autoselect;
        break;
    case 0x98:
        // Parts with a status register accept the query at any offset, the others only at 0x55 or
        // 0x555.
        if (hasCfi_ && (low == 0x55 || low == 0x555 || statusSet_))
            mode_ = Mode::Cfi;
        break;
    case 0x70:
        if (statusSet_)
            mode_ = Mode::Status;
        break;
    case 0x50:
        // Resets the failure bits but leaves the mode alone, so reads do not return to array data.
        if (statusSet_)
            status_ = Ready;
        break;
    case 0x40:
    case 0x10:
        if (statusSet_)
            cycle_ = Cycle::WordProgram;
        break;
    case 0x20:
        if (statusSet_)
            cycle_ = Cycle::BlockErase;
        break;
    case 0x60:
        if (statusSet_)
            cycle_ = Cycle::LockSetup;
        break;
    default:
        break;
    }
}

// Runs a test command and returns its output, "ok" or an error text. Arguments are parsed before
// the verb is looked at, so the branches below can index numbers after checking only the word
// count.
std::string KyvSimNorFlash::Control(const std::vector<std::string>& words) {
    std::vector<uint32_t> numbers;
    for (size_t i = words.size() > 1 && words[0] == "fault" ? 2 : 1; i < words.size(); ++i) {
        uint32_t value = 0;
        if (!ParseHexWord(words[i], value))
            return "error: not a hex number: " + words[i];
        numbers.push_back(value);
    }
    if (words.empty())
        return "error: nor what?";
    const std::string& verb = words[0];
    if (verb == "fault" && words.size() == 2 && words[1] == "clear") {
        // Stops future faults only: a part already in Failed mode stays there until it is reset.
        stuckSectors_.clear();
        stuckPages_.clear();
        flips_.clear();
    } else if (verb == "fault" && words.size() == 3 && words[1] == "stuck-sector" && numbers[0] < size_) {
        stuckSectors_.insert(Sector(numbers[0]).first);
    } else if (verb == "fault" && words.size() == 3 && words[1] == "stuck-page" && numbers[0] < size_) {
        stuckPages_.insert(numbers[0]);
    } else if (verb == "fault" && words.size() == 4 && words[1] == "flip" && numbers[0] < size_) {
        flips_[numbers[0]] = static_cast<uint16_t>(numbers[1]);
    } else if (verb == "set" && numbers.size() >= 2) {
        for (size_t i = 1; i < numbers.size(); ++i) {
            const uint32_t offset = numbers[0] + static_cast<uint32_t>(i - 1);
            if (offset >= size_)
                return "error: beyond the device";
            // Stores the value directly, without the AND of Program, so it can also turn zeros
            // back into ones. If a later word lies beyond the device, the earlier ones remain
            // stored.
            cells_[offset] = static_cast<uint16_t>(numbers[i]);
        }
    } else if (verb == "dump" && (numbers.size() == 1 || numbers.size() == 2)) {
        const uint32_t count = numbers.size() == 2 ? numbers[1] : 1;
        if (count == 0 || count > 0x1000)
            return "error: dump counts from 1 to 1000 (hex)";
        std::string text;
        // Reads the cells regardless of mode_ and without using up busy reads; offsets beyond the
        // part show as FFFF.
        for (uint32_t i = 0; i < count; ++i)
            text += (i ? " " : "") + HexMinWidth(Cell(numbers[0] + i), 4);
        return text;
    } else if (verb == "state" && numbers.empty()) {
        // Indexed by the value of mode_, so the order must match the enumerators of Mode.
        static const char* const names[] = {"array", "autoselect", "cfi", "status", "busy", "failed"};
        return names[static_cast<int>(mode_)];
    } else {
        return "error: cannot read nor command";
    }
    return "ok";
}

} // namespace qor::kyvsim

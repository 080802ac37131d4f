/*
 * Simulates one serial flash device that gathers a command between Begin and End. Begin clears
 * what the last command left, Write collects data bytes and Read answers id or register bytes,
 * while erases, programs and register writes happen in End. Those need a write enable first, and
 * StartBusy uses it up and makes the device busy for a number of status reads. The array is stored
 * only as far as it has been touched; the rest reads as FF, like erased flash.
 */
#include "tests/support/kyvsim/KyvSimQspiDevice.h"

#include <algorithm>

namespace qor::kyvsim {
namespace {

constexpr uint8_t ReadId = 0x9F;
constexpr uint8_t ReadStatus = 0x05;
constexpr uint8_t ReadConfig1 = 0x35;
constexpr uint8_t ReadConfig2 = 0x15;
constexpr uint8_t ReadFlagStatus = 0x70;
constexpr uint8_t ReadDataFlashStatus = 0xD7;
constexpr uint8_t WriteEnable = 0x06;
constexpr uint8_t WriteDisable = 0x04;
constexpr uint8_t WriteStatus = 0x01;
constexpr uint8_t WriteConfig1 = 0x31;
constexpr uint8_t ChipErase = 0xC7;
constexpr uint8_t ChipEraseAlternative = 0x60;
constexpr uint8_t Wip = 0x01, Wel = 0x02;

} // namespace

bool KyvSimQspiDevice::IsErase(uint8_t command) const {
    return command == 0xD8 || command == 0xDC || command == 0x20 || command == 0x21;
}

bool KyvSimQspiDevice::IsProgram(uint8_t command) const {
    return command == 0x02 || command == 0x12 || command == 0x32 || command == 0x34;
}

void KyvSimQspiDevice::SetRegister(uint8_t readCommand, uint8_t value) {
    // WIP and WEL are never stored, since Status works them out on each call: setting 43 keeps 40.
    if (readCommand == ReadStatus)
        status_ = static_cast<uint8_t>(value & ~(Wip | Wel));
    else if (readCommand == ReadConfig1)
        config_[0] = value;
    else if (readCommand == ReadConfig2)
        config_[1] = value;
}

uint8_t KyvSimQspiDevice::Register(uint8_t readCommand) const {
    switch (readCommand) {
    case ReadStatus:
        return Status();
    case ReadConfig1:
        return config_[0];
    case ReadConfig2:
        return config_[1];
    case ReadFlagStatus:
        // Here bit 7 set means ready, the reverse of WIP in the status register.
        return Busy() ? 0x00 : 0x80;
    case ReadDataFlashStatus:
        return Busy() ? 0x00 : 0x80;
    default:
        return 0xFF;
    }
}

uint8_t KyvSimQspiDevice::Status() const {
    return static_cast<uint8_t>(status_ | (writeEnabled_ ? Wel : 0) | (Busy() ? Wip : 0) |
                                (shownError_ ? errorBits_ : 0));
}

uint8_t KyvSimQspiDevice::ReadArray(uint32_t address) const {
    if (address >= Size())
        return 0xFF;
    // A flip changes what is read, not what is stored, so an erase does not remove it: a mask of
    // 04 turns FF into FB.
    auto flip = flips_.find(address);
    const uint8_t stored = address < data_.size() ? data_[address] : 0xFF;
    return static_cast<uint8_t>(stored ^ (flip == flips_.end() ? 0 : flip->second));
}

void KyvSimQspiDevice::Poke(uint32_t address, uint8_t value) {
    if (address >= Size())
        return;
    // Unlike a program, this can turn 0 bits back into 1.
    Reach(address + 1);
    data_[address] = value;
}

void KyvSimQspiDevice::Reach(uint32_t bytes) {
    // Storage only grows, and never past the device size.
    bytes = std::min(bytes, Size());
    if (bytes > data_.size())
        data_.resize(bytes, 0xFF);
}

void KyvSimQspiDevice::StartBusy() {
    busyLeft_ = busyPolls_;
    writeEnabled_ = false;
    shownError_ = errorBits_ != 0;
}

void KyvSimQspiDevice::Begin(uint8_t command) {
    active_ = true;
    command_ = command;
    address_ = 0;
    written_.clear();
    readIndex_ = 0;
}

void KyvSimQspiDevice::Write(uint8_t byte) {
    if (active_)
        written_.push_back(byte);
}

uint8_t KyvSimQspiDevice::Read() {
    if (!active_)
        return 0xFF;
    if (command_ == ReadId)
        return id_[readIndex_++ % id_.size()];
    // Every status read is one look of the host at a busy device.
    if (command_ == ReadStatus || command_ == ReadFlagStatus || command_ == ReadDataFlashStatus) {
        // The value is taken before the count drops, so the read that uses up the last poll still
        // shows the state before it.
        uint8_t value = Register(command_);
        if (busyLeft_ > 0)
            --busyLeft_;
        return value;
    }
    return Register(command_);
}

void KyvSimQspiDevice::End() {
    if (!active_)
        return;
    // Cleared first, so a second End does nothing.
    active_ = false;
    // A busy device drops the command, even a write enable.
    if (Busy() && command_ != ReadStatus)
        return;
    if (command_ == WriteEnable) {
        writeEnabled_ = true;
        shownError_ = false;
    } else if (command_ == WriteDisable) {
        writeEnabled_ = false;
    } else if ((command_ == WriteStatus || command_ == WriteConfig1) && writeEnabled_ && registersLocked_) {
        // The host sees a normal write cycle; only reading the registers back shows that nothing
        // changed.
        StartBusy();
    } else if ((command_ == WriteStatus || command_ == WriteConfig1) && writeEnabled_) {
        // One index runs through the data: command 01 with 40 02 sets the status to 40 and the
        // first configuration register to 02, while 31 starts at that register. Registers without
        // a byte keep their value.
        size_t at = 0;
        if (command_ == WriteStatus && at < written_.size())
            status_ = static_cast<uint8_t>(written_[at++] & ~(Wip | Wel));
        for (size_t i = 0; i < config_.size() && at < written_.size(); ++i)
            config_[i] = written_[at++];
        StartBusy();
    } else if ((command_ == ChipErase || command_ == ChipEraseAlternative) && writeEnabled_) {
        // Bytes beyond the stored part already read as FF, so they need no erasing.
        for (uint32_t i = 0; i < data_.size(); ++i) {
            if (!stuckPages_.count(i / page_))
                data_[i] = 0xFF;
        }
        StartBusy();
    } else if (IsErase(command_) && writeEnabled_) {
        uint32_t unit = command_ == 0x20 || command_ == 0x21 ? 0x1000 : sector_;
        // Rounds down to the unit: for address 0x12345, command 20 erases 0x12000 to 0x12FFF.
        uint32_t first = address_ / unit * unit;
        for (uint32_t i = 0; i < unit && first + i < data_.size(); ++i) {
            if (!stuckPages_.count((first + i) / page_))
                data_[first + i] = 0xFF;
        }
        StartBusy();
    } else if (IsProgram(command_) && writeEnabled_) {
        uint32_t base = address_ / page_ * page_;
        if (!stuckPages_.count(address_ / page_)) {
            Reach(base + page_);
            for (size_t i = 0; i < written_.size(); ++i) {
                // Data running over the page end wraps to its start: with a page of 0x100, four
                // bytes from 0x1FE go to 0x1FE, 0x1FF, 0x100 and 0x101. Programming only clears
                // bits, so 3C over F0 leaves 30.
                uint32_t at = base + static_cast<uint32_t>((address_ - base + i) % page_);
                if (at < data_.size())
                    data_[at] &= written_[i];
            }
        }
        // A stuck page goes through the busy time as well, so only its contents give it away.
        StartBusy();
    }
}

} // namespace qor::kyvsim

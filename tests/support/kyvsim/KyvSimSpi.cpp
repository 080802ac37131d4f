/*
 * Joins I/O register accesses to a byte-level device model. Hooks on the controller's registers
 * set the transfer mode and pass bytes to Take or fetch them from Give, while a hook on the select
 * register turns level changes into the start and end of a command. Bytes collect in command_
 * during the selection; reads are answered from it at once, but programs, erases and configuration
 * take effect in End at the deselect. Control sets up the device and must name a select register
 * before bytes can reach it.
 */
#include "tests/support/kyvsim/KyvSimSpi.h"

#include "common/Numbers.h"
#include "debug/link/MonitorProtocol.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"

namespace qor::kyvsim {
namespace {

constexpr uint8_t DataFlashReadId = 0x9F;
constexpr uint8_t DataFlashReadStatus = 0xD7;
constexpr uint8_t PageErase = 0x81;
constexpr uint8_t ProgramThroughBuffer = 0x82;
constexpr uint8_t ReadPage = 0xD2;
// They count as command bytes: with a three-byte address, a page read gives data once eight bytes
// have been sent.
constexpr size_t ReadPageDummyBytes = 4;
constexpr uint8_t EepromWriteEnable = 0x06;
constexpr uint8_t EepromWriteDisable = 0x04;
constexpr uint8_t EepromReadStatus = 0x05;
constexpr uint8_t EepromWrite = 0x02;
constexpr uint8_t EepromRead = 0x03;
const std::vector<uint8_t> BinaryPages = {0x3D, 0x2A, 0x80, 0xA6};
const std::vector<uint8_t> DataFlashChipErase = {0xC7, 0x94, 0x80, 0x9A};

} // namespace

KyvSimSpi::KyvSimSpi(const KyvSimChip& chip, KyvSimMemory& memory, KyvSimSerialStore& store)
    : memory_(memory), store_(store) {
    register_ = chip.family == monitor::FamilyQorB6xx ? 16 : 28;
    qorc_ = chip.qorc;
}

void KyvSimSpi::HookController() {
    memory_.HookIo(register_, nullptr, [this](uint16_t value) {
        // Other bits are ignored: 0x8700 selects Send on a qorc_ chip, and 6 does elsewhere
        // because its low two bits are 2.
        unsigned code = qorc_ ? value >> 8 : value & 3u;
        if (qorc_)
            mode_ = code == 0x87   ? Mode::Send
                    : code == 0x9F ? Mode::ReceiveWord
                    : code == 0x97 ? Mode::ReceiveByte
                                   : Mode::None;
        else
            mode_ = code == 2 ? Mode::Send : code == 1 ? Mode::ReceiveWord : code == 3 ? Mode::ReceiveByte : Mode::None;
        return value;
    });
    memory_.HookIo(
        static_cast<uint8_t>(register_ + 1),
        [this](uint16_t stored) -> uint16_t {
            // Reading the data register moves the device on, so a word read takes two bytes from
            // it and repeating the read gives the next two.
            if (mode_ == Mode::ReceiveWord) {
                uint8_t first = Give();
                return static_cast<uint16_t>(first << 8 | Give());
            }
            if (mode_ == Mode::ReceiveByte)
                return Give();
            return stored;
        },
        [this](uint16_t value) {
            if (mode_ == Mode::Send)
                Take(static_cast<uint8_t>(value >> 8));
            return value;
        });
}

void KyvSimSpi::HookSelect(uint8_t reg) {
    memory_.HookIo(reg, nullptr, [this](uint16_t value) {
        Selected(((value >> selectBit_) & 1) == static_cast<unsigned>(selectLevel_));
        return value;
    });
}

void KyvSimSpi::Selected(bool on) {
    // A write that leaves the select level as it was must neither restart nor finish the command,
    // since other bits of the same register may be changing.
    if (on == selected_)
        return;
    selected_ = on;
    if (on) {
        command_.clear();
        readIndex_ = 0;
    } else {
        End();
    }
}

uint8_t KyvSimSpi::Status() {
    // Readiness is taken before the count drops, so with busyPolls_ at 1 the first status read
    // says busy and the second says ready.
    bool ready = !neverReady_ && busyLeft_ == 0;
    if (busyLeft_ > 0)
        --busyLeft_;
    // Density bits of a 4-Mbit part; binary pages as configured.
    return static_cast<uint8_t>((ready ? 0x80 : 0) | 0x1C | (binaryConfigured_ ? 1 : 0));
}

void KyvSimSpi::Take(uint8_t byte) {
    if (!selected_)
        return;
    // Two copies with different lives: sent_ lasts until Control reports it, command_ until the
    // command ends.
    sent_.push_back(byte);
    command_.push_back(byte);
}

uint8_t KyvSimSpi::EepromStatus() {
    const bool busy = neverReady_ || busyLeft_ > 0;
    if (busyLeft_ > 0)
        --busyLeft_;
    return static_cast<uint8_t>((busy ? 1 : 0) | (writeEnabled_ ? 2 : 0));
}

uint32_t KyvSimSpi::Address() const {
    uint32_t address = 0;
    // The bytes are taken most significant first; a command that stops early gives an address from
    // the bytes it has.
    for (size_t i = 1; i < DataStart() && i < command_.size(); ++i)
        address = address << 8 | command_[i];
    return address;
}

uint32_t KyvSimSpi::ByteAt(uint32_t pageAddress) const {
    if (eeprom_)
        return pageAddress;
    // Finds the number of offset bits, the smallest power of two that holds a page. With 264-byte
    // pages that is 9, so address 0x605 is page 3, offset 5, which is byte 797.
    unsigned shift = 1;
    while ((1u << shift) < PageBytes())
        ++shift;
    return (pageAddress >> shift) * PageBytes() + (pageAddress & ((1u << shift) - 1));
}

// The next byte of a read of the array: an EEPROM reads on, a DataFlash page wraps.
uint8_t KyvSimSpi::ReadArray() {
    if (neverReady_ || busyLeft_ > 0)
        return 0xFF;
    const uint32_t start = ByteAt(Address());
    const size_t index = readIndex_++;
    if (eeprom_)
        return store_.ReadByte(start + static_cast<uint32_t>(index));
    const uint32_t page = start / PageBytes() * PageBytes();
    // Reading from offset 262 of a 264-byte page gives bytes 262, 263, 0, 1 and so on.
    return store_.ReadByte(page + (start - page + static_cast<uint32_t>(index)) % PageBytes());
}

uint8_t KyvSimSpi::Give() {
    if (!selected_ || command_.empty())
        return 0xFF;
    uint8_t command = command_[0];
    if (eeprom_) {
        if (command == EepromReadStatus)
            return EepromStatus();
        return command == EepromRead && command_.size() >= DataStart() ? ReadArray() : 0xFF;
    }
    // readIndex_ is reset at each select, so the id starts over with every command; past its end
    // the answer is 00.
    if (command == DataFlashReadId)
        return readIndex_ < id_.size() ? id_[readIndex_++] : 0x00;
    if (command == DataFlashReadStatus)
        return Status();
    if (command == ReadPage && command_.size() >= DataStart(ReadPageDummyBytes))
        return ReadArray();
    return 0xFF;
}

void KyvSimSpi::End() {
    if (command_.empty())
        return;
    // Taken once before the command runs, because an accepted program or erase sets busyLeft_
    // itself.
    bool busy = neverReady_ || busyLeft_ > 0;
    if (eeprom_)
        EndEeprom(busy);
    else
        EndDataFlash(busy);
    command_.clear();
}

void KyvSimSpi::EndEeprom(bool busy) {
    // Enable and disable are taken even while busy, but only as a command of exactly one byte.
    if (command_.size() == 1 && command_[0] == EepromWriteEnable) {
        writeEnabled_ = true;
    } else if (command_.size() == 1 && command_[0] == EepromWriteDisable) {
        // Needs at least one data byte. A write refused here leaves writeEnabled_ as it was.
        writeEnabled_ = false;
    } else if (command_[0] == EepromWrite && command_.size() > DataStart() && writeEnabled_ && !busy) {
        const uint32_t start = Address(), page = start / PageBytes() * PageBytes();
        for (size_t i = DataStart(); i < command_.size(); ++i)
            store_.WriteByte(page + (start - page + static_cast<uint32_t>(i - DataStart())) % PageBytes(), command_[i]);
        writeEnabled_ = false;
        busyLeft_ = busyPolls_;
    }
}

void KyvSimSpi::EndDataFlash(bool busy) {
    if (!busy && command_[0] == ProgramThroughBuffer && command_.size() > DataStart()) {
        const uint32_t start = ByteAt(Address()), page = start / PageBytes() * PageBytes();
        // The buffer outlives the command: bytes this command doesn't send keep what an earlier
        // program left there, or FF at first, and go into the page too.
        buffer_.resize(PageBytes(), 0xFF);
        for (size_t i = DataStart(); i < command_.size(); ++i)
            buffer_[(start - page + i - DataStart()) % PageBytes()] = command_[i];
        for (uint32_t i = 0; i < PageBytes(); ++i)
            store_.WriteByte(page + i, buffer_[i]);
        busyLeft_ = busyPolls_;
    } else if (!busy && command_[0] == PageErase && command_.size() == DataStart()) {
        const uint32_t page = ByteAt(Address()) / PageBytes();
        // The store erases by words, so page 2 of 264 bytes is 132 words from word 264.
        store_.Erase(page * PageBytes() / 2, PageBytes() / 2);
        busyLeft_ = busyPolls_;
    } else if (!busy && command_ == DataFlashChipErase) {
        store_.EraseAll();
        busyLeft_ = busyPolls_;
    } else if (!busy && command_ == BinaryPages) {
        // Only the configuration changes here; PageBytes goes by binary_, which follows at the
        // power cycle.
        binaryConfigured_ = true;
        busyLeft_ = busyPolls_;
    }
}

std::string KyvSimSpi::Control(const std::vector<std::string>& words) {
    if (words.empty())
        return "error: spi what?";
    // Until a test asks for the device, the controller's registers stay plain.
    if (!attached_) {
        attached_ = true;
        HookController();
    }
    const std::string& what = words[0];
    std::vector<uint32_t> numbers;
    uint32_t number = 0;
    // These three take names or a decimal count, so their arguments must not go through the hex
    // parser.
    bool numeric = what != "device" && what != "binary" && what != "busy-polls";
    for (size_t i = 1; numeric && i < words.size(); ++i) {
        uint32_t value = 0;
        if (!ParseHexWord(words[i], value))
            return "error: not a hex number: " + words[i];
        numbers.push_back(value);
    }
    if (what == "device" && words.size() == 2 && (words[1] == "dataflash" || words[1] == "eeprom")) {
        eeprom_ = words[1] == "eeprom";
    } else if (what == "select" && numbers.size() == 3 && numbers[0] <= 0xFF && numbers[1] < 16 && numbers[2] <= 1) {
        // Drops the hook on the previous select register, so that writes there no longer move the
        // selection.
        if (selectRegister_ >= 0)
            memory_.HookIo(static_cast<uint8_t>(selectRegister_), nullptr, nullptr);
        selectRegister_ = static_cast<int>(numbers[0]);
        selectBit_ = static_cast<int>(numbers[1]);
        selectLevel_ = static_cast<int>(numbers[2]);
        HookSelect(static_cast<uint8_t>(numbers[0]));
        // Takes up the pin's present level directly, without Selected, so no command is ended or
        // cleared by the set-up.
        selected_ = ((memory_.ReadIo(static_cast<uint8_t>(numbers[0])) >> selectBit_) & 1) == numbers[2];
    } else if (what == "id" && !numbers.empty() && numbers.size() <= 10) {
        id_.clear();
        for (uint32_t value : numbers)
            id_.push_back(static_cast<uint8_t>(value));
    } else if (what == "page" && numbers.size() == 1 && numbers[0] >= 2 && numbers[0] <= 0x1000) {
        page_ = numbers[0];
    } else if (what == "address-bytes" && numbers.size() == 1 && numbers[0] >= 1 && numbers[0] <= 4) {
        addressBytes_ = numbers[0];
    } else if (what == "binary" && words.size() == 2 && (words[1] == "yes" || words[1] == "no")) {
        // Sets both flags, so the page size changes without a power cycle.
        binary_ = binaryConfigured_ = words[1] == "yes";
    } else if (what == "busy-polls" && words.size() == 2 && ParseDecimalWord(words[1], number)) {
        busyPolls_ = static_cast<int>(number);
    } else if (what == "never-ready" && words.size() == 1) {
        neverReady_ = true;
    } else if (what == "power-cycle" && words.size() == 1) {
        binary_ = binaryConfigured_;
        busyLeft_ = 0;
    } else if (what == "stuck-page" && numbers.size() == 1) {
        // Uses the page size in force now, so the page settings belong before this command. With
        // 264-byte pages, word 0x100 makes words 132 to 263 stuck; a later stuck-page replaces the
        // range.
        uint32_t pageWords = PageBytes() / 2;
        store_.SetStuck(numbers[0] / pageWords * pageWords, pageWords);
    } else if (what == "flip" && numbers.size() == 2 && numbers[1] < 16) {
        store_.Flip(numbers[0], numbers[1]);
    } else if (what == "state" && words.size() == 1) {
        return selected_ ? "selected" : "idle";
    } else if (what == "sent" && words.size() == 1) {
        std::string text;
        for (uint8_t byte : sent_) {
            text += (text.empty() ? "" : " ") + HexMinWidth(byte, 2);
        }
        sent_.clear();
        return text.empty() ? "none" : text;
    } else {
        // Known commands with a wrong argument count or a value out of range end here as well.
        std::string line = "spi";
        for (const std::string& word : words)
            line += " " + word;
        return "error: cannot read '" + line + "'";
    }
    return "ok";
}

} // namespace qor::kyvsim

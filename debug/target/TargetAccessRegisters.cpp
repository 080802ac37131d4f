// The register cache: every value is read once from the frame the monitor saved when the core
// stopped, and written back there. A failed read leaves UnknownValue, so the next look asks again.
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

namespace qor {
namespace {

constexpr uint32_t Word16 = 0xFFFF;
// Saved instruction pointers are cut to 19 bits on the QORCxxx family or while the bank frame is
// selected, and to 16 bits otherwise.
constexpr uint32_t QorcIpMask = 0x7FFFF;

} // namespace

// Cached values belong to one saved frame, so choosing the bank and forgetting the values happen
// together. Clearing SP also makes the next read go through ReadContext, which works out
// frameBase_ again for the new frame.
void TargetAccess::ResetRegisterCache(bool bank) {
    bank_ = bank;
    registers_.fill(UnknownValue);
}

uint32_t TargetAccess::ReadFrameWord(uint16_t address) {
    return link_.ReadIram(address);
}

bool TargetAccess::WriteFrameWord(uint16_t address, uint32_t value) {
    return link_.WriteIram(address, value);
}

// Loads frameBase_, SP and the flags in one go, so a known SP is the sign that frameBase_ is valid
// too. On a failed read it changes none of the three.
bool TargetAccess::ReadContext() {
    uint32_t context = UnknownValue;
    if (bank_) {
        const uint32_t low = ReadFrameWord(MonitorFrame::BankContextWord);
        const uint32_t high = ReadFrameWord(MonitorFrame::BankContextHigh);
        if (low == UnknownValue || high == UnknownValue)
            return false;
        // The bank's context is put together from two words: the low ten bits come from the first,
        // and bits 11 and up of the second move down to start at bit 10. With low 0x1234 and high
        // 0x1800 this gives 0x234 | 0xC00 = 0xE34.
        context = (low & 0x3FF) | ((high >> 11) << 10);
    } else {
        context = ReadFrameWord(MonitorFrame::ContextWord);
        if (context == UnknownValue)
            return false;
    }
    frameBase_ = FrameBaseOf(familyId_, context);
    registers_[CoreRegister::SP] = StackPointerOf({familyId_, bank_, frameBase_});
    registers_[CoreRegister::Flags] = FlagsOfContext(familyId_, context);
    return true;
}

// Packs the cached flags together with frameBase_, so both must be loaded before the call; callers
// make sure of that by reading SP or the flags first.
bool TargetAccess::WriteContext() {
    const uint32_t context = ContextOf(familyId_, registers_[CoreRegister::Flags], frameBase_);
    return WriteFrameWord(bank_ ? MonitorFrame::BankContextWord : MonitorFrame::ContextWord, context);
}

// Refreshes one cache entry from the halted target and tells whether it holds a value afterwards.
// The context must come first, because the register's location depends on frameBase_.
bool TargetAccess::ReadCoreRegister(int index) {
    if (!Halted() || index < 0 || index >= CoreRegister::Count)
        return false;
    if (registers_[CoreRegister::SP] == UnknownValue && !ReadContext())
        return false;
    const RegisterLocation location = LocateCoreRegister({familyId_, bank_, frameBase_}, index);
    uint32_t& cached = registers_[static_cast<size_t>(index)];
    switch (location.source) {
    case RegisterSource::Word: {
        const uint32_t value = ReadFrameWord(location.address);
        // The unknown marker is tested before masking, since the mask would turn it into an
        // ordinary 16-bit value.
        cached = value == UnknownValue ? UnknownValue : value & Word16;
        break;
    }
    case RegisterSource::WordPair: {
        const uint32_t high = ReadFrameWord(location.highAddress);
        const uint32_t low = ReadFrameWord(location.address);
        // Both halves must be known. High 0x0001 and low 0x8000 give 0x00018000.
        cached = high == UnknownValue || low == UnknownValue ? UnknownValue : ((high & Word16) << 16) | (low & Word16);
        break;
    }
    case RegisterSource::SavedIp: {
        const uint32_t value = ReadFrameWord(location.address);
        if (value == UnknownValue) {
            cached = UnknownValue;
            break;
        }
        cached = value & (familyId_ == monitor::FamilyQorCxxx || bank_ ? QorcIpMask : Word16);
        // Where the location asks for it, a saved 0x1235 is shown as 0x1234.
        if (location.adjustIp)
            --cached;
        break;
    }
    // SP and the flags were already filled by ReadContext, so there is nothing more to fetch; a
    // register the chip lacks stays unknown and gives false.
    case RegisterSource::StackPointer:
    case RegisterSource::ContextFlags:
    case RegisterSource::NotOnChip:
        break;
    }
    return cached != UnknownValue;
}

uint32_t TargetAccess::GetCoreRegister(int index) {
    if (index < 0 || index >= CoreRegister::Count)
        return UnknownValue;
    // The result of the read needs no check: after a failure the entry still holds UnknownValue,
    // which is what the caller then gets.
    if (registers_[static_cast<size_t>(index)] == UnknownValue)
        ReadCoreRegister(index);
    return registers_[static_cast<size_t>(index)];
}

// False means that nothing was changed as well as that a write failed: a value equal to the cached
// one is not sent again.
bool TargetAccess::WriteCoreRegister(int index, uint32_t value) {
    if (index < 0 || index >= CoreRegister::Count || registers_[static_cast<size_t>(index)] == value)
        return false;
    if (registers_[CoreRegister::SP] == UnknownValue && !ReadCoreRegister(CoreRegister::SP))
        return false;
    const RegisterLocation location = LocateCoreRegister({familyId_, bank_, frameBase_}, index);
    uint32_t& cached = registers_[static_cast<size_t>(index)];
    // The cache is set before the write because WriteContext builds its word from the cached
    // flags, not from an argument.
    cached = value;
    bool written = true;
    switch (location.source) {
    case RegisterSource::Word:
        written = WriteFrameWord(location.address, value & Word16);
        break;
    case RegisterSource::WordPair:
        // The high word is sent only after the low one went through; if either fails, the whole
        // register becomes unknown below.
        written = WriteFrameWord(location.address, value & Word16) && WriteFrameWord(location.highAddress, value >> 16);
        break;
    // The saved return address is written as given: reading it back gives one less.
    case RegisterSource::SavedIp:
        written = WriteFrameWord(location.address, value);
        break;
    case RegisterSource::ContextFlags:
        written = WriteContext();
        break;
    case RegisterSource::StackPointer:
    case RegisterSource::NotOnChip:
        break;
    }
    // What the target holds is no longer known after a failed write.
    if (!written) {
        cached = UnknownValue;
        // The flags come with the context word, which is read again only with SP.
        if (index == CoreRegister::Flags)
            registers_[CoreRegister::SP] = UnknownValue;
    }
    return written;
}

// Changes one of flag bits 0 to 13 by rewriting the whole context word. With flags 0x0005,
// switching bit 1 on gives 0x0007. A bit that already has the wanted state gives false without a
// write.
bool TargetAccess::SetFlagBit(int bit, bool on) {
    if (bit < 0 || bit > 13 || !ReadCoreRegister(CoreRegister::Flags))
        return false;
    uint32_t& flags = registers_[CoreRegister::Flags];
    const uint32_t changed = on ? flags | (1u << bit) : flags & ~(1u << bit);
    if (changed == flags)
        return false;
    flags = changed;
    if (!WriteContext()) {
        // Forgetting the flags alone would not be enough: they are refilled only by ReadContext,
        // which runs only while SP is unknown.
        flags = UnknownValue;
        registers_[CoreRegister::SP] = UnknownValue;
        return false;
    }
    return true;
}

} // namespace qor

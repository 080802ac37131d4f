// The store's programs, breakpoint toggling, and arming and restoring breakpoints in the cores.
#include "debug/wyx/WyxBreakpointStore.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxBreakpointMarkers.h"
#include "platform/DocumentsIf.h"

#include <utility>

namespace qor::wyx {
namespace {

// Keeps Wyx programs with their breakpoints and carries breakpoint words to and from the core
// slots that run them. Programs are looked up by name, source file or signature, and toggling a
// breakpoint goes through the program found. Arming and restoring walk the slots, pick those whose
// program is the breakpoint's, and read the core word before they write, so both need a session
// and a saved word that could be read. Slots refer to programs that the list owns, so they must be
// detached before the programs are freed.
template <size_t... I>
std::array<WyxCoreSlot, sizeof...(I)> NumberedSlots(std::index_sequence<I...>) {
    // Slot 0 gets core 63 and slot 15 core 48; the position in the array fixes the number.
    return {WyxCoreSlot(static_cast<uint8_t>(WyxBreakpointStore::FirstCore - I))...};
}

// For core 63 this is 0x3F | 0x800 = 0x83F. SetWyxBreak is given the bare core number instead.
uint16_t MemoryOf(const WyxCoreSlot& slot) {
    return static_cast<uint16_t>(slot.Core() | WyxBreakpointStore::CoreMemory);
}

} // namespace

WyxBreakpointStore::WyxBreakpointStore() : slots_(NumberedSlots(std::make_index_sequence<SlotCount>())) {}

WyxBreakpointStore::~WyxBreakpointStore() {
    Clear();
}

void WyxBreakpointStore::Clear() {
    // Slots let go first: their program pointers would dangle once programs_ is cleared.
    for (WyxCoreSlot& slot : slots_)
        slot.AttachProgram(nullptr, session_);
    for (const std::unique_ptr<WyxProgram>& program : programs_)
        program->DeleteAllBreakpoints();
    programs_.clear();
}

void WyxBreakpointStore::RemoveAllBreakpoints() {
    for (const std::unique_ptr<WyxProgram>& program : programs_)
        program->DeleteAllBreakpoints();
}

bool WyxBreakpointStore::SetProgram(std::string_view name, std::string_view sourceFile, uint32_t start, int32_t length,
                                    int bank, uint32_t signature) {
    // A known program is updated in place, so its breakpoints stay and pointers to it remain
    // valid. A new one is constructed with the count of programs before it, 0 for the first.
    WyxProgram* program = FindProgram(name);
    const bool added = program == nullptr;
    if (added)
        program =
            programs_.emplace_back(std::make_unique<WyxProgram>(*this, name, static_cast<int>(programs_.size()))).get();
    program->sourceFile = sourceFile;
    program->start = start;
    program->length = length;
    program->bank = bank;
    program->signature = signature;
    return added;
}

WyxProgram* WyxBreakpointStore::FindProgram(std::string_view name) {
    for (const std::unique_ptr<WyxProgram>& program : programs_) {
        if (StrEqualNoCase(program->Name(), name))
            return program.get();
    }
    return nullptr;
}

WyxProgram* WyxBreakpointStore::FindProgramByFile(std::string_view file) {
    // Without this an empty name would match a program that has no source file.
    if (file.empty())
        return nullptr;
    for (const std::unique_ptr<WyxProgram>& program : programs_) {
        if (program->sourceFile == file || IsSameFile(program->sourceFile, file))
            return program.get();
    }
    return nullptr;
}

WyxProgram* WyxBreakpointStore::FindProgramByNumber(uint32_t signature) {
    for (const std::unique_ptr<WyxProgram>& program : programs_) {
        // A negative bank marks a program without a signature, whose number must not match.
        if (program->bank >= 0 && program->signature == signature)
            return program.get();
    }
    return nullptr;
}

bool WyxBreakpointStore::ToggleBreakpoint(std::string_view programName, const StringList& files, int32_t address,
                                          int32_t sourceLine, int32_t listingLine) {
    WyxProgram* program = FindProgram(programName);
    if (program == nullptr)
        return false;
    if (WyxBreakpoint* breakpoint = program->FindBreakpoint(address))
        program->RemoveBreakpoint(breakpoint);
    else
        program->AddBreakpoint(files, sourceLine, listingLine, address);
    return true;
}

WyxBreakpoint* WyxBreakpointStore::FindCoreBreakpoint(int slot, int32_t address) {
    // Slot indexes the array unchecked, so the range is tested first.
    if (slot < 0 || slot >= SlotCount)
        return nullptr;
    WyxProgram* program = Slot(slot).Program();
    return program == nullptr ? nullptr : program->FindBreakpoint(address);
}

WyxCoreSlot* WyxBreakpointStore::FirstSlotRunning(const WyxProgram& program) {
    for (WyxCoreSlot& slot : slots_) {
        if (slot.Program() == &program)
            return &slot;
    }
    return nullptr;
}

void WyxBreakpointStore::ArmNewBreakpoint(const WyxBreakpoint& breakpoint) {
    // A saved word that could not be read is never compared: a failed read now would match it.
    if (session_ == nullptr || breakpoint.savedWord == UnknownValue)
        return;
    const uint16_t address = static_cast<uint16_t>(breakpoint.address);
    for (const WyxCoreSlot& slot : slots_) {
        // Programs are compared by identity; breakpoint.program must be set, since null would
        // match slots that run nothing.
        if (slot.Program() != breakpoint.program)
            continue;
        if (session_->ReadWyx(address, MemoryOf(slot)) == breakpoint.savedWord)
            session_->SetWyxBreak(address, slot.Core());
    }
}

void WyxBreakpointStore::RestoreBreakpointWord(const WyxBreakpoint& breakpoint) {
    // A saved word that could not be read is not written back, since UnknownValue would land in
    // core memory as if it belonged to the program.
    if (session_ == nullptr || breakpoint.savedWord == UnknownValue)
        return;
    const uint16_t address = static_cast<uint16_t>(breakpoint.address);
    for (const WyxCoreSlot& slot : slots_) {
        if (slot.Program() != breakpoint.program)
            continue;
        if (session_->ReadWyx(address, MemoryOf(slot)) == TargetAccess::WyxBreakWord)
            session_->WriteWyx(address, MemoryOf(slot), breakpoint.savedWord);
    }
}

void WyxBreakpointStore::ShowMarkers(const WyxBreakpoint& breakpoint, bool add) const {
    if (documents_ != nullptr)
        EnumDocDoWyxBreakpoint(add, breakpoint).Walk(*documents_);
}

} // namespace qor::wyx

// The debug bar's store of Wyx programs and breakpoints: sixteen core slots (cores 63 down to 48)
// and the programs in the order they were registered, each with its breakpoints. It owns
// programs, breakpoints and their file lists.
//
// The store reaches the target only while a debug session lends it the target access
// (SetSession); breakpoints are armed by saving the core word at their address (ReadWyx on the
// core's memory, core | 0x800) and planting the break (SetWyxBreak), and restored by writing the
// saved word back (WriteWyx), but only where the core word is still the break word, so a program
// loaded over it since is never overwritten. The editor markers of the breakpoints (marker 15)
// follow them through the open documents when the store has them.
#pragma once
#include "debug/wyx/WyxCoreSlot.h"
#include "debug/wyx/WyxProgram.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string_view>

namespace qor {
class DocumentsIf;
class TargetAccess;
} // namespace qor

namespace qor::wyx {

class WyxBreakpointStore {
public:
    static constexpr int SlotCount = 16;
    static constexpr uint8_t FirstCore = 63;
    // The core's memory in the link's Wyx word operand.
    static constexpr uint16_t CoreMemory = 0x800;

    WyxBreakpointStore();
    ~WyxBreakpointStore();
    WyxBreakpointStore(const WyxBreakpointStore&) = delete;
    WyxBreakpointStore& operator=(const WyxBreakpointStore&) = delete;

    // The target of the running debug session; null outside one, and then nothing is read or
    // written.
    void SetSession(TargetAccess* target) { session_ = target; }
    TargetAccess* Session() const { return session_; }
    // The open documents that carry the breakpoint markers; null: no markers. They must outlive
    // the store or be taken away first: clearing the store takes its markers away.
    void SetDocuments(DocumentsIf* documents) { documents_ = documents; }
    DocumentsIf* Documents() const { return documents_; }

    // Detaches every slot, then frees every program with its breakpoints and their markers.
    void Clear();
    // Frees every breakpoint of every program with its markers; the programs stay, target memory
    // is not touched.
    void RemoveAllBreakpoints();

    // A program of that name (letter case ignored) takes the new values (false); otherwise a new
    // program is appended (true).
    bool SetProgram(std::string_view name, std::string_view sourceFile, uint32_t start, int32_t length, int bank,
                    uint32_t signature);
    WyxProgram* FindProgram(std::string_view name);
    // The program whose source file is that file.
    WyxProgram* FindProgramByFile(std::string_view file);
    // The first program with a signature (bank not negative) of that value.
    WyxProgram* FindProgramByNumber(uint32_t signature);
    const std::list<std::unique_ptr<WyxProgram>>& Programs() const { return programs_; }

    // False when no program has that name; otherwise removes the program's breakpoint at the
    // address or adds one there.
    bool ToggleBreakpoint(std::string_view programName, const StringList& files, int32_t address, int32_t sourceLine,
                          int32_t listingLine);
    // The breakpoint at the address of the slot's program; none for a slot above 15 or without a
    // program.
    WyxBreakpoint* FindCoreBreakpoint(int slot, int32_t address);

    WyxCoreSlot& Slot(int index) { return slots_[static_cast<size_t>(index)]; }
    const WyxCoreSlot& Slot(int index) const { return slots_[static_cast<size_t>(index)]; }
    template <typename Operation>
    void ForEachCore(Operation operation) {
        for (WyxCoreSlot& slot : slots_)
            operation(slot);
    }

    // During a session, in every core that runs the program: plants the break where the core
    // word still equals the saved word.
    void ArmNewBreakpoint(const WyxBreakpoint& breakpoint);
    // During a session, in every core that runs the program: writes the saved word back where the
    // core word is the break word.
    void RestoreBreakpointWord(const WyxBreakpoint& breakpoint);
    // The first slot (lowest index) that runs the program; null when none does.
    WyxCoreSlot* FirstSlotRunning(const WyxProgram& program);

    // Marker 15 of the breakpoint added to (or deleted from) its file and every listing.
    void ShowMarkers(const WyxBreakpoint& breakpoint, bool add) const;

private:
    std::array<WyxCoreSlot, SlotCount> slots_;
    std::list<std::unique_ptr<WyxProgram>> programs_;
    TargetAccess* session_ = nullptr;
    DocumentsIf* documents_ = nullptr;
};

} // namespace qor::wyx

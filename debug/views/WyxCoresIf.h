// What loading a Wyx program into a core and showing a core's position ask of the debug bar's Wyx
// cores and the store of Wyx programs behind them. The debugger views implement it; tests use a
// fake that records the calls.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

// A Wyx program as it lies inside the Kyv image in target memory.
struct WyxProgramImage {
    std::string name;
    uint32_t start = 0; // Kyv word address
    int32_t length = 0; // in Kyv words
};

// Where the program on a core slot stands.
struct WyxSlotPosition {
    std::string program;    // empty when the slot has no program
    std::string sourceFile; // the program's source file
    int32_t listingLine = -1;
    int32_t sourceLine = -1;
};

class WyxCoresIf {
public:
    virtual ~WyxCoresIf() = default;
    // A known Wyx program has this source file (letter case ignored).
    virtual bool IsWyxProgramSource(const std::string& file) const = 0;
    // The selected program's image in target memory begins with the compressed-image tag.
    virtual bool IsWyxImageDeflated() = 0;
    // The program named by the bar's program selector; false when none is.
    virtual bool FindSelectedWyxProgram(WyxProgramImage& program) const = 0;
    // The program of the selected core slot and its position; false when no slot is selected.
    virtual bool SelectedSlotPosition(WyxSlotPosition& position) const = 0;
    // After the program's words were written into the core of the slot: attaches the program to
    // the slot, brings the core to its first halt, and redraws the bar.
    virtual void AttachLoadedProgram(int slot, const std::string& program) = 0;
    // Refills the main frame's core selector.
    virtual void FillWyxCoreCombo() = 0;
};

} // namespace qor

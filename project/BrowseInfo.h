// The browse-information file (".dap") of a stand-alone assembler program: what the IDE keeps
// between sessions so that the debugger can work on the program without assembling it again:
// the target profile, the open editor windows, the build output, breakpoints, watch
// expressions, the program layout and, above all, every module of the program symbol directory
// with its symbols and line maps. This is the record and its text form only; BrowseInfoSession
// fills it from the IDE and applies it back.
//
// The text is bracketed section names, each followed by its lines; numbers are decimal and
// lists are ';'-separated. Reading stops at the first line that is no known section where a
// section should begin, so a file cut short keeps what came before; only "[END]" marks a file
// as complete.
#pragma once
#include "asm/object/ProgramSymbolDirectory.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct BrowseWindow {
    std::string file;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    int32_t firstVisibleLine = 0;
};

struct BrowseBreakpoint {
    int32_t address = 0;
    int32_t listingLine = 0;
};

struct BrowseWatch {
    // As written: 1 is the second watch list, every other number the first.
    int32_t list = 0;
    std::string expression;
};

struct BrowseModule {
    std::string source; // relative to the project folder
    int32_t firstLineIndex = 0;
    int32_t value = 0;
    bool wyx = false;
    std::string wyxProgram; // empty for a Kyv module
    int32_t wyxImageAddress = 0;
    int32_t wyxImageSize = 0;
    bool caseSensitive = false;
    std::vector<ProgramSymbol> symbols;
    // Listed lines: source line and code address; code lines without a listing line: code
    // address and source line. Lists of unequal length pair up to the shorter one.
    std::vector<int32_t> sourceLines, addresses;
    std::vector<int32_t> unlistedAddresses, unlistedLines;
};

inline constexpr size_t BrowseLayoutFigures = 11;

struct BrowseInfo {
    std::string target;                // the canonical target profile text
    std::vector<BrowseWindow> windows; // the topmost window first
    std::vector<std::string> buildOutput;
    std::vector<BrowseBreakpoint> breakpoints;
    std::vector<BrowseWatch> watches;
    std::string xdataSymbol; // empty: none
    // The program layout of the last stand-alone assembly, carried in its order.
    std::array<int32_t, BrowseLayoutFigures> layout{};
    std::vector<BrowseModule> modules;
    // The file ended with "[END]".
    bool complete = false;
};

// Reads the lines of a browse-information file. A number missing from a line reads as
// UnknownValue; in a number list it ends the list.
BrowseInfo ParseBrowseInfo(const std::vector<std::string_view>& lines);
// The file's text, every line ending with CR LF, "[END]" last.
std::string FormatBrowseInfo(const BrowseInfo& info);

} // namespace qor

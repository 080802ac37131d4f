// A Wyx program the debugger knows and its breakpoints. Breakpoints are kept in ascending
// address order, one per address; each remembers the core word its break replaced, read from a
// core when it was armed. While a debug session runs, adding and removing a breakpoint arms it in
// and restores it from every core that runs the program (through the store); outside a session
// breakpoints are only recorded and are armed when the program is attached to a core.
#pragma once
#include "debug/wyx/StringList.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace qor::wyx {

class WyxBreakpointStore;
class WyxProgram;

struct WyxBreakpoint {
    WyxProgram* program = nullptr;
    // Never empty: a breakpoint given none lies in the program's source file.
    StringList files;
    // Set by the revalidation at debug start for the breakpoints it still finds.
    bool keep = false;
    // Wyx code address (16 bits): the sort key and the key of the editor markers.
    int32_t address = 0;
    int32_t listingLine = 0;
    int32_t sourceLine = 0;
    // The 24-bit program word the break replaced; UnknownValue when it could not be read, and
    // then the breakpoint is not armed.
    uint32_t savedWord = 0;
};

class WyxProgram {
public:
    // The store registers programs (WyxBreakpointStore::SetProgram); `index` is the number of
    // programs registered before it.
    WyxProgram(WyxBreakpointStore& store, std::string_view name, int index);
    WyxProgram(const WyxProgram&) = delete;
    WyxProgram& operator=(const WyxProgram&) = delete;

    const std::string& Name() const { return name_; }
    int Index() const { return index_; }

    // The breakpoint at the address, which is returned unchanged when there is one; otherwise a
    // new one in address order (an empty file list takes the program's source file), its saved
    // word read from the first core slot that runs the program and armed in every such core
    // during a session, and its markers added.
    WyxBreakpoint* AddBreakpoint(const StringList& files, int32_t sourceLine, int32_t listingLine, int32_t address);
    // False when the breakpoint is not this program's; otherwise restores the saved word in the
    // cores, removes the markers and frees it.
    bool RemoveBreakpoint(const WyxBreakpoint* breakpoint);
    WyxBreakpoint* FindBreakpoint(int32_t address);
    const WyxBreakpoint* FindBreakpoint(int32_t address) const;
    // Frees every breakpoint and its markers; target memory is left alone.
    void DeleteAllBreakpoints();
    void ClearKeepMarks();
    // Frees the breakpoints whose keep mark is clear, with their markers; the count.
    int DeleteUnkeptBreakpoints();
    const std::list<WyxBreakpoint>& Breakpoints() const { return breakpoints_; }
    std::list<WyxBreakpoint>& Breakpoints() { return breakpoints_; }

    // May be empty when the program has no source of its own.
    std::string sourceFile;
    // -1 without a signature, else the bank of the signature.
    int bank = -1;
    // The value of the program's "$SIGNATURE" symbol (16 or 24 bits); 0 without one.
    uint32_t signature = 0;
    // Where the program's image lies in the Kyv image, in Kyv words.
    uint32_t start = 0;
    int32_t length = 0;

private:
    WyxBreakpointStore& store_;
    std::string name_;
    int index_;
    std::list<WyxBreakpoint> breakpoints_;
};

} // namespace qor::wyx

// The program symbol directory: per module the code base, the source-line to address map and
// the symbols, which the passes write and the debugger and views read. The build empties it
// before each assembly and the frame empties it before a repeated run.
#pragma once

namespace qor {

class ProgramSymbolDirectory {
public:
    // Forgets every module. The directory holds no modules until pass 2 registers them.
    void Clear() { ++generation_; }
    // Counts the clears, so that a caller can tell whether the directory was emptied.
    unsigned Generation() const { return generation_; }

private:
    unsigned generation_ = 0;
};

} // namespace qor

// The Wyx programs a Kyv run includes: one nested CAsm24 per $INCWYX/$INCWYXDEFLATE statement,
// in statement order, with the name the Kyv source reaches its symbols under (NAME:symbol).
// Each stage of the run (preprocessing, pass 1, pass 2) meets the statements in the same
// order and uses the program at its running index, so every stage moves the index on by one
// per statement, also for a statement it refuses; otherwise the later statements would be
// handed the programs of their neighbours.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CAsm24;

struct WyxProgramEntry {
    std::unique_ptr<CAsm24> program;
    std::string name;
    // Cleared when pass 1 refused the statement: pass 2 then places nothing for it either.
    bool placed = true;
};

class WyxInclusionTable {
public:
    static constexpr size_t MaxPrograms = 64;

    WyxInclusionTable();
    ~WyxInclusionTable();
    WyxInclusionTable(const WyxInclusionTable&) = delete;
    WyxInclusionTable& operator=(const WyxInclusionTable&) = delete;

    // Deletes every program (start of a run, jump-fix repetition, end of the build).
    void Clear();
    bool Full() const { return entries_.size() >= MaxPrograms; }
    WyxProgramEntry& Add(std::unique_ptr<CAsm24> program);

    // The entry of the statement the stage is at, or null when the preprocessing made none for
    // it (the table was full).
    WyxProgramEntry* AtRunning();
    // Moves the stage on to the next statement; the programs met so far become known.
    void Advance();
    // A new stage begins at the first statement; known stays as the last stage left it.
    void RestartStage() { running_ = 0; }
    // Before pass 2: the programs pass 1 met are the ones NAME:symbol may name.
    void KnowAllMet() { known_ = running_; }

    // The program a NAME:symbol reference names among the known ones (name upper-cased).
    CAsm24* FindKnown(std::string_view name) const;

private:
    std::vector<WyxProgramEntry> entries_;
    size_t running_ = 0;
    size_t known_ = 0;
};

} // namespace qor

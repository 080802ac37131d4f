// The jumps of one function by the label they name, for the register following's join test: a
// walk that calls it at every line would otherwise look at every jump of the function each time.
// The index is held only while a JumpLandingScope is open; the steps that open one change lines
// but never make a line jump somewhere new nor move a label, and every entry is checked against
// its line again when used, so jumps that were emptied or changed since do not count. A step that
// inserts or removes lines changes the line count, and the index is then built again on its next
// use: the lines behind the change have moved.
#pragma once
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

struct Function;
struct Line;

struct JumpLandings {
    // Indexes the function's jumps as they stand; nothing is fresh after it.
    void Build(const Function& of);
    // Takes the function's lines as they stand with nothing fresh and no jump indexed yet.
    void Reset(const Function& of);
    // Indexes the jumps of the function taken (the marks stay as they are).
    void IndexJumps();
    // The line at `at` was inserted: the jumps behind it move down one, and the line is indexed
    // if it jumps.
    void LineInserted(int at, const Line& line);

    const Function* function = nullptr;
    size_t lineCount = 0;
    // The three jump lists below hold the function's jumps; until then they are empty.
    bool indexed = false;
    // Jump lines by the name they jump to, in line order.
    std::unordered_map<std::string, std::vector<int>> byTarget;
    // Jumps to "$" targets, in line order.
    std::vector<int> dollarJumps;
    // The RJMP lines (switch jumps and returns through a register).
    std::vector<int> registerJumps;
    // The labels' lines and the region records were brought up to date in the scope and no label
    // has changed since: bringing them up to date again would change nothing.
    bool labelsFresh = false;
    // The load analysis ran in the scope (without its check) and no line has changed since: the
    // regions' entry tables and needed registers are what running it again would give.
    bool loadsFresh = false;
    // With the branch scope the load analysis takes the lines in order; where each region starts
    // it records what the walk has seen so far. A later analysis in the scope starts again at the
    // last such point before the first changed line and stops where it comes back to the same
    // state behind the last one. A change of labels or a change without its line drops them.
    struct LoadWalkPoint {
        int line = 0;
        int region = 0;
        std::array<bool, 8> needed{};
        std::array<bool, 8> written{};
        bool stop = false;
        bool operator==(const LoadWalkPoint&) const = default;
    };
    std::vector<LoadWalkPoint> loadWalkPoints;
    bool loadWalkPointsValid = false;
    int changedFirst = -1;
    int changedLast = -1;
    void LineChanged(int line) {
        changedFirst = changedFirst < 0 ? line : std::min(changedFirst, line);
        changedLast = std::max(changedLast, line);
    }
};

} // namespace qor

// The jump index of the current function while a JumpLandingScope is open, and the marks of what
// the scope keeps up to date with it (the labels' lines, the load analysis). The services that
// change lines tell it what they changed; the ones that read the labels or the loads ask it
// whether their last answer still holds.
#pragma once
#include "optimiser/JumpLandings.h"
#include "optimiser/OptimModel.h"

#include <optional>

namespace qor {

class JumpLandingCache {
public:
    // function: the optimiser's pointer to the current function, followed as it changes.
    explicit JumpLandingCache(Function* const& function) : function_(function) {}
    JumpLandingCache(const JumpLandingCache&) = delete;
    JumpLandingCache& operator=(const JumpLandingCache&) = delete;

    // Opens the index of the current function, its jumps indexed when first asked for; false when
    // an index is open already (an outer scope's) or there is no current function.
    bool Open();
    // The index stays allocated for the next scope to build again in.
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }
    // The index of the current function (built again when lines were inserted or removed since),
    // else null. Asked at nearly every line the register following walks, so it is inline.
    JumpLandings* Current() {
        JumpLandings* landings = CurrentMarks();
        if (landings && !landings->indexed)
            landings->IndexJumps();
        return landings;
    }
    // Current for the freshness marks and the load walk's points alone: the jumps are indexed only
    // when a scope first asks for them, since many scopes never do.
    JumpLandings* CurrentMarks() {
        if (!open_ || landings_->function != function_)
            return nullptr;
        // Lines inserted or removed since moved the lines behind them: nothing noted holds.
        if (landings_->lineCount != function_->lines.size())
            landings_->Reset(*function_);
        return &*landings_;
    }
    // The index when it was up to date before the line at `at` was inserted, moved with the lines
    // behind it; else null.
    JumpLandings* NoteInsertedLine(int at);
    // A label was added, removed or moved: the labels' lines must be looked at again.
    void ForgetLabelLines();
    // A line changed (the line's index, or -1 when not known): the next load analysis must walk
    // the function, from the line on where it can.
    void ForgetLoadAnalysis(int line = -1);

private:
    Function* const& function_;
    std::optional<JumpLandings> landings_;
    bool open_ = false;
};

// While it lives, the register following finds the jumps into a line through an index of the
// current function's jumps instead of looking at every line, and the labels' lines are worked
// out once. Open it only around work that makes no line jump to a new place without inserting or
// removing a line, and gives no line a label; an outer scope's index is used as it is.
class JumpLandingScope {
public:
    explicit JumpLandingScope(JumpLandingCache& cache);
    ~JumpLandingScope();
    JumpLandingScope(const JumpLandingScope&) = delete;
    JumpLandingScope& operator=(const JumpLandingScope&) = delete;

private:
    JumpLandingCache& cache_;
    bool owner_ = false;
};

} // namespace qor

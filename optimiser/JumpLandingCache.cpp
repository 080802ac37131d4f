// The open scope's jump index of the current function and its freshness marks.
#include "optimiser/JumpLandingCache.h"

#include "optimiser/OptimModel.h"

namespace qor {

bool JumpLandingCache::Open() {
    if (CurrentMarks() || !function_)
        return false;
    // The last scope's index is built again in place: IndexJumps reuses its map's entries.
    if (!landings_)
        landings_.emplace();
    landings_->loadWalkPoints.clear();
    landings_->changedFirst = -1;
    landings_->changedLast = -1;
    landings_->Reset(*function_);
    open_ = true;
    return true;
}

JumpLandings* JumpLandingCache::NoteInsertedLine(int at) {
    const std::vector<Line>& lines = function_->lines;
    if (!open_ || landings_->function != function_ || landings_->lineCount + 1 != lines.size())
        return nullptr;
    landings_->LineInserted(at, lines[static_cast<size_t>(at)]);
    return &*landings_;
}

void JumpLandingCache::ForgetLabelLines() {
    if (open_) {
        landings_->labelsFresh = false;
        landings_->loadWalkPointsValid = false;
    }
}

void JumpLandingCache::ForgetLoadAnalysis(int line) {
    if (!open_)
        return;
    landings_->loadsFresh = false;
    if (line < 0)
        landings_->loadWalkPointsValid = false;
    else
        landings_->LineChanged(line);
}

JumpLandingScope::JumpLandingScope(JumpLandingCache& cache) : cache_(cache), owner_(cache.Open()) {}

JumpLandingScope::~JumpLandingScope() {
    if (owner_)
        cache_.Close();
}

} // namespace qor

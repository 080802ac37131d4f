// Macro table with pooled invocation records.
#include "asm/macro/MacroTable.h"

#include <algorithm>

namespace qor {

// Keeps macro definitions with an index by name, and turns nested invocations into a list of
// output line runs sorted by line. BeginInvocation pushes a pooled record onto a stack linked
// through previous; EndInvocation pops it and gives it the lines still unclaimed, so inner
// invocations must end before outer ones. InvocationAt searches those runs for a line. Reset hands
// every record back for reuse, so pointers to invocations and references to definitions must not
// be kept across it.
MacroDefinition& MacroTable::AddDefinition(std::string_view name, std::string_view definingFile,
                                           int32_t definitionLine) {
    if (definitions_.size() == definitions_.capacity())
        definitions_.reserve(definitions_.empty() ? FirstDefinitionCapacity : definitions_.capacity() * 2);
    // Each definition sits in its own heap object, so the returned reference and the name the
    // index views stay valid when the vector of pointers grows.
    auto definition = std::make_unique<MacroDefinition>();
    definition->name.assign(name);
    definition->definingFile.assign(definingFile);
    definition->definitionLine = definitionLine;
    definitions_.push_back(std::move(definition));
    // The first definition of a name keeps it.
    index_.emplace(definitions_.back()->name, static_cast<int32_t>(definitions_.size() - 1));
    if (!name.empty())
        firstChars_[static_cast<unsigned char>(name[0])] = true;
    return *definitions_.back();
}

int32_t MacroTable::Find(std::string_view name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
}

void MacroTable::BeginInvocation(int32_t macroIndex, int32_t originLine, int32_t firstOutputLine,
                                 std::string_view arguments) {
    MacroInvocation* record;
    // Records return to the free list only in Reset, so a reused one carries old values and each
    // field is set below.
    if (!free_.empty()) {
        record = free_.back();
        free_.pop_back();
    } else {
        pool_.push_back(std::make_unique<MacroInvocation>());
        record = pool_.back().get();
    }
    record->previous = current_;
    record->arguments.assign(arguments);
    record->macroIndex = macroIndex;
    record->originLine = originLine;
    record->firstOutputLine = firstOutputLine;
    record->lastOutputLine = firstOutputLine;
    current_ = record;
}

void MacroTable::EndInvocation(int32_t lastOutputLine) {
    if (!current_)
        return;
    current_->lastOutputLine = lastOutputLine;
    const int32_t first = current_->firstOutputLine < 0 ? 0 : current_->firstOutputLine;
    // An expansion that produced no lines, such as first 10 and last 9, leaves no run.
    if (first <= lastOutputLine) {
        // The lines no inner invocation claimed: the gaps between the runs inside the range,
        // which are the last runs, as the inner expansions ended just before.
        const auto firstInside = std::lower_bound(lineRuns_.begin(), lineRuns_.end(), first,
                                                  [](const LineRun& run, int32_t line) { return run.last < line; });
        if (firstInside == lineRuns_.end()) {
            lineRuns_.push_back({first, lastOutputLine, current_});
            current_ = current_->previous;
            return;
        }
        // With range 10 to 20 and inner runs 12-14 and 17-17, next goes 10, 15, 18 and the merged
        // runs are 10-11, 12-14, 15-16, 17-17 and 18-20.
        std::vector<LineRun> merged;
        int32_t next = first;
        auto run = firstInside;
        for (; run != lineRuns_.end() && run->first <= lastOutputLine; ++run) {
            if (next < run->first)
                merged.push_back({next, run->first - 1, current_});
            merged.push_back(*run);
            next = run->last + 1;
        }
        if (next <= lastOutputLine)
            merged.push_back({next, lastOutputLine, current_});
        const auto at = lineRuns_.erase(firstInside, run);
        lineRuns_.insert(at, merged.begin(), merged.end());
    }
    // The record is not freed here, as the runs may still point to it.
    current_ = current_->previous;
}

const MacroInvocation* MacroTable::InvocationAt(int32_t outputLine) const {
    const auto startsBy = [this, outputLine](size_t at) {
        return at < lineRuns_.size() && lineRuns_[at].first <= outputLine;
    };
    // The first run from the given one on that starts after the line.
    const auto firstAfter = [this, outputLine](size_t from) {
        const auto after =
            std::upper_bound(lineRuns_.begin() + static_cast<std::ptrdiff_t>(from), lineRuns_.end(), outputLine,
                             [](int32_t line, const LineRun& run) { return line < run.first; });
        return static_cast<size_t>(after - lineRuns_.begin());
    };
    // The last run that starts by the line. Diagnostics ask about lines in order, so it is
    // mostly the run found before or the one after it.
    size_t at = lastFound_;
    // lastFound_ is only a starting hint: an index past the end or a run after the line falls to
    // the full search.
    if (startsBy(at)) {
        if (startsBy(at + 1))
            ++at;
        if (startsBy(at + 1))
            at = firstAfter(at + 1) - 1;
    } else {
        const size_t after = firstAfter(0);
        if (after == 0)
            return nullptr;
        at = after - 1;
    }
    lastFound_ = at;
    // The line may lie in a gap after the run, which no invocation produced.
    return outputLine <= lineRuns_[at].last ? lineRuns_[at].invocation : nullptr;
}

void MacroTable::Reset() {
    definitions_.clear();
    index_.clear();
    firstChars_.fill(false);
    lineRuns_.clear();
    lastFound_ = 0;
    // Emptied first, so records already free are not listed twice.
    free_.clear();
    for (auto& record : pool_)
        free_.push_back(record.get());
    current_ = nullptr;
    generatedBytes_ = 0;
    generatedBoundMet_ = false;
}

} // namespace qor

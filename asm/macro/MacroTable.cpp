// Macro table with pooled invocation records.
#include "asm/macro/MacroTable.h"

namespace qor {

MacroDefinition& MacroTable::AddDefinition(std::string_view name, std::string_view definingFile,
                                           int32_t definitionLine) {
    if (definitions_.size() == definitions_.capacity())
        definitions_.reserve(definitions_.empty() ? FirstDefinitionCapacity : definitions_.capacity() * 2);
    auto definition = std::make_unique<MacroDefinition>();
    definition->name.assign(name);
    definition->definingFile.assign(definingFile);
    definition->definitionLine = definitionLine;
    definitions_.push_back(std::move(definition));
    // The first definition of a name keeps it.
    index_.emplace(definitions_.back()->name, static_cast<int32_t>(definitions_.size() - 1));
    if (!name.empty())
        firstChars_.set(static_cast<unsigned char>(name[0]));
    return *definitions_.back();
}

int32_t MacroTable::IndexOf(std::string_view name) const {
    if (!name.empty() && !firstChars_.test(static_cast<unsigned char>(name[0])))
        return -1;
    const auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
}

void MacroTable::BeginInvocation(int32_t macroIndex, int32_t originLine, int32_t firstOutputLine,
                                 std::string_view arguments) {
    MacroInvocation* record;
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
    while (lastOutputLine >= 0 && static_cast<size_t>(lastOutputLine) >= lineMap_.size())
        lineMap_.emplace_back(nullptr);
    current_->lastOutputLine = lastOutputLine;
    const int32_t first = current_->firstOutputLine < 0 ? 0 : current_->firstOutputLine;
    for (int32_t i = first; i <= lastOutputLine; ++i)
        if (!lineMap_[static_cast<size_t>(i)])
            lineMap_[static_cast<size_t>(i)] = current_;
    current_ = current_->previous;
}

const MacroInvocation* MacroTable::InvocationAt(int32_t outputLine) const {
    if (outputLine < 0 || static_cast<size_t>(outputLine) >= lineMap_.size())
        return nullptr;
    return lineMap_[static_cast<size_t>(outputLine)];
}

void MacroTable::Reset() {
    definitions_.clear();
    index_.clear();
    firstChars_.reset();
    lineMap_.clear();
    free_.clear();
    for (auto& record : pool_)
        free_.push_back(record.get());
    current_ = nullptr;
    generatedBytes_ = 0;
    generatedBoundMet_ = false;
}

} // namespace qor

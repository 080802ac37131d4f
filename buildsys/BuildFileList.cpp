// The per-build file list and the project entries' symbol directories.
#include "buildsys/BuildFileList.h"

namespace qor {

// The reference is taken before the move because the local pointer is empty afterwards. It stays
// valid until the entry's symbols are replaced again.
ProgramSymbolDirectory& ResetSymbolDirectory(ProjectFileEntry& entry) {
    auto symbols = std::make_unique<BuildFileSymbols>();
    ProgramSymbolDirectory& directory = symbols->directory;
    entry.symbols = std::move(symbols);
    return directory;
}

void BuildFileList::Add(ProjectFileEntry& file, std::unique_ptr<FileOptimiserIf> optimiser) {
    BuildFileItem item;
    // Only the address is kept, so the entry must outlive the list.
    item.file = &file;
    item.optimiser = std::move(optimiser);
    items_.push_back(std::move(item));
}

std::vector<std::string>& BuildFileList::GetLines(size_t index) {
    BuildFileItem& item = items_[index];
    if (!item.lines)
        item.lines = std::make_unique<std::vector<std::string>>();
    return *item.lines;
}

bool BuildFileList::ReleaseOptimiser(size_t index) {
    BuildFileItem& item = items_[index];
    if (!item.optimiser)
        return false;
    // The item itself stays, so the indices of the others do not shift.
    item.optimiser.reset();
    return true;
}

void BuildFileList::Clear() {
    // Done by hand because a vector does not promise the order in which it destroys its elements.
    while (!items_.empty()) {
        items_.back().lines.reset();
        items_.back().optimiser.reset();
        items_.pop_back();
    }
}

} // namespace qor

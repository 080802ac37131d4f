/*
 * Keeps the recent files as a list without gaps, newest first, and turns it into numbered profile
 * values and File menu commands. Read replaces the list from the store, Add and Remove change it
 * in memory, and the store sees those changes only at the next Write.
 */
#include "shell/app/AppRecentFiles.h"

#include "common/Paths.h"

namespace qor {

namespace {

std::string ValueName(size_t index) {
    return "File" + std::to_string(index + 1);
}

// Two entries name one file when their texts are equal or both resolve to the same file.
bool SameEntry(const std::string& a, const std::string& b) {
    return a == b || IsSameFile(a, b);
}

} // namespace

void RecentFileList::Read(const SettingsStore& store) {
    entries_.clear();
    for (size_t i = 0; i < Capacity; ++i) {
        std::string path = store.GetString(RecentFileSection, ValueName(i), "");
        // Empty values are skipped and the rest close up: with only File1 and File3 stored, they
        // become entries 0 and 1.
        if (!path.empty())
            entries_.push_back(path);
    }
}

void RecentFileList::Write(SettingsStore& store) const {
    // Without this, a list that became shorter would leave its old higher-numbered values behind,
    // and Read would bring them back.
    store.DeleteSection(RecentFileSection);
    for (size_t i = 0; i < entries_.size(); ++i)
        store.SetString(RecentFileSection, ValueName(i), entries_[i]);
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty())
        return;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (SameEntry(entries_[i], path)) {
            // The old entry goes before the new one is inserted, so a file reopened under another
            // spelling appears once, with the latest spelling.
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > Capacity)
        entries_.resize(Capacity);
}

void RecentFileList::Remove(size_t index) {
    if (index < entries_.size())
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<MenuItem> RecentFileList::FilePopupWithEntries(const std::vector<MenuItem>& filePopup) const {
    std::vector<MenuItem> items;
    for (const MenuItem& item : filePopup) {
        // The item with the id FirstCommand marks the place of the entries and is replaced by
        // them; with an empty list it stays as it is.
        if (item.kind != MenuItemKind::Command || item.id != FirstCommand || entries_.empty()) {
            items.push_back(item);
            continue;
        }
        for (size_t i = 0; i < entries_.size(); ++i) {
            // "&1" to "&9", then "1&0"; appended piece by piece, as GCC 12 warns wrongly about the
            // concatenated form at -O3.
            std::string label = i < 9 ? std::string(1, '&') : std::string("1&");
            // Entry 0 gives the digit 1; for entry 9, (9 + 1) % 10 gives 0, which makes "1&0".
            label += static_cast<char>('0' + (i + 1) % 10);
            label += ' ';
            label += entries_[i];
            // Ids run on from FirstCommand, so an id minus FirstCommand is the entry's index.
            items.push_back(MenuCommand(FirstCommand + CommandId(i), std::move(label)));
        }
    }
    return items;
}

} // namespace qor

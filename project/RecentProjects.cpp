// The recent-project list and its place in the profile.
#include "project/RecentProjects.h"

namespace qor {

namespace {

std::string ValueName(size_t index) {
    // Stored names count from 1 while the array counts from 0: index 0 gives "recent1", index 9
    // "recent10".
    return "recent" + std::to_string(index + 1);
}

} // namespace

void RecentProjects::Read(const SettingsStore& store) {
    for (size_t i = 0; i < Count; ++i)
        entries_[i] = store.GetString(RecentProjectSection, ValueName(i), "");
}

void RecentProjects::Write(SettingsStore& store) const {
    for (size_t i = 0; i < Count; ++i)
        store.SetString(RecentProjectSection, ValueName(i), entries_[i]);
}

const std::string& RecentProjects::Entry(size_t index) const {
    // Static, so that the returned reference stays valid for an index out of range.
    static const std::string none;
    return index < Count ? entries_[index] : none;
}

void RecentProjects::SetEntry(size_t index, std::string path) {
    if (index < Count)
        entries_[index] = std::move(path);
}

void RecentProjects::Remove(size_t index) {
    if (index >= Count)
        return;
    for (size_t i = index; i + 1 < Count; ++i)
        entries_[i] = std::move(entries_[i + 1]);
    entries_[Count - 1].clear();
}

void RecentProjects::MoveToTop(const std::string& path) {
    size_t found = 0;
    // The search stops at the last entry whether or not it matches, so a new path and a match in
    // last place both overwrite that entry. With a, b, c and path c, found is 2 and the list
    // becomes c, a, b.
    while (found < Count - 1 && entries_[found] != path)
        ++found;
    for (size_t i = found; i > 0; --i)
        entries_[i] = std::move(entries_[i - 1]);
    entries_[0] = path;
}

size_t RecentProjects::ShownCount() const {
    size_t n = 0;
    // A gap hides whatever follows it: a, empty, b gives 1.
    while (n < Count && !entries_[n].empty())
        ++n;
    return n;
}

} // namespace qor

// The recent-project list and the opening of one of its entries.
#include "shell/RecentProjects.h"

#include "common/Paths.h"

namespace qor {

namespace {

// Stored names count from 1: index 0 is "recent1" and index 9 is "recent10".
std::string ValueName(size_t index) { return "recent" + std::to_string(index + 1); }

} // namespace

void RecentProjects::Read(const SettingsStore& store) {
  for (size_t i = 0; i < Count; ++i) entries_[i] = store.GetString(RecentProjectSection, ValueName(i), "");
}

void RecentProjects::Write(SettingsStore& store) const {
  // Empty entries are written too, so that a removed path does not stay in the store.
  for (size_t i = 0; i < Count; ++i) store.SetString(RecentProjectSection, ValueName(i), entries_[i]);
}

const std::string& RecentProjects::Entry(size_t index) const {
  // Static, so that the reference returned for an index out of range stays valid after the call.
  static const std::string none;
  return index < Count ? entries_[index] : none;
}

void RecentProjects::SetEntry(size_t index, std::string path) {
  if (index < Count) entries_[index] = std::move(path);
}

void RecentProjects::Remove(size_t index) {
  if (index >= Count) return;
  for (size_t i = index; i + 1 < Count; ++i) entries_[i] = std::move(entries_[i + 1]);
  // The last entry has either been moved from or is the one being removed, so it has to be cleared
  // explicitly.
  entries_[Count - 1].clear();
}

size_t RecentProjects::ShownCount() const {
  size_t n = 0;
  while (n < Count && !entries_[n].empty()) ++n;
  return n;
}

std::string RecentProjects::MenuText(size_t index) const {
  const std::string& path = Entry(index);
  return std::to_string(index + 1) + " " + PathFileName(path) + " (" + PathDirectory(path) + ")";
}

size_t RecentProjects::IndexOfCommand(CommandId id) {
  // The ids are not consecutive (32825 is entry 0, 32827 is entry 1), so the index cannot be had
  // by subtraction.
  for (size_t i = 0; i < Count; ++i)
    if (CommandIds[i] == id) return i;
  return Count;
}

void OpenRecentProject(RecentProjects& recent, size_t index, FrameProjectIf& frame, BuildServiceIf& build) {
  // A copy, because a reference into the list would change with its entry.
  std::string path = recent.Entry(index);
  if (path.empty()) return;
  frame.CloseProject();
  frame.CloseAssemblerProject();
  if (build.DebugSessionActive()) build.StartTarget(0);
  frame.ClearBuildCurrent();
  frame.ShowBuildPane();
  int result = frame.LoadProject(path);
  // Result 1 leaves the loaded project open; every other result closes it again.
  if (result == 1) return;
  frame.CloseProject();
  // After a result such as 0 the entry is dropped and the later ones move up.
  if (result != 2) recent.Remove(index);
}

} // namespace qor

// The recent-project list of the Project menu: exactly ten project-file paths, kept in section
// "Cproject" as "recent1" to "recent10". An empty entry ends what the menu shows.
#pragma once
#include "platform/CommandRouter.h"
#include "platform/SettingsStore.h"
#include "shell/BuildServiceIf.h"
#include "shell/MainFrameServices.h"

#include <array>
#include <string>

namespace qor {

inline constexpr const char* RecentProjectSection = "Cproject";

class RecentProjects {
public:
  static constexpr size_t Count = 10;
  // The command ids of entries 0 to 9.
  static constexpr std::array<CommandId, Count> CommandIds = {32825, 32827, 32828, 32829, 32830,
                                                               32883, 32859, 32884, 32881, 32882};

  void Read(const SettingsStore& store);
  void Write(SettingsStore& store) const;

  const std::string& Entry(size_t index) const;
  void SetEntry(size_t index, std::string path);
  // Empties entry i and moves the entries after it up by one; the last entry becomes empty.
  void Remove(size_t index);

  // The entries shown in the menu: those before the first empty one.
  size_t ShownCount() const;
  // "3 name.dcp (/folder/)" for entry 2.
  std::string MenuText(size_t index) const;
  // The entry index of a command id, or Count when the id is none of them.
  static size_t IndexOfCommand(CommandId id);

private:
  std::array<std::string, Count> entries_;
};

// Opens recent project i: closes what is open, loads the project and drops the entry when the
// load fails (a refused import conflict only closes the project again).
void OpenRecentProject(RecentProjects& recent, size_t index, FrameProjectIf& frame, BuildServiceIf& build);

} // namespace qor

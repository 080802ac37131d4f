// The recent-project list: exactly ten project-file paths, newest first, kept in the profile
// section "Cproject" as "recent1" to "recent10". Empty texts fill the places not yet used.
#pragma once
#include "platform/SettingsStore.h"

#include <array>
#include <string>

namespace qor {

inline constexpr const char* RecentProjectSection = "Cproject";

class RecentProjects {
public:
    static constexpr size_t Count = 10;

    void Read(const SettingsStore& store);
    void Write(SettingsStore& store) const;

    const std::string& Entry(size_t index) const;
    void SetEntry(size_t index, std::string path);
    // Empties entry i and moves the entries after it up by one; the last entry becomes empty.
    void Remove(size_t index);
    // Puts the path at the top: an entry equal to it (byte for byte) moves there, otherwise the
    // last entry drops out.
    void MoveToTop(const std::string& path);

    // The entries shown in the menu: those before the first empty one.
    size_t ShownCount() const;

private:
    std::array<std::string, Count> entries_;
};

} // namespace qor

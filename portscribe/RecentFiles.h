// The recently used configuration files, shown in the File menu as a tree of folders, most
// recently used first; a whole folder of them can be dropped. The list lives in Portscribe's
// settings ("RecentFileCnt", "RecentFile01" ...), 30 files at most.
#pragma once
#include "platform/SettingsStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::portscribe {

// The section of Portscribe's settings file that holds its values.
inline constexpr std::string_view PortscribeSettingsSection = "Portscribe";

struct RecentMenuItem {
    enum class Kind { Submenu, File, Separator, DropCollection };
    Kind kind = Kind::Submenu;
    std::string text;
    int id = 0;                        // File and DropCollection
    std::vector<RecentMenuItem> items; // Submenu
};

class RecentFiles {
public:
    static constexpr size_t MaxStored = 30;
    // A drop item's id is this much above the id of its folder's last file.
    static constexpr int DropIdOffset = 1000;

    RecentFiles();
    ~RecentFiles();
    RecentFiles(const RecentFiles&) = delete;
    RecentFiles& operator=(const RecentFiles&) = delete;

    // Puts the file at the head of the order of use; true when it was new. A relative path is
    // made absolute first. Folder names match with their letter case, file names without.
    bool AddRecentFile(std::string_view path);
    void Clear();

    // Reads the stored list, leaving out the files in droppedFolder and its subfolders.
    void Load(const SettingsStore& settings, std::optional<std::string_view> droppedFolder = std::nullopt);
    // Writes the first MaxStored files in order of use.
    bool Store(SettingsStore& settings) const;

    // Full paths, most recently used first.
    std::vector<std::string> Paths() const;

    // The menu of the list, or none when it is empty; files get ids from firstId up.
    std::optional<RecentMenuItem> BuildRecentMenu(int firstId);
    // The file that got the id when the menu was last built.
    std::optional<std::string> RecentFilePath(int id) const;
    // Drops the folder of a "Drop this collection" item: the list is read again from the
    // settings without that folder's files, and stored.
    bool DropCollection(int dropId, SettingsStore& settings);

private:
    struct Folder;
    struct File;

    Folder* FindOrAddFolder(std::vector<Folder*>& level, Folder* parent, const std::string& component);
    std::string FolderPath(const Folder* folder) const;
    std::string FilePath(const File* file) const;
    std::optional<RecentMenuItem> FolderMenu(Folder* folder, int& nextId);

    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<std::unique_ptr<File>> files_;
    std::vector<Folder*> roots_; // most recently used first
    std::vector<File*> order_;   // most recently used first
};

} // namespace qor::portscribe

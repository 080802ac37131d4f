/*
 * Keeps recently used files as a tree of folders and builds a menu from it. AddRecentFile splits a
 * path into the tree and moves the file and its folders to the front; order_ holds the files of
 * all folders by last use, and Store writes it to the settings for Load. BuildRecentMenu hands out
 * the ids, and RecentFilePath and DropCollection rely on those of the latest menu. folders_ and
 * files_ own the nodes, while the other lists just point to them.
 */
#include "portscribe/RecentFiles.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace qor::portscribe {

struct RecentFiles::Folder {
    std::string component; // "/" for the root
    Folder* parent = nullptr;
    std::vector<Folder*> subfolders; // most recently used first
    std::vector<File*> files;        // most recently used first
};

struct RecentFiles::File {
    std::string name;
    Folder* folder = nullptr;
    int id = -1;
};

namespace {

template <class T>
void MoveToFront(std::vector<T*>& items, T* item) {
    auto at = std::find(items.begin(), items.end(), item);
    if (at != items.end())
        items.erase(at);
    items.insert(items.begin(), item);
}

// Normalising makes /a/../b and /b one folder; it works on the text alone and follows no links. On
// an error the path is taken as it came.
std::string AbsolutePath(std::string_view path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    return error ? std::string(path) : absolute.lexically_normal().string();
}

std::string JoinComponent(const std::string& folder, const std::string& component) {
    return folder.empty() || folder.back() == '/' ? folder + component : folder + "/" + component;
}

std::string RecentFileName(size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "RecentFile%02u", static_cast<unsigned>(number));
    return name;
}

} // namespace

// Defined here, where Folder and File are complete types, because the unique_ptr members need that
// to delete them.
RecentFiles::RecentFiles() = default;
RecentFiles::~RecentFiles() = default;

RecentFiles::Folder* RecentFiles::FindOrAddFolder(std::vector<Folder*>& level, Folder* parent,
                                                  const std::string& component) {
    for (Folder* folder : level) {
        if (folder->component == component)
            return folder;
    }
    // The nodes are allocated singly, so pointers to them stay valid while folders_ grows.
    folders_.push_back(std::make_unique<Folder>());
    Folder* folder = folders_.back().get();
    folder->component = component;
    folder->parent = parent;
    level.push_back(folder);
    return folder;
}

bool RecentFiles::AddRecentFile(std::string_view path) {
    const std::string absolute = AbsolutePath(path);
    const size_t slash = absolute.rfind('/');
    if (slash == std::string::npos || slash + 1 == absolute.size())
        return false;
    const std::string name = absolute.substr(slash + 1);
    std::vector<std::string> components;
    // For /data/kit/x.ucf, slash is 9: data spans 1 to 5, kit 6 to 9, and at = 10 ends the loop.
    // For /x.ucf slash is 0 and the file goes to the root.
    for (size_t at = 1; at < slash;) {
        const size_t end = std::min(absolute.find('/', at), slash);
        if (end > at)
            components.push_back(absolute.substr(at, end - at));
        at = end + 1;
    }

    Folder* folder = FindOrAddFolder(roots_, nullptr, "/");
    for (const std::string& component : components)
        folder = FindOrAddFolder(folder->subfolders, folder, component);

    File* file = nullptr;
    for (File* existing : folder->files) {
        // A name differing only in case is the same file and keeps its first spelling; the method
        // then returns false, though the file still moves up.
        if (StrEqualNoCase(existing->name, name))
            file = existing;
    }
    const bool added = file == nullptr;
    if (added) {
        files_.push_back(std::make_unique<File>());
        file = files_.back().get();
        file->name = name;
        file->folder = folder;
    }
    MoveToFront(order_, file);
    MoveToFront(folder->files, file);
    for (Folder* up = folder; up != nullptr; up = up->parent)
        MoveToFront(up->parent != nullptr ? up->parent->subfolders : roots_, up);
    return added;
}

void RecentFiles::Clear() {
    roots_.clear();
    order_.clear();
    files_.clear();
    folders_.clear();
}

std::string RecentFiles::FolderPath(const Folder* folder) const {
    if (folder->parent == nullptr)
        return folder->component;
    return JoinComponent(FolderPath(folder->parent), folder->component);
}

std::string RecentFiles::FilePath(const File* file) const {
    return JoinComponent(FolderPath(file->folder), file->name);
}

std::vector<std::string> RecentFiles::Paths() const {
    std::vector<std::string> paths;
    for (const File* file : order_)
        paths.push_back(FilePath(file));
    return paths;
}

void RecentFiles::Load(const SettingsStore& settings, std::optional<std::string_view> droppedFolder) {
    std::string dropped(droppedFolder.value_or(""));
    while (!dropped.empty() && dropped.back() == '/')
        dropped.pop_back();
    // Only MaxStored values are ever written; a larger count is not trusted.
    const int32_t count = settings.GetInt(PortscribeSettingsSection, "RecentFileCnt", 0);
    // Counts down because each added file goes to the front: RecentFile01 comes last and ends up
    // first. A zero or negative count loads nothing.
    for (int32_t number = std::min<int32_t>(count, MaxStored); number >= 1; --number) {
        const std::string path = settings.GetString(PortscribeSettingsSection, RecentFileName(number), "");
        if (path.empty())
            continue;
        // The slash test keeps neighbours: dropping /data/kit takes /data/kit/x.ucf and
        // /data/kit/old/y.ucf, but not /data/kits/z.ucf, which has an s at that position.
        const bool inDropped = droppedFolder && path.size() > dropped.size() &&
                               path.compare(0, dropped.size(), dropped) == 0 && path[dropped.size()] == '/';
        if (!inDropped)
            AddRecentFile(path);
    }
}

bool RecentFiles::Store(SettingsStore& settings) const {
    const size_t count = std::min(order_.size(), MaxStored);
    bool written = true;
    // The flag stands last in the expression, so the remaining names are still written after one
    // fails. Names stored earlier above the new count are not removed, but Load stops at the
    // count.
    for (size_t i = 0; i < count; ++i)
        written = settings.SetString(PortscribeSettingsSection, RecentFileName(i + 1), FilePath(order_[i])) && written;
    return settings.SetInt(PortscribeSettingsSection, "RecentFileCnt", static_cast<int32_t>(count)) && written;
}

std::optional<RecentMenuItem> RecentFiles::FolderMenu(Folder* folder, int& nextId) {
    std::string text = folder->component;
    // A folder without files of its own and with one subfolder is shown as one with it.
    while (folder->files.empty() && folder->subfolders.size() == 1) {
        // With files only in /data/kit the text grows from / to /data to /data/kit, and one menu
        // stands for all three.
        folder = folder->subfolders.front();
        text = JoinComponent(text, folder->component);
    }
    if (folder->files.empty() && folder->subfolders.empty())
        return std::nullopt;
    RecentMenuItem menu;
    menu.text = text;
    for (Folder* subfolder : folder->subfolders) {
        if (std::optional<RecentMenuItem> submenu = FolderMenu(subfolder, nextId))
            menu.items.push_back(std::move(*submenu));
    }
    if (!folder->files.empty()) {
        if (!menu.items.empty())
            menu.items.push_back({RecentMenuItem::Kind::Separator, "", 0, {}});
        for (File* file : folder->files) {
            // The whole recursion shares nextId, so ids are unique across the menu; subfolders get
            // theirs before the files of this folder.
            file->id = nextId++;
            menu.items.push_back({RecentMenuItem::Kind::File, file->name, file->id, {}});
        }
        menu.items.push_back({RecentMenuItem::Kind::Separator, "", 0, {}});
        // The last file has id nextId - 1: for files 12000 to 12002 the drop id is 12002 +
        // DropIdOffset, and DropCollection takes the offset off to find the folder.
        menu.items.push_back(
            {RecentMenuItem::Kind::DropCollection, "Drop this collection", nextId + DropIdOffset - 1, {}});
    }
    return menu;
}

std::optional<RecentMenuItem> RecentFiles::BuildRecentMenu(int firstId) {
    for (const auto& file : files_)
        file->id = -1;
    int nextId = firstId;
    std::vector<RecentMenuItem> rootMenus;
    for (Folder* root : roots_) {
        if (std::optional<RecentMenuItem> menu = FolderMenu(root, nextId))
            rootMenus.push_back(std::move(*menu));
    }
    if (rootMenus.empty())
        return std::nullopt;
    if (rootMenus.size() == 1)
        return std::move(rootMenus.front());
    RecentMenuItem popup;
    popup.items = std::move(rootMenus);
    return popup;
}

std::optional<std::string> RecentFiles::RecentFilePath(int id) const {
    for (const auto& file : files_) {
        if (file->id == id)
            return FilePath(file.get());
    }
    return std::nullopt;
}

bool RecentFiles::DropCollection(int dropId, SettingsStore& settings) {
    const std::optional<std::string> path = RecentFilePath(dropId - DropIdOffset);
    if (!path)
        return false;
    const std::string folder = path->substr(0, path->rfind('/'));
    // The folder was copied out first, since Clear destroys the nodes. Load then rebuilds the list
    // from the settings without that folder, and the new files have no id until the next menu is
    // built.
    Clear();
    Load(settings, folder);
    return Store(settings);
}

} // namespace qor::portscribe

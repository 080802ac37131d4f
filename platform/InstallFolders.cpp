// Installation-folder discovery: installed layout, build tree, machine-wide settings file.
#include "platform/InstallFolders.h"

#include "common/BoundedFileRead.h"
#include "platform/SettingsStore.h"

#include <filesystem>
#include <limits.h>
#include <unistd.h>
#include <vector>

namespace qor {

namespace {

// Folder values longer than this are ignored, as over-long registry values were.
constexpr size_t MaxFolderValueBytes = 1024;
// How many folders above the executable a build tree's CMakeCache.txt is looked for.
constexpr int BuildTreeSearchDepth = 4;
constexpr size_t MaxCacheBytes = 16u << 20;

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder above `folder` (which ends with '/'); the folder itself at the top.
std::string ParentFolder(const std::string& folder) {
    if (folder.size() < 2)
        return folder;
    size_t slash = folder.find_last_of('/', folder.size() - 2);
    return slash == std::string::npos ? folder : folder.substr(0, slash + 1);
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool ReadFolderValue(const SettingsStore& store, const char* name, std::string& folder) {
    if (store.TypeOf(MachineSettingsSection, name) != SettingType::String)
        return false;
    std::string value = store.GetString(MachineSettingsSection, name, "");
    if (value.empty() || value.size() > MaxFolderValueBytes)
        return false;
    folder = WithSlash(value);
    return true;
}

// Whether a build tree's cache is one of this project's.
bool IsQorlanCache(const std::string& cachePath) {
    std::string text, error;
    if (!ReadWholeFile(cachePath, MaxCacheBytes, text, error))
        return false;
    const std::string key = "Qorlan_SOURCE_DIR:";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size()))
        if (at == 0 || text[at - 1] == '\n')
            return true;
    return false;
}

// The folder holding this project's CMakeCache.txt at or a few folders above `folder`, or empty.
std::string FindBuildTree(std::string folder) {
    for (int depth = 0; depth <= BuildTreeSearchDepth; ++depth) {
        std::error_code ec;
        const std::string cache = folder + "CMakeCache.txt";
        if (std::filesystem::is_regular_file(cache, ec))
            return IsQorlanCache(cache) ? folder : std::string();
        const std::string parent = ParentFolder(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    return {};
}

// The last component of a folder that ends with '/'.
std::string LastComponent(const std::string& folder) {
    const std::string parent = ParentFolder(folder);
    return parent == folder ? std::string() : folder.substr(parent.size(), folder.size() - parent.size() - 1);
}

void FillDataFolders(InstallFolders& f) {
    f.doc = f.root + "doc/";
    f.tools = f.root + "tools/";
    f.drivers = f.root + "drivers/";
    f.config = f.root + "config/";
}

} // namespace

std::string ExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size() - 1)
        return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

InstallFolders DiscoverInstallFolders(const std::string& executablePath) {
    InstallFolders f;
    std::string exeFolder = FolderOf(executablePath);
    if (exeFolder.empty())
        return f;
    std::string root = ParentFolder(exeFolder);
    // A program in a bin/ folder is an installation's (or a build tree's, laid out alike); any
    // other program of a build tree takes the tree's installation folders.
    if (LastComponent(exeFolder) != "bin") {
        const std::string buildTree = FindBuildTree(exeFolder);
        if (!buildTree.empty()) {
            f.buildTree = buildTree;
            root = buildTree;
            exeFolder = root + "bin/";
        }
    }

    std::string machineFile = root + MachineSettingsFileName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(machineFile, ec)) {
        SettingsStore machine;
        std::vector<std::string> problems;
        if (machine.Load(machineFile, problems)) {
            f.machineSettings = machineFile;
            std::string folder;
            if (ReadFolderValue(machine, "", folder)) {
                root = folder;
                exeFolder = ReadFolderValue(machine, "bin", folder) ? folder : root + "bin/";
            }
            f.root = root;
            f.bin = exeFolder;
            f.lib = ReadFolderValue(machine, "lib", folder) ? folder : root + "lib/";
            f.include = ReadFolderValue(machine, "inc", folder) ? folder : root + "include/";
            FillDataFolders(f);
            return f;
        }
    }

    f.root = root;
    f.bin = exeFolder;
    f.lib = root + "lib/";
    f.include = root + "include/";
    FillDataFolders(f);
    return f;
}

} // namespace qor

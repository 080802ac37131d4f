// The About box's tree; see AboutTree.h.
#include "shell/dialogs/AboutTree.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "common/VersionInfo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace qor {

namespace {

// The date text of a readable file, or false when it cannot be opened.
bool FileDate(const std::string& path, std::string& date) {
    // Opening the file shows that it can be read, which the time stamp alone would not. On failure
    // date is left untouched.
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (!file || error)
        return false;
    std::tm local{};
    // file_clock may count from another epoch than system_clock, so the time is converted before
    // it becomes a time_t.
    const time_t written = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(modified));
    if (!::localtime_r(&written, &local))
        return false;
    char text[40];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", unsigned(local.tm_year + 1900),
                  unsigned(local.tm_mon + 1), unsigned(local.tm_mday), unsigned(local.tm_hour), unsigned(local.tm_min));
    date = text;
    return true;
}

std::string ItemText(const std::string& path, const std::string& version, const std::string& date) {
    return PathFileName(path) + version + " (" + date + ")";
}

// The library's version from its first bytes: ".version " and four digits give " V1.000".
std::string LibraryVersion(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char head[99] = {};
    file.read(head, sizeof head);
    // A file shorter than 99 bytes puts the stream in a failed state, but gcount still tells how
    // many bytes came, and the view covers just those. A file that cannot be opened gives an empty
    // view and so no version.
    const std::string_view text(head, static_cast<size_t>(file.gcount()));
    // The prefix takes 9 characters and the version positions 9 to 12, hence at least 13:
    // ".version 1000" becomes " V1.000".
    if (!text.starts_with(".version ") || text.size() < 13)
        return {};
    return std::string(" V") + text[9] + '.' + std::string(text.substr(10, 3));
}

// The regular files of a folder that `wanted` accepts, by name.
template <typename Wanted>
std::vector<std::string> FilesOf(const std::string& folder, Wanted wanted) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing: the list is then
    // empty, or holds what was read before the error. typeError is separate, so an entry whose
    // type cannot be read is skipped without ending the walk.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && wanted(*it))
            names.push_back(it->path().string());
    }
    return names;
}

// A file counts as a program when its owner may execute it; if its status cannot be read, it does
// not.
bool IsProgram(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    const auto permissions = entry.status(error).permissions();
    return !error && (permissions & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
}

bool IsLibrary(const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    return name.starts_with("lib") && name.ends_with(".a");
}

} // namespace

std::string AboutFileItemText(const std::string& path) {
    std::string date;
    if (!FileDate(path, date))
        return ItemText(path, {}, "File Not Found");
    VersionInfo info;
    std::string version;
    // Without a version string the text is cleared, so nothing a failed read may have left reaches
    // the item.
    if (info.Load(path) && info.ReadVersionString("FileVersion", version))
        version = " V" + version;
    else
        version.clear();
    return ItemText(path, version, date);
}

std::string AboutLibraryItemText(const std::string& path) {
    std::string date;
    if (!FileDate(path, date))
        return ItemText(path, {}, "File Not Found");
    return ItemText(path, LibraryVersion(path), date);
}

std::vector<AboutTreeItem> BuildAboutTree(const AboutTreeInputs& inputs) {
    std::vector<AboutTreeItem> roots;
    AboutTreeItem binaries{"Binary Files", {}};
    binaries.children.push_back({AboutFileItemText(inputs.linkerPath), {}});
    binaries.children.push_back({AboutFileItemText(inputs.programPath), {}});
    if (!inputs.toolsFolder.empty()) {
        std::vector<std::string> tools = FilesOf(inputs.toolsFolder, IsProgram);
        // The paths share one folder, so sorting them sorts by file name, with upper case before
        // lower.
        std::sort(tools.begin(), tools.end());
        for (const std::string& tool : tools)
            binaries.children.push_back({AboutFileItemText(tool), {}});
    }
    roots.push_back(std::move(binaries));
    // The folder is a copy because a '/' may be appended to it for the heading. A folder without
    // libraries still gets its root item.
    for (std::string folder : inputs.libraryFolders) {
        if (!folder.ends_with('/'))
            folder += '/';
        AboutTreeItem libraries{"Libraries (" + folder + ")", {}};
        for (const std::string& library : FilesOf(folder, IsLibrary))
            libraries.children.push_back({AboutLibraryItemText(library), {}});
        // Compares the finished item texts, which begin with the file name.
        std::stable_sort(
            libraries.children.begin(), libraries.children.end(),
            [](const AboutTreeItem& a, const AboutTreeItem& b) { return StrCompareNoCase(a.text, b.text) < 0; });
        roots.push_back(std::move(libraries));
    }
    return roots;
}

std::string AboutVersionText(const std::string& format, const std::string& version) {
    std::string text = format;
    // Replaces only the first "%s" and treats the rest as plain text, so other percent signs stay
    // as they are. Without a slot the format comes back unchanged.
    const size_t slot = text.find("%s");
    if (slot != std::string::npos)
        text.replace(slot, 2, version);
    return text;
}

} // namespace qor

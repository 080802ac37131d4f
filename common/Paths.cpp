// Path texts: splitting a stored path into its parts and turning paths absolute and relative.
// Everything here works on the text alone, except that PathMakeRelative asks the file system
// whether two folder names that differ only in case are the same folder, and PathFromFolder
// reads the working folder.
#include "common/Paths.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// "C:" and the like at the start of a text.
bool HasDrivePrefix(std::string_view path) {
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

// A path split at its separators, after its root. Empty components (from "//") are dropped.
std::vector<std::string> SplitComponents(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The root of a path converted to '/' in the form it is written back: "/", "C:/", "C:" or "".
std::string_view RootText(std::string_view path) {
    if (HasDrivePrefix(path))
        return path.substr(0, path.size() > 2 && path[2] == '/' ? 3 : 2);
    if (!path.empty() && path[0] == '/')
        return path.substr(0, 1);
    return {};
}

std::string Join(const std::vector<std::string>& parts, size_t from) {
    std::string text;
    for (size_t i = from; i < parts.size(); ++i) {
        if (i > from)
            text += '/';
        text += parts[i];
    }
    return text;
}

} // namespace

std::string PathToFileSystem(std::string_view path) {
    std::string text(path);
    // Most paths have no backslash: one scan for it instead of a test of every character.
    for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1))
        text[at] = '/';
    return text;
}

bool PathIsAbsolute(std::string_view path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || HasDrivePrefix(path);
}

std::string PathRoot(std::string_view path) {
    if (HasDrivePrefix(path))
        return {AsciiToUpper(path[0]), ':'};
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        return "/";
    return {};
}

std::string PathFileName(std::string_view path) {
    std::string text = PathToFileSystem(path);
    // Only a drive letter counts as a prefix: on this file system a ':' may be part of a name.
    if (HasDrivePrefix(text))
        text.erase(0, 2);
    size_t slash = text.rfind('/');
    if (slash != std::string::npos)
        text.erase(0, slash + 1);
    return text;
}

std::string PathBaseName(std::string_view path) {
    std::string name = PathFileName(path);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string PathExtension(std::string_view path) {
    std::string name = PathFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string PathWithoutExtension(std::string_view path) {
    std::string text = PathToFileSystem(path);
    size_t dot = text.rfind('.');
    size_t slash = text.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        text.erase(dot);
    return text;
}

std::string PathDirectory(std::string_view path) {
    std::string text = PathToFileSystem(path);
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

std::string PathMakeAbsolute(std::string_view baseFolder, std::string_view path, const PathExpander& expand) {
    std::string base = PathToFileSystem(expand ? expand(std::string(baseFolder)) : std::string(baseFolder));
    std::string rest = PathToFileSystem(expand ? expand(std::string(path)) : std::string(path));
    if (PathIsAbsolute(rest) || base.empty())
        return rest;

    std::string root(RootText(base));
    std::vector<std::string> folders = SplitComponents(std::string_view(base).substr(root.size()));
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t end = rest.find('/', pos);
        std::string_view part =
            std::string_view(rest).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (part == "..") {
            if (!folders.empty() && folders.back() != "..") {
                folders.pop_back();
            } else if (root.empty()) {
                folders.emplace_back(".."); // a relative base can only grow upwards
            }
        } else if (part != "." && !part.empty()) {
            break;
        }
        pos = end == std::string::npos ? rest.size() : end + 1;
    }
    std::string joined = root + Join(folders, 0);
    if (!joined.empty() && joined.back() != '/' && joined.back() != ':')
        joined += '/';
    return joined + rest.substr(pos);
}

std::string PathMakeRelative(std::string_view path, std::string_view baseFolder, const PathExpander& expand) {
    std::string absolute = PathMakeAbsolute(baseFolder, path, expand);
    std::string base = PathToFileSystem(expand ? expand(std::string(baseFolder)) : std::string(baseFolder));
    if (PathRoot(absolute) != PathRoot(base))
        return absolute;

    std::string root(RootText(absolute));
    std::vector<std::string> target = SplitComponents(std::string_view(absolute).substr(root.size()));
    std::vector<std::string> folders = SplitComponents(std::string_view(base).substr(RootText(base).size()));
    bool endsWithSlash = !absolute.empty() && absolute.back() == '/';

    // The last component of the path is the file; only folders before it can be shared.
    size_t limit = std::min(folders.size(), endsWithSlash ? target.size() : target.size() - (target.empty() ? 0 : 1));
    size_t common = 0;
    std::string prefixTarget = root, prefixBase(RootText(base));
    while (common < limit) {
        const std::string& a = target[common];
        const std::string& b = folders[common];
        if (a != b) {
            // Folder names that differ only in case are one folder only when they resolve to one.
            if (!StrEqualNoCase(a, b) || !IsSameFile(prefixTarget + a, prefixBase + b))
                break;
        }
        prefixTarget += a + '/';
        prefixBase += b + '/';
        ++common;
    }
    std::string relative;
    for (size_t i = common; i < folders.size(); ++i)
        relative += "../";
    relative += Join(target, common);
    if (endsWithSlash && common < target.size())
        relative += '/';
    return relative;
}

std::string PathFromFolder(std::string_view path, std::string_view folder, const PathExpander& expand) {
    if (folder.empty())
        return PathMakeRelative(path, folder, expand);
    const auto fromWorkingFolder = [&expand](std::string_view text) {
        std::string expanded = expand ? expand(std::string(text)) : std::string(text);
        if (expanded.empty() || PathIsAbsolute(expanded))
            return expanded;
        std::error_code error;
        const std::filesystem::path working = std::filesystem::current_path(error);
        // "o/.." names the working folder: the relative path below works on the text alone.
        return error ? expanded : (working / PathToFileSystem(expanded)).lexically_normal().generic_string();
    };
    return PathMakeRelative(fromWorkingFolder(path), fromWorkingFolder(folder));
}

std::string OutputPathFor(std::string_view outputFolder, std::string_view path) {
    std::string folder = PathToFileSystem(outputFolder);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + PathFileName(path);
}

std::string PathWithSeparator(std::string_view folder) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return std::string(folder);
    return std::string(folder) + '/';
}

std::string PathJoin(std::string_view baseFolder, std::string_view path) {
    // An empty path names nothing, not the base folder.
    if (path.empty())
        return {};
    return PathMakeAbsolute(baseFolder, path, PathExpander{});
}

std::string ReplaceFileExtension(std::string_view path, std::string_view extension) {
    while (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    std::string result = PathWithoutExtension(path);
    result += '.';
    result += extension;
    return result;
}

} // namespace qor

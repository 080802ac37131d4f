// Input files: whole-file reads with the case-insensitive fallback of names written for a
// case-insensitive file system. Two files that differ only in case stay two files: the exact
// name always wins, and the fallback takes only a single candidate.
#include "linker/FileNames.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace qor::kyvbind {

namespace fs = std::filesystem;

std::string NativePath(std::string_view name) {
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string_view FileNamePart(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string ReplaceExtension(std::string_view name, std::string_view extension) {
    const size_t fileStart = name.size() - FileNamePart(name).size();
    const size_t dot = name.rfind('.');
    std::string result(name.substr(0, dot != std::string_view::npos && dot >= fileStart ? dot : name.size()));
    result += '.';
    result += extension;
    return result;
}

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::optional<fs::path> FindCaseInsensitive(const fs::path& wanted) {
    std::error_code ec;
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    const std::string file = wanted.filename().string();
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!EqualIgnoringCase(it->path().filename().string(), file))
            continue;
        if (found)
            return std::nullopt;   // more than one candidate: none is the file meant
        found = wanted.has_parent_path() ? folder / it->path().filename() : it->path().filename();
    }
    return found;
}

} // namespace

std::optional<InputFile> ReadInputFile(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    fs::path path(NativePath(name));
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        auto other = FindCaseInsensitive(path);
        if (!other || ::stat(other->c_str(), &info) != 0)
            return std::nullopt;
        path = *other;
    }
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    InputFile file;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    file.path = path.string();
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    file.identity = ec ? fs::absolute(path, ec).string() : resolved.string();
    file.writeTime = static_cast<int64_t>(info.st_mtime);
    file.size = static_cast<uint64_t>(file.bytes.size());
    return file;
}

} // namespace qor::kyvbind

// Find in Files over a project; see ProjectFileSearch.h.
#include "buildsys/ProjectFileSearch.h"

#include "buildsys/BuildMessage.h"
#include "common/FindInFilesSearch.h"
#include "common/Paths.h"
#include "common/TextFileLines.h"
#include "project/ProjectFileList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// The folder's "*.h" files by name: the order a directory lists them in means nothing here.
std::vector<std::string> HeaderFilesOf(const std::string& folder) {
    // A folder that does not exist or cannot be read gives an empty list, not an error. The result
    // holds joined paths, so callers can append it as it is.
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms of the constructor and of increment report a failure in the variable
    // where the plain forms would throw. The loop then stops and keeps the names found so far.
    for (std::filesystem::directory_iterator it(PathToFileSystem(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // The length test leaves out a file called just ".h". The suffix is compared with case, so
        // "PORT.H" is not taken.
        if (name.size() > 2 && name.ends_with(".h") && it->is_regular_file(typeError))
            names.push_back(name);
    }
    // Sorted as bare names before the folder is joined on. The comparison is by character code, so
    // "Zone.h" comes before "adc.h".
    std::sort(names.begin(), names.end());
    for (std::string& name : names)
        name = PathJoin(folder, name);
    return names;
}

} // namespace

std::vector<std::string> ProjectSearchFiles(const ProjectFileList& files,
                                            const std::vector<std::string>& includeFolders,
                                            const ProjectSearchOptions& options) {
    std::vector<std::string> paths;
    if (options.projectFiles) {
        for (size_t i = 0; i < files.Size(); ++i)
            if (!(options.skipIgnored && files[i].ignored))
                paths.push_back(files[i].path);
    }
    // Appended without a duplicate check: a header that is a project entry and also lies in an
    // include folder is listed twice.
    if (options.includeFolders) {
        for (const std::string& folder : includeFolders) {
            const std::vector<std::string> headers = HeaderFilesOf(folder);
            paths.insert(paths.end(), headers.begin(), headers.end());
        }
    }
    return paths;
}

std::string FindSummaryLine(int hits, int filesWithHits, int filesSearched, uint64_t elapsedMilliseconds) {
    // Zero hits take the singular form, like one. Tenths are cut, not rounded: 1999 ms gives 1999
    // / 1000 = 1 and 999 / 100 = 9, so "1.9".
    return std::to_string(hits) + " occurence" + (hits > 1 ? "s" : "") + " found in " + std::to_string(filesWithHits) +
           " of " + std::to_string(filesSearched) + " files in " + std::to_string(elapsedMilliseconds / 1000) + "." +
           std::to_string(elapsedMilliseconds % 1000 / 100) + " Seconds";
}

ProjectSearchResult SearchProjectFiles(const std::string& text, const std::vector<std::string>& files, bool matchCase,
                                       bool wholeWord, const std::string& projectFolder, const ClockIf& clock) {
    ProjectSearchResult result;
    if (text.empty() || files.empty())
        return result;
    const uint64_t start = clock.NowMilliseconds();
    std::vector<std::string> lines;
    FindInFilesSearch search(lines);
    // A refused pattern returns with only the error filled; result.lines stays empty because the
    // local list is handed over at the very end.
    if (!search.Begin(text, matchCase, wholeWord, result.error))
        return result;
    for (const std::string& path : files) {
        TextFileLines file;
        if (!file.Load(PathToFileSystem(path)))
            continue;
        const std::vector<std::string> fileLines(file.Lines().begin(), file.Lines().end());
        search.SearchFile(fileLines, projectFolder.empty() ? path : PathMakeRelative(path, projectFolder));
    }
    // The counters and the clock are read here, after the last file, and the line must be added
    // before the list is moved into the result.
    lines.push_back(FindSummaryLine(search.HitLines(), search.FilesWithHits(), search.FilesSearched(),
                                    clock.NowMilliseconds() - start));
    result.lines = std::move(lines);
    result.hits = search.HitLines();
    return result;
}

std::optional<FindResultLocation> FindResultPlace(const std::string& line, const std::string& projectFolder) {
    BuildMessage message;
    // Hit lines have the shape of a build message, so the message parser takes them apart. A line
    // that parses but names no file is no place either.
    if (!ParseBuildMessage(message, line) || message.location.empty())
        return std::nullopt;
    return FindResultLocation{PathMakeAbsolute(projectFolder, message.location), int(message.line)};
}

} // namespace qor

// The scan answers at the first reason to rebuild; what it learned on the way stays in the
// cache. Only a file whose include lines were all followed is marked complete, and only a
// complete entry answers later questions without a new look at the file.
#include "buildsys/DependencyScan.h"

#include "common/TextFileLines.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace qor {

std::string FileSystemPathFrom(const std::string& path, const PathContext& context) {
    std::string where = PathToFileSystem(path);
    if (!PathIsAbsolute(where) && !context.projectFolder.empty())
        where = PathJoin(context.projectFolder, where);
    return where;
}

namespace {

bool TimeOfFile(const FileStatus& status, int64_t& time) {
    if (status.kind == FileStatus::Kind::Folder)
        return false;
    time = status.modifiedTimeNs;
    return true;
}

} // namespace

bool FileTimeOf(const std::string& path, const PathContext& context, int64_t& time) {
    FileStatus status;
    return GetStoredPathStatus(FileSystemPathFrom(path, context), status) && TimeOfFile(status, time);
}

// GetStoredPathStatus's direct look first, the search through names that differ in case only
// when nothing is there.
bool CachedFileTimeOf(FileTimeCache& cache, const std::string& path, const PathContext& context, int64_t& time) {
    const std::string where = FileSystemPathFrom(path, context);
    FileStatus status;
    if (const std::string direct = DirectFileSystemPath(where); !direct.empty() && cache.Status(direct, status))
        return TimeOfFile(status, time);
    const std::string found = ResolveExistingPath(where);
    return !found.empty() && cache.Status(found, status) && TimeOfFile(status, time);
}

namespace {

// The tool that reads a file decides how its include lines name other files: the C
// preprocessor, the Kyv assembler (its $INCLUDE, $EMBED and $INCWYX), the Wyx assembler (the
// $INCLUDE of a program that $INCWYX brought in), or nobody (an embedded file is data).
enum class Reader { C, Kyv, Wyx, Data };

// What one line of a source names.
struct IncludeLine {
    enum class Kind { None, Invalid, Name } kind = Kind::None;
    enum class Directive { Include, Embed, IncWyx } directive = Directive::Include;
    std::string text; // the examined text (for the reason of invalid syntax) or the name
    bool system = false;
};

// The assembler and the C preprocessor both take an include written after blanks, so the scan
// does too: an indented include missed here would leave a stale object linked.
std::string_view SkipIndent(std::string_view line) {
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    return line;
}

IncludeLine ParseCLine(std::string_view line) {
    IncludeLine result;
    line = SkipIndent(line);
    if (!line.starts_with('#'))
        return result;
    // "# include" is an include to the preprocessor as well.
    if (!SkipIndent(line.substr(1)).starts_with("include"))
        return result;
    result.kind = IncludeLine::Kind::Invalid;
    result.text = std::string(line);
    const size_t open = line.find_first_of("\"<");
    if (open == std::string_view::npos)
        return result;
    const size_t close = line.find_first_of("\">", open + 1);
    if (close == std::string_view::npos)
        return result;
    result.kind = IncludeLine::Kind::Name;
    result.system = line[open] == '<';
    result.text = std::string(line.substr(open + 1, close - open - 1));
    return result;
}

IncludeLine ParseAsmLine(std::string_view line) {
    static constexpr std::array<std::string_view, 5> Keywords{"$include", "#include", "$embed", "$incwyx", "#incwyx"};
    IncludeLine result;
    line = SkipIndent(line);
    if (line.empty() || (line[0] != '$' && line[0] != '#'))
        return result;
    std::string text(line);
    for (char& c : text)
        c = AsciiToLower(c);
    std::string_view keyword;
    for (std::string_view candidate : Keywords)
        if (text.starts_with(candidate)) {
            keyword = candidate;
            break;
        }
    if (keyword.empty())
        return result;
    if (keyword == "$embed")
        result.directive = IncludeLine::Directive::Embed;
    else if (keyword.ends_with("incwyx"))
        result.directive = IncludeLine::Directive::IncWyx;
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    text = text.substr(0, text.find(';'));
    if (result.directive == IncludeLine::Directive::IncWyx)
        text = text.substr(0, text.find(','));
    for (char& c : text)
        if (c == '(' || c == ')')
            c = ' ';
    result.kind = IncludeLine::Kind::Invalid;
    result.text = text;
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return result;
    std::string name = text.substr(blank + 1);
    name.erase(0, name.find_first_not_of(' '));
    name = name.substr(0, name.find(' '));
    if (name.size() > 2 && name.front() == '<' && name.back() == '>') {
        result.system = true;
        name = name.substr(1, name.size() - 2);
    } else if (name.size() > 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    result.kind = IncludeLine::Kind::Name;
    result.text = name;
    return result;
}

// Who reads the file a line of a file read by `reader` names.
Reader ReaderOf(Reader reader, const IncludeLine& include) {
    if (reader == Reader::C)
        return Reader::C;
    switch (include.directive) {
    case IncludeLine::Directive::Embed:
        return Reader::Data;
    case IncludeLine::Directive::IncWyx:
        return Reader::Wyx;
    case IncludeLine::Directive::Include:
        break;
    }
    return reader;
}

char ReaderTag(Reader reader) {
    switch (reader) {
    case Reader::C:
        return 'c';
    case Reader::Kyv:
        return 'k';
    case Reader::Wyx:
        return 'w';
    case Reader::Data:
        break;
    }
    return 'd';
}

Reader ReaderOfSource(const std::string& path) {
    return HasSuffixNoCase(path, ".c") ? Reader::C : Reader::Kyv;
}

// The file a name stands for in the cache: what it includes depends on the tool that reads it,
// and for the Kyv assembler also on the top-level source's folder, its last resort.
std::string ScanKey(Reader reader, const std::string& folder, const std::string& path) {
    std::string key(1, ReaderTag(reader));
    key += '\n';
    if (reader == Reader::Kyv) {
        key += folder;
        key += '\n';
    }
    return key + path;
}

template <typename T>
void AddOnce(std::vector<T>& list, const T& item) {
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

class Scanner {
public:
    Scanner(FileTimeCache& cache, const DependencySearch& search, const std::string& folder, int64_t objectTime,
            std::vector<std::string>* reasons)
        : cache_(cache), search_(search), folder_(folder), objectTime_(objectTime), reasons_(reasons) {}

    // The top-level source: one that is gone cannot be up to date, whatever its object says.
    bool ScanSource(const std::string& path) {
        int64_t time = 0;
        if (!CachedFileTimeOf(cache_, path, search_.context, time)) {
            Reason(path + ": File not found");
            return true;
        }
        bool complete = false;
        return Scan(path, ReaderOfSource(path), complete);
    }

private:
    std::string Key(Reader reader, const std::string& path) const { return ScanKey(reader, folder_, path); }

    // `path` names a file that exists; `complete` tells whether the answer covers everything
    // below the file.
    bool Scan(const std::string& path, Reader reader, bool& complete) {
        complete = false;
        const std::string key = Key(reader, path);
        if (const FileTimeCache::Entry* entry = cache_.Find(key); entry && Answers(*entry))
            return AnswerFromCache(*entry, complete);
        int64_t time = 0;
        if (!CachedFileTimeOf(cache_, path, search_.context, time)) {
            complete = true; // gone since it was found: no reason to rebuild, as one never found
            return false;
        }
        FileTimeCache::Entry& entry = cache_.Set(key, time);
        entry.path = path;
        if (time > objectTime_) {
            Reason(path + ": Object is older");
            return true;
        }
        if (reader == Reader::Data) {
            entry.complete = true;
            complete = true;
            return false;
        }
        return ScanLines(key, path, reader, complete);
    }

    // A finished scan answers; so does one still running, which only an include cycle reaches
    // (its answer then covers what was seen so far, and the asker is not complete).
    static bool Answers(const FileTimeCache::Entry& entry) {
        return entry.youngest != 0 && (entry.complete || entry.scanning);
    }

    bool AnswerFromCache(const FileTimeCache::Entry& entry, bool& complete) {
        complete = entry.complete;
        if (entry.youngest <= objectTime_)
            return false;
        Reason((entry.path.empty() ? entry.name : entry.path) + ": Dependencies are younger");
        return true;
    }

    bool ScanLines(const std::string& key, const std::string& path, Reader reader, bool& complete) {
        std::string where = PathToFileSystem(path);
        if (!PathIsAbsolute(where) && !search_.context.projectFolder.empty())
            where = PathJoin(search_.context.projectFolder, where);
        TextFileLines lines;
        if (!lines.Load(where))
            return true;
        const std::string includingFolder = PathDirectory(where);
        FileTimeCache::Entry& entry = *cache_.Find(key);
        entry.scanning = true;
        entry.includes.clear();
        entry.searchedFolders.clear();
        bool allComplete = true;
        for (std::string_view line : lines.Lines()) {
            const IncludeLine include = reader == Reader::C ? ParseCLine(line) : ParseAsmLine(line);
            if (include.kind == IncludeLine::Kind::None)
                continue;
            if (include.kind == IncludeLine::Kind::Invalid) {
                Reason(path + ": '" + include.text + "', invalid include syntax");
                entry.scanning = false;
                return true;
            }
            if (include.text.size() <= 2) {
                entry.scanning = false;
                return true;
            }
            const Reader childReader = ReaderOf(reader, include);
            const FileTimeCache::Resolution resolution = Resolve(include, childReader, includingFolder);
            for (const std::string& folder : resolution.searchedFolders)
                AddOnce(entry.searchedFolders, folder);
            const std::string& child = resolution.path;
            if (child.empty())
                continue; // found nowhere: no reason to rebuild
            bool childComplete = false;
            const bool rebuild = Scan(child, childReader, childComplete);
            allComplete = allComplete && childComplete;
            const std::string childKey = Key(childReader, child);
            if (FileTimeCache::Entry* childEntry = cache_.Find(childKey))
                AddOnce(entry.includes, childEntry);
            cache_.RaiseYoungest(key, cache_.Youngest(childKey));
            if (rebuild) {
                entry.scanning = false;
                return true;
            }
        }
        entry.scanning = false;
        entry.complete = allComplete;
        complete = allComplete;
        return false;
    }

    // The file an include line names, looked for where the tool that reads the line looks for
    // it and in the same order; empty when none of those places holds it. The folders looked in
    // before the hit (and the hit's own, where the name matched only ignoring case) are those
    // where a new file would take its place.
    FileTimeCache::Resolution Resolve(const IncludeLine& include, Reader reader, const std::string& includingFolder) {
        const std::string name = PathToFileSystem(include.text);
        if (PathIsAbsolute(name)) {
            FileTimeCache::Resolution resolution;
            resolution.searchedFolders.push_back(PathDirectory(name));
            const std::string found = ResolveExistingPath(name);
            FileStatus status;
            if (!found.empty() && GetFileStatus(found, status) && status.kind != FileStatus::Kind::Folder)
                resolution.path = found;
            return resolution;
        }
        std::string key(1, ReaderTag(reader));
        key += include.directive == IncludeLine::Directive::Embed ? 'e' : 'i';
        key += include.system ? '<' : '"';
        key += includingFolder + '\n' + folder_ + '\n' + include.text;
        if (const FileTimeCache::Resolution* known = cache_.Resolved(key))
            return *known;
        FileTimeCache::Resolution resolution;
        for (const std::string& folder : SearchOrder(include, reader, includingFolder)) {
            std::string candidate = name;
            const std::string looked = PathDirectory(SearchFolderPath(folder, search_.context) + name);
            // The folder's time as it is while the name is looked for: a file added later must
            // not hide behind a time taken after it came.
            FileStatus folderStatus;
            cache_.Status(looked, folderStatus);
            if (FindInFolder(folder, candidate)) {
                resolution.path = candidate;
                if (PathFileName(candidate) != PathFileName(name))
                    AddOnce(resolution.searchedFolders, looked);
                break;
            }
            AddOnce(resolution.searchedFolders, looked);
        }
        cache_.SetResolved(key, resolution);
        return resolution;
    }

    // The C preprocessor: a quoted name beside the including file, then the -I folders (the
    // configuration's include folders); a system name only in those, then in the folder the
    // compiler brings along. The Kyv assembler ($INCLUDE): beside the including file (a quoted
    // or bare name), the project folder and the include folders (a system name: the include
    // folders first), and last the top-level source's folder. $INCWYX, and the $INCLUDE of a
    // Wyx program: the project folder and the include folders, then beside the including file
    // (and for $INCWYX the top-level source's folder). $EMBED: beside the including file, then
    // the top-level source's folder.
    std::vector<std::string> SearchOrder(const IncludeLine& include, Reader reader,
                                         const std::string& includingFolder) const {
        const std::string& project = search_.context.projectFolder;
        const std::vector<std::string>& includes = search_.includeFolders;
        std::vector<std::string> folders;
        const auto add = [&folders](const std::string& folder) {
            if (!folder.empty())
                folders.push_back(folder);
        };
        const auto addIncludes = [&] {
            for (const std::string& folder : includes)
                add(folder);
        };
        const auto addProjectAndIncludes = [&] {
            if (include.system) {
                addIncludes();
                add(project);
            } else {
                add(project);
                addIncludes();
            }
        };
        if (include.directive == IncludeLine::Directive::Embed) {
            add(includingFolder);
            add(folder_);
        } else if (reader == Reader::C) {
            if (!include.system)
                add(includingFolder);
            addIncludes();
            if (include.system)
                add(search_.installIncludeFolder);
        } else if (reader == Reader::Kyv) {
            if (!include.system)
                add(includingFolder);
            addProjectAndIncludes();
            add(folder_);
        } else {
            addProjectAndIncludes();
            add(includingFolder);
            if (include.directive == IncludeLine::Directive::IncWyx)
                add(folder_);
        }
        return folders;
    }
    // FindFileInDirectory for a plain file name, with the folder's names read once per build.
    // On a hit the name becomes the file's full path.
    bool FindInFolder(const std::string& folder, std::string& name) {
        if (name.find('/') != std::string::npos)
            return FindFileInDirectory(folder, name, nullptr, search_.context);
        const std::string where = SearchFolderPath(folder, search_.context);
        const std::string direct = DirectFileSystemPath(where);
        if (direct.empty())
            return FindFileInDirectory(folder, name, nullptr, search_.context);
        FileStatus status;
        std::string found = direct + name;
        if (!cache_.Status(found, status)) {
            if (GetFileStatus(found, status, false))
                return false; // a link pointing nowhere
            const std::string entry = cache_.FolderEntryIgnoringCase(direct, name);
            if (entry.empty())
                return !cache_.Status(direct, status) && FindFileInDirectory(folder, name, nullptr, search_.context);
            found = direct + entry;
            if (!cache_.Status(found, status))
                return false;
        }
        if (status.kind == FileStatus::Kind::Folder)
            return false;
        name = found;
        return true;
    }

    void Reason(const std::string& text) {
        if (reasons_)
            reasons_->push_back(text);
    }

    FileTimeCache& cache_;
    const DependencySearch& search_;
    const std::string& folder_;
    int64_t objectTime_;
    std::vector<std::string>* reasons_;
};

} // namespace

bool ScanDependencies(FileTimeCache& cache, const DependencySearch& search, const std::string& folder,
                      const std::string& path, int64_t objectTime, std::vector<std::string>* reasons) {
    return Scanner(cache, search, folder, objectTime, reasons).ScanSource(path);
}

bool CollectDependencies(const FileTimeCache& cache, const std::string& folder, const std::string& path,
                         SourceDependencies& dependencies) {
    dependencies = {};
    const FileTimeCache::Entry* source = cache.Find(ScanKey(ReaderOfSource(path), folder, path));
    if (!source)
        return false;
    // A file read by two tools has an entry for each; it is one file to look at.
    std::unordered_set<const FileTimeCache::Entry*> seen{source};
    std::unordered_set<std::string> files, folders;
    std::vector<const FileTimeCache::Entry*> pending{source};
    while (!pending.empty()) {
        const FileTimeCache::Entry* entry = pending.back();
        pending.pop_back();
        if (!entry->complete)
            return false;
        if (files.insert(entry->path).second)
            dependencies.files.push_back({entry->path, entry->ownTime});
        for (const std::string& searched : entry->searchedFolders)
            if (folders.insert(searched).second)
                dependencies.folders.push_back(searched);
        for (const FileTimeCache::Entry* child : entry->includes)
            if (seen.insert(child).second)
                pending.push_back(child);
    }
    return true;
}

} // namespace qor

// The scan answers at the first reason to rebuild; what it learned on the way stays in the
// cache. Only a file whose include lines were all followed is marked complete, and only a
// complete entry answers later questions without a new look at the file.
#include "build/DependencyScan.h"

#include "common/TextFileLines.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qor {

// Walks the include tree of a source and compares the files' write times with that of the object.
// ScanDependencies sets up a Scanner whose Scan and ScanLines call each other: Scan gets a file's
// time, from the cache where it can, and ScanLines reads the lines, turns an include into a path
// through Resolve and hands that path back to Scan. The youngest time met below a file is passed
// up to its cache entry, so one walk can serve objects of different ages. The cache and the search
// data belong to the caller and must outlive the scan. FileTimeOf leaves `time` untouched when it
// returns false.
bool FileTimeOf(const std::string& path, const PathContext& context, int64_t& time) {
    std::string where = PathToFileSystem(path);
    if (!PathIsAbsolute(where) && !context.projectFolder.empty())
        where = PathJoin(context.projectFolder, where);
    FileStatus status;
    if (!GetStoredPathStatus(where, status) || status.kind == FileStatus::Kind::Folder)
        return false;
    time = status.modifiedTimeNs;
    return true;
}

namespace {

// What one line of a source names.
struct IncludeLine {
    enum class Kind { None, Invalid, Name } kind = Kind::None;
    std::string text; // the examined text (for the reason of invalid syntax) or the name
    bool system = false;
};

// The assembler and the C preprocessor both take an include written after blanks, so the scan
// does too: an indented include missed here would leave a stale object linked.
std::string_view SkipIndent(std::string_view line) {
    // A line of nothing but blanks gives npos here; the min turns that into the line's length, so
    // the result is an empty line and not an out-of-range cut.
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
    return line;
}

// For `#include <stdio.h>` the brackets are at 9 and 17, so the name is the 7 characters from 10.
// A line that names its file through a macro has no bracket or quote and stays Invalid, which
// ScanLines answers with a rebuild because the file cannot be known.
IncludeLine ParseCLine(std::string_view line) {
    IncludeLine result;
    line = SkipIndent(line);
    if (!line.starts_with("#include"))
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

// Reduces the spellings of an assembler include to one form, keyword, blank, name, before cutting
// the name out. `$INCWYX(Fw.wyx, 10)` becomes `$incwyx(fw.wyx, 10)`, loses the part from the
// comma, turns into `$incwyx fw.wyx` and yields `fw.wyx`.
IncludeLine ParseAsmLine(std::string_view line) {
    static constexpr std::array<std::string_view, 5> Keywords{"$include", "#include", "$embed", "$incwyx", "#incwyx"};
    IncludeLine result;
    line = SkipIndent(line);
    if (line.empty() || (line[0] != '$' && line[0] != '#'))
        return result;
    std::string text(line);
    // The whole line is lowered, the file name with it, so the name returned may differ in case
    // from the one on disk. The lookup in FindInFolder has to allow for that.
    for (char& c : text)
        c = AsciiToLower(c);
    // Views one of the constant keywords and not `text`, so it stays valid while `text` is cut and
    // reassigned below.
    std::string_view keyword;
    for (std::string_view candidate : Keywords)
        if (text.starts_with(candidate)) {
            keyword = candidate;
            break;
        }
    if (keyword.empty())
        return result;
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    text = text.substr(0, text.find(';'));
    if (keyword.ends_with("incwyx"))
        text = text.substr(0, text.find(','));
    for (char& c : text)
        if (c == '(' || c == ')')
            c = ' ';
    result.kind = IncludeLine::Kind::Invalid;
    result.text = text;
    // A keyword with nothing behind it, such as a bare `$include`, has no blank and is left
    // Invalid.
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return result;
    std::string name = text.substr(blank + 1);
    name.erase(0, name.find_first_not_of(' '));
    name = name.substr(0, name.find(' '));
    // The size test keeps an empty pair of quotes or brackets as it is; its two characters are
    // then caught by the length check in ScanLines.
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

class Scanner {
public:
    Scanner(FileTimeCache& cache, const DependencySearch& search, const std::string& folder, int64_t objectTime,
            std::vector<std::string>* reasons)
        : cache_(cache), search_(search), folder_(folder), objectTime_(objectTime), reasons_(reasons) {}

    // `name` becomes the name the cache knows the file by; `complete` tells whether the answer
    // covers everything below the file.
    bool Scan(std::string& name, bool& complete) {
        complete = false;
        if (const FileTimeCache::Entry* entry = cache_.Find(name); entry && Answers(*entry))
            return AnswerFromCache(*entry, complete);
        int64_t time = 0;
        if (!FileTimeOf(name, search_.context, time)) {
            bool strict = name.size() < 2 || HasSuffixNoCase(name, ".c");
            if (name.find_first_of("\\/") != std::string::npos) {
                strict = true;
            } else if (!FindFileInDirectory(folder_, name, nullptr, search_.context) &&
                       !FindFileInDirectories(search_.includeFolders, name, nullptr, search_.context)) {
                complete = true; // a file found nowhere is no reason to rebuild
                return false;
            }
            // The folder search may have replaced the name with a full path, and the file may
            // already be known to the cache under that path.
            if (const FileTimeCache::Entry* entry = cache_.Find(name); entry && Answers(*entry))
                return AnswerFromCache(*entry, complete);
            if (!FileTimeOf(name, search_.context, time)) {
                complete = true;
                return false;
            }
            if (strict) {
                Reason(name + ": File not found");
                return true;
            }
        }
        // The entry must exist before ScanLines runs, which uses the result of Find without a null
        // check.
        cache_.Set(name, time);
        // Equal times count as up to date: with an object of 1000, a file of 1000 passes and one
        // of 1001 asks for a rebuild.
        if (time > objectTime_) {
            Reason(name + ": Object is older");
            return true;
        }
        return ScanLines(name, complete);
    }

private:
    // A finished scan answers; so does one still running, which only an include cycle reaches
    // (its answer then covers what was seen so far, and the asker is not complete).
    static bool Answers(const FileTimeCache::Entry& entry) {
        return entry.youngest != 0 && (entry.complete || entry.scanning);
    }

    // Compares the stored youngest time with this object's own time, so the same entry can clear
    // one object and reject another: a youngest of 500 is fine for an object of 600 and too new
    // for one of 400.
    bool AnswerFromCache(const FileTimeCache::Entry& entry, bool& complete) {
        complete = entry.complete;
        if (entry.youngest <= objectTime_)
            return false;
        Reason(entry.name + ": Dependencies are younger");
        return true;
    }

    bool ScanLines(const std::string& name, bool& complete) {
        std::string where = PathToFileSystem(name);
        if (!PathIsAbsolute(where) && !search_.context.projectFolder.empty())
            where = PathJoin(search_.context.projectFolder, where);
        TextFileLines lines;
        // A file that has a time but cannot be read might include anything, so the answer is to
        // rebuild.
        if (!lines.Load(where))
            return true;
        // Files with other suffixes, embedded ones included, are read by the assembler's rules.
        const bool cLike = HasSuffixNoCase(name, ".h") || HasSuffixNoCase(name, ".c");
        // This reference is still used after the recursive Scan calls have added entries, so the
        // cache must not move its entries when it grows.
        FileTimeCache::Entry& entry = *cache_.Find(name);
        // Stops endless recursion. If a.h includes b.h and b.h includes a.h, the inner look at a.h
        // is answered from this running entry as not complete, so neither file is marked complete.
        entry.scanning = true;
        bool allComplete = true;
        for (std::string_view line : lines.Lines()) {
            const IncludeLine include = cLike ? ParseCLine(line) : ParseAsmLine(line);
            if (include.kind == IncludeLine::Kind::None)
                continue;
            if (include.kind == IncludeLine::Kind::Invalid) {
                Reason(name + ": '" + include.text + "', invalid include syntax");
                // Each exit from here on must clear the flag; an entry left as scanning would go
                // on answering from a partial scan.
                entry.scanning = false;
                return true;
            }
            if (include.text.size() <= 2) {
                entry.scanning = false;
                return true;
            }
            // The same name can lead to different files depending on the source's folder and on
            // quotes or angle brackets, so both are part of the key.
            const std::string key = folder_ + (include.system ? "\n<" : "\n\"") + include.text;
            std::string child;
            if (const std::string* known = cache_.Resolved(key)) {
                // Scan may rewrite the name it is given, so it gets a copy and the stored
                // resolution stays as it was.
                child = *known;
            } else {
                child = Resolve(include);
                cache_.SetResolved(key, child);
            }
            bool childComplete = false;
            const bool rebuild = Scan(child, childComplete);
            allComplete = allComplete && childComplete;
            // Done before the rebuild test, so the parent's entry learns the child's time even
            // when the scan ends here. `child` is read after Scan because the cache knows the file
            // by the name Scan left in it.
            cache_.RaiseYoungest(name, cache_.Youngest(child));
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

    // Angle brackets try only the first include folder and then assume the installation's; quotes
    // try the source's folder and then the include folders in order. A name found nowhere comes
    // back unresolved, and Scan decides what that means.
    std::string Resolve(const IncludeLine& include) {
        std::string name = PathToFileSystem(include.text);
        if (PathIsAbsolute(name))
            return name;
        if (include.system) {
            int64_t time = 0;
            if (!search_.includeFolders.empty()) {
                std::string first = PathJoin(search_.includeFolders.front(), name);
                if (FileTimeOf(first, search_.context, time))
                    return first;
            }
            return search_.installIncludeFolder + name;
        }
        if (FindInFolder(folder_, name))
            return name;
        for (const std::string& folder : search_.includeFolders)
            if (FindInFolder(folder, name))
                return name;
        return name;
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
        if (!GetFileStatus(found, status, false)) {
            const std::string entry = cache_.FolderEntryIgnoringCase(direct, name);
            // A miss in an existing folder is final. Only when the folder itself has no status is
            // the general search tried.
            if (entry.empty())
                return !GetFileStatus(direct, status) && FindFileInDirectory(folder, name, nullptr, search_.context);
            found = direct + entry;
        }
        if (!GetFileStatus(found, status) || status.kind == FileStatus::Kind::Folder)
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
    // Scan may rewrite the name, so it works on a copy of the caller's path.
    std::string name = path;
    bool complete = false;
    return Scanner(cache, search, folder, objectTime, reasons).Scan(name, complete);
}

} // namespace qor

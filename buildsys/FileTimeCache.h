// The file times one build has looked at. A header that many sources include is examined once:
// its own time, and the youngest time of everything it includes, stay here for the whole build.
//
// An entry answers for the headers below it only once its scan ran to the end (`complete`). A
// scan that stops at the first newer file has not seen the rest of the file's includes, and a
// later source with a younger object must not be judged against that part of the tree.
#pragma once
#include "common/Paths.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

class FileTimeCache {
public:
    struct Entry {
        std::unique_ptr<Entry> next;
        int64_t ownTime = 0;
        int64_t youngest = 0;  // of the file and all it includes, as far as scanned
        bool complete = false; // every include line was scanned
        bool scanning = false; // its scan is running (an include cycle leads back to it)
        std::string name;      // the key it was set under
        std::string path;      // the file, where the key says more than its path (empty otherwise)
        // What its include lines led to, as far as scanned: the entries of the files they name,
        // and every folder a name was looked for in where a file appearing would change what
        // the line names. A complete entry's closure is what a build of it reads.
        std::vector<Entry*> includes;
        std::vector<std::string> searchedFolders;
    };

    // Where an include name was found (empty: nowhere) and the folders looked in on the way.
    struct Resolution {
        std::string path;
        std::vector<std::string> searchedFolders;
    };

    // The buckets a new cache starts with; a cache that holds four times as many entries as
    // buckets gets four times the buckets, so that a project of thousands of sources keeps its
    // chains short. A grown cache places names by the library's string hash: the ELF hash puts
    // names that differ in a few digits ("c1.c" to "c8000.c") into a few hundred buckets.
    static constexpr size_t BucketCount = 193;

    FileTimeCache();
    FileTimeCache(const FileTimeCache&) = delete;
    FileTimeCache& operator=(const FileTimeCache&) = delete;
    ~FileTimeCache() { Clear(); }

    // The ELF string hash of a name with the first byte shifted left by 17 bits.
    static uint32_t HashOf(const std::string& name);
    // The bucket of a name in a cache of BucketCount buckets.
    static size_t BucketOf(const std::string& name) { return HashOf(name) % BucketCount; }

    Entry* Find(const std::string& name);
    const Entry* Find(const std::string& name) const;
    // Records the file's own time; a new entry starts with it as its youngest time too.
    Entry& Set(const std::string& name, int64_t time);
    // Raises the youngest time of an existing entry.
    void RaiseYoungest(const std::string& name, int64_t time);
    // 0 when there is no entry.
    int64_t Youngest(const std::string& name) const;
    int64_t OwnTime(const std::string& name) const;
    void Clear();

    // The paths include names were resolved to in this build, by a key of the caller's: a name
    // that many sources include is looked up once (a miss reads a whole folder for a name that
    // differs only in case). Null when the key was not resolved yet.
    const Resolution* Resolved(const std::string& key) const;
    void SetResolved(const std::string& key, Resolution resolution) { resolved_[key] = std::move(resolution); }

    // The one entry of a folder ("/"-terminated file-system path) whose name equals `name`
    // ignoring case; empty when there is none or several. The folder is read once per build:
    // an include missing from the source's folder is looked for there by every source.
    std::string FolderEntryIgnoringCase(const std::string& folder, const std::string& name);

    // GetFileStatus (links followed) of a file-system path, looked at once per build: the scan
    // asks about a header when it finds it and again when it times it, and about a search
    // folder for every name missing from it. Only for the scan's inputs: a build's outputs
    // change while it runs.
    bool Status(const std::string& fileSystemPath, FileStatus& status);

    // The files Status found dated after the moment it looked (clock skew, or a copy from a
    // machine whose clock runs ahead), with how far ahead in nanoseconds: an object made now
    // is older than such a file, whatever it was made from.
    struct FutureFile {
        std::string path;
        int64_t aheadNs = 0;
    };
    const std::vector<FutureFile>& FutureFiles() const { return futureFiles_; }

private:
    size_t BucketIn(size_t buckets, const std::string& name) const;
    std::unique_ptr<Entry>& Bucket(const std::string& name) { return buckets_[BucketIn(buckets_.size(), name)]; }
    void Grow();

    std::vector<std::unique_ptr<Entry>> buckets_;
    size_t entries_ = 0;
    // Per folder: upper-case entry name to the entry's name, "" where names differ only in case.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> folders_;
    std::unordered_map<std::string, Resolution> resolved_;
    std::unordered_map<std::string, std::optional<FileStatus>> statuses_; // nullopt: nothing there
    std::vector<FutureFile> futureFiles_;
};

} // namespace qor

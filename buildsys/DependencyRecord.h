// What the last build found each source to read, kept beside the image, so that the next
// question whether an object is current looks at file times only and reads no source. A source
// is taken from the record only while everything the record says still holds: the object is the
// one the record was made for, every file it lists has the time it had, and no folder where a
// new file would change what an include line names has changed. Anything else, an unreadable or
// incomplete record among it, sends the source back to the full scan, which is never less
// right than the record.
//
// The record is an output of the build like the objects: a lost or damaged one costs one full
// scan, never a wrong answer.
#pragma once
#include "buildsys/DependencyScan.h"
#include "buildsys/FileTimeCache.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

class DependencyRecord {
public:
    // A file or folder with its time (nanoseconds; for a folder 0 when it was not there). The
    // headers many sources read are named once.
    struct Stamp {
        std::string path;
        int64_t time = 0;
    };
    struct Entry {
        int64_t objectTime = 0;
        std::vector<uint32_t> files;   // the source first, as the project names it; then file-system paths
        std::vector<uint32_t> folders; // file-system paths ending with '/'
    };

    uint64_t searchDigest = 0; // of where names are looked for and the program that looks
    std::vector<Stamp> stamps;
    std::map<std::string, Entry> sources; // by the project's path of the source

    // The entry of a source, its stamps taken over from another record.
    void Add(const std::string& source, const DependencyRecord& from, const Entry& entry);
    // The entry of a source a scan found current (or that was just built), with the folders'
    // times the cache gives.
    void Add(const std::string& source, FileTimeCache& cache, const SourceDependencies& dependencies,
             int64_t objectTime);

private:
    uint32_t StampOf(const std::string& path, int64_t time);

    std::unordered_map<std::string, uint32_t> stampIndex_; // time, blank, path
    size_t indexed_ = 0;                                   // stamps in the index
};

// Where names are looked for, and the program (its path and time) whose scan made the record:
// a record made under other search folders or by another program is not used.
uint64_t DigestDependencySearch(const DependencySearch& search, const std::string& program, int64_t programTime);

// None when the file is missing, damaged or incomplete.
std::optional<DependencyRecord> ReadDependencyRecord(const std::string& path);
// Stamps no entry names are left out.
bool WriteDependencyRecord(const std::string& path, const DependencyRecord& record);

enum class RecordAnswer {
    Current, // nothing the source reads changed
    Rebuild, // a file it read is newer than the object, has another time than it had, or is gone
    Unknown, // something changed that only a scan can judge
};

// Judges objects by the entries of one record, looking at each stamp once.
class RecordCheck {
public:
    RecordCheck(const DependencyRecord& record, FileTimeCache& cache, const PathContext& context);

    // Judges an object (written at `objectTime`) by the entry; each reason found is appended to
    // `reasons` when given.
    RecordAnswer Check(const DependencyRecord::Entry& entry, int64_t objectTime, std::vector<std::string>* reasons);

private:
    static constexpr int64_t NotLooked = INT64_MIN;
    static constexpr int64_t Missing = INT64_MIN + 1;
    // The stamp's time now; Missing when nothing is there (a folder that is not there: 0).
    int64_t Now(uint32_t stamp, bool source, bool folder);

    const DependencyRecord& record_;
    FileTimeCache& cache_;
    const PathContext& context_;
    std::vector<int64_t> now_;
};

// Whether a scan found the source to read other files than the entry lists (an include that
// now names another file, one found where none was).
bool ReadsOtherFiles(const DependencyRecord& record, const DependencyRecord::Entry& entry,
                     const SourceDependencies& dependencies);

} // namespace qor

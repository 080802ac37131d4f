// The record is a text of tagged lines, one source after the other, closed by a line that counts
// the sources and carries a checksum of everything before it: a record cut short or changed by
// anyone but its writer is refused whole. Times and digests are plain numbers, so the reader
// needs nothing but the lines.
#include "buildsys/DependencyRecord.h"

#include "common/BoundedFileRead.h"
#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"

#include <charconv>
#include <string_view>
#include <unordered_set>

namespace qor {

namespace {

constexpr std::string_view FirstLine = "QORLAN DEPENDENCIES 1";
// Far above any project's record; a larger file is not one of ours.
constexpr size_t MaxRecordBytes = size_t{512} << 20;

class Fnv {
public:
    void Add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash_ ^= c;
            hash_ *= 0x100000001B3ull;
        }
    }
    void Line(std::string_view text) {
        Add(text);
        Add("\n");
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::string Hex16(uint64_t value) {
    char text[16];
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[i] = "0123456789ABCDEF"[value & 15];
    return std::string(text, 16);
}

template <typename T>
bool ParseWhole(std::string_view text, T& value, int base = 10) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && at == end && !text.empty();
}

// "<tag> <rest>": the rest when the line has the tag.
bool Tagged(std::string_view line, std::string_view tag, std::string_view& rest) {
    if (line.size() <= tag.size() || !line.starts_with(tag) || line[tag.size()] != ' ')
        return false;
    rest = line.substr(tag.size() + 1);
    return true;
}

bool StorablePath(const std::string& path) {
    // Two searches for one character each: find_first_of looks up every character in the set.
    return !path.empty() && path.find('\r') == std::string::npos && path.find('\n') == std::string::npos;
}

// "<tag> <id> <id> ...": ids of stamps the record has.
bool ParseIds(std::string_view text, size_t stamps, std::vector<uint32_t>& ids) {
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        uint32_t id = 0;
        if (!ParseWhole(text.substr(0, blank), id) || id >= stamps)
            return false;
        ids.push_back(id);
        if (blank == std::string_view::npos)
            break;
        text.remove_prefix(blank + 1);
        if (text.empty())
            return false;
    }
    return true;
}

// "<tag> <id> <id> ..." with the ids renumbered, into `line`.
void IdsLine(std::string& line, std::string_view tag, const std::vector<uint32_t>& ids,
             const std::vector<uint32_t>& renumbered) {
    line.assign(tag);
    for (const uint32_t id : ids) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, renumbered[id]).ptr;
        line += ' ';
        line.append(digits, end);
    }
}

} // namespace

uint32_t DependencyRecord::StampOf(const std::string& path, int64_t time) {
    // Stamps read from a file are indexed at the first entry added to the record.
    for (; indexed_ < stamps.size(); ++indexed_)
        stampIndex_.try_emplace(std::to_string(stamps[indexed_].time) + ' ' + stamps[indexed_].path,
                                static_cast<uint32_t>(indexed_));
    const auto [at, added] =
        stampIndex_.try_emplace(std::to_string(time) + ' ' + path, static_cast<uint32_t>(stamps.size()));
    if (added) {
        stamps.push_back({path, time});
        ++indexed_;
    }
    return at->second;
}

void DependencyRecord::Add(const std::string& source, const DependencyRecord& from, const Entry& entry) {
    Entry& added = sources[source];
    added = {entry.objectTime, {}, {}};
    for (const uint32_t id : entry.files)
        added.files.push_back(StampOf(from.stamps[id].path, from.stamps[id].time));
    for (const uint32_t id : entry.folders)
        added.folders.push_back(StampOf(from.stamps[id].path, from.stamps[id].time));
}

void DependencyRecord::Add(const std::string& source, FileTimeCache& cache, const SourceDependencies& dependencies,
                           int64_t objectTime) {
    Entry& added = sources[source];
    added = {objectTime, {}, {}};
    for (const SourceDependencies::File& file : dependencies.files)
        added.files.push_back(StampOf(file.path, file.time));
    for (const std::string& folder : dependencies.folders) {
        FileStatus status;
        added.folders.push_back(StampOf(folder, cache.Status(folder, status) ? status.modifiedTimeNs : 0));
    }
}

uint64_t DigestDependencySearch(const DependencySearch& search, const std::string& program, int64_t programTime) {
    Fnv digest;
    digest.Line(std::to_string(search.includeFolders.size()));
    for (const std::string& folder : search.includeFolders)
        digest.Line(folder);
    digest.Line(search.installIncludeFolder);
    digest.Line(search.context.projectFolder);
    digest.Line(program);
    digest.Line(std::to_string(programTime));
    return digest.Value();
}

std::optional<DependencyRecord> ReadDependencyRecord(const std::string& path) {
    std::string text, error;
    if (!ReadWholeFile(path, MaxRecordBytes, text, error))
        return std::nullopt;
    DependencyRecord record;
    Fnv checksum;
    DependencyRecord::Entry* entry = nullptr;
    size_t index = 0;
    bool ok = true, closed = false;
    ForEachLine(text, [&](std::string_view line) {
        if (!ok)
            return;
        std::string_view rest;
        if (closed) {
            ok = false; // nothing may follow the closing line
        } else if (index++ == 0) {
            ok = line == FirstLine;
        } else if (Tagged(line, "end", rest)) {
            const size_t blank = rest.find(' ');
            size_t count = 0;
            uint64_t sum = 0;
            ok = blank != std::string_view::npos && ParseWhole(rest.substr(0, blank), count) &&
                 rest.size() - blank - 1 == 16 && ParseWhole(rest.substr(blank + 1), sum, 16) &&
                 count == record.sources.size() && sum == checksum.Value() && (!entry || !entry->files.empty());
            closed = true;
            return;
        } else if (index == 2) {
            ok = Tagged(line, "search", rest) && rest.size() == 16 && ParseWhole(rest, record.searchDigest, 16);
        } else if (Tagged(line, "stamp", rest)) {
            const size_t blank = rest.find(' ');
            DependencyRecord::Stamp stamp;
            ok = !entry && blank != std::string_view::npos && blank + 1 < rest.size() &&
                 ParseWhole(rest.substr(0, blank), stamp.time);
            if (ok) {
                stamp.path = std::string(rest.substr(blank + 1));
                record.stamps.push_back(std::move(stamp));
            }
        } else if (Tagged(line, "source", rest)) {
            // The one before has its files.
            ok = !entry || !entry->files.empty();
            const auto [at, added] = record.sources.try_emplace(std::string(rest));
            ok = ok && added;
            entry = &at->second;
        } else if (Tagged(line, "object", rest)) {
            ok = entry && entry->files.empty() && ParseWhole(rest, entry->objectTime);
        } else if (Tagged(line, "files", rest)) {
            ok = entry && entry->files.empty() && ParseIds(rest, record.stamps.size(), entry->files);
        } else if (Tagged(line, "folders", rest)) {
            ok = entry && !entry->files.empty() && entry->folders.empty() &&
                 ParseIds(rest, record.stamps.size(), entry->folders);
        } else {
            ok = false;
        }
        checksum.Line(line);
    });
    if (!ok || !closed)
        return std::nullopt;
    return record;
}

bool WriteDependencyRecord(const std::string& path, const DependencyRecord& record) {
    const auto written = [](const std::string& source, const DependencyRecord::Entry& entry) {
        return StorablePath(source) && !entry.files.empty(); // else that source is scanned next time
    };
    // Only the stamps some written entry names are kept, numbered in their order: entries
    // replaced since the record was read leave theirs behind.
    constexpr uint32_t Unused = UINT32_MAX;
    std::vector<uint32_t> renumbered(record.stamps.size(), Unused);
    for (const auto& [source, entry] : record.sources)
        if (written(source, entry)) {
            for (const uint32_t id : entry.files)
                renumbered[id] = 0;
            for (const uint32_t id : entry.folders)
                renumbered[id] = 0;
        }
    uint32_t kept = 0;
    for (size_t id = 0; id < record.stamps.size(); ++id) {
        if (renumbered[id] == Unused)
            continue;
        // A name the lines cannot hold: no entry can use it.
        if (!StorablePath(record.stamps[id].path))
            return false;
        renumbered[id] = kept++;
    }
    // Made again by any build, like an object: no wait for the disk.
    const RebuildableOutputs rebuildable;
    ReplacingFile file;
    if (!file.Open(path))
        return false;
    Fnv checksum;
    const auto put = [&](std::string_view line) {
        checksum.Line(line);
        file.WriteLine(line);
    };
    put(FirstLine);
    put("search " + Hex16(record.searchDigest));
    std::string line;
    for (size_t id = 0; id < record.stamps.size(); ++id)
        if (renumbered[id] != Unused) {
            line = "stamp " + std::to_string(record.stamps[id].time) + ' ';
            line += record.stamps[id].path;
            put(line);
        }
    size_t count = 0;
    for (const auto& [source, entry] : record.sources) {
        if (!written(source, entry))
            continue;
        put("source " + source);
        put("object " + std::to_string(entry.objectTime));
        IdsLine(line, "files", entry.files, renumbered);
        put(line);
        if (!entry.folders.empty()) {
            IdsLine(line, "folders", entry.folders, renumbered);
            put(line);
        }
        ++count;
    }
    file.WriteLine("end " + std::to_string(count) + " " + Hex16(checksum.Value()));
    return file.Commit();
}

RecordCheck::RecordCheck(const DependencyRecord& record, FileTimeCache& cache, const PathContext& context)
    : record_(record), cache_(cache), context_(context), now_(record.stamps.size(), NotLooked) {}

int64_t RecordCheck::Now(uint32_t stamp, bool source, bool folder) {
    int64_t& now = now_[stamp];
    if (now != NotLooked)
        return now;
    const std::string& path = record_.stamps[stamp].path;
    FileStatus status;
    int64_t time = 0;
    if (source) // as the project names it, found ignoring case where needed
        now = CachedFileTimeOf(cache_, path, context_, time) ? time : Missing;
    else if (folder)
        now = cache_.Status(path, status) ? status.modifiedTimeNs : 0;
    else
        now = cache_.Status(path, status) && status.kind != FileStatus::Kind::Folder ? status.modifiedTimeNs : Missing;
    return now;
}

RecordAnswer RecordCheck::Check(const DependencyRecord::Entry& entry, int64_t objectTime,
                                std::vector<std::string>* reasons) {
    const auto reason = [reasons](const std::string& text) {
        if (reasons)
            reasons->push_back(text);
    };
    if (entry.objectTime != objectTime || entry.files.empty())
        return RecordAnswer::Unknown;
    for (size_t i = 0; i < entry.files.size(); ++i) {
        const DependencyRecord::Stamp& file = record_.stamps[entry.files[i]];
        const int64_t time = Now(entry.files[i], i == 0, false);
        // A file the last build read that is gone now: the build would read another in its place
        // or fail; either way the object is not what a build makes now.
        if (time == Missing) {
            reason(file.path + ": File not found");
            return RecordAnswer::Rebuild;
        }
        if (time > objectTime) {
            reason(file.path + ": Object is older");
            return RecordAnswer::Rebuild;
        }
        // Changed but older than the object: put back from a copy, or saved while the build
        // that made the object ran (the record keeps the time read before the tool did). Either
        // way the object may not be what the file now says.
        if (time != file.time) {
            reason(file.path + ": File changed since the object was made");
            return RecordAnswer::Rebuild;
        }
    }
    for (const uint32_t folder : entry.folders)
        if (Now(folder, false, true) != record_.stamps[folder].time)
            return RecordAnswer::Unknown;
    return RecordAnswer::Current;
}

bool ReadsOtherFiles(const DependencyRecord& record, const DependencyRecord::Entry& entry,
                     const SourceDependencies& dependencies) {
    if (entry.files.size() != dependencies.files.size())
        return true;
    std::unordered_set<std::string> recorded;
    for (const uint32_t id : entry.files)
        recorded.insert(record.stamps[id].path);
    for (const SourceDependencies::File& file : dependencies.files)
        if (!recorded.contains(file.path))
            return true;
    return false;
}

} // namespace qor

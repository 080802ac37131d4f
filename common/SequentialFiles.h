// Whole-file readers and writers for text handled as lines. A file is read with one read into
// one buffer and its lines are handed out as views into that buffer; a writer collects lines in
// a buffer and replaces the file in one go. The build keeps the files it has read in a
// SequentialReadCache so that an include file is read once per build.
//
// Lines end at LF, CR LF or a lone CR; a run of CRs directly before an LF belongs to that one
// line end. Bytes are data: NUL and 0x80-0xFF stay in the lines.
#pragma once
#include "common/ReplacingFile.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class AsmSourcefile;
struct FileStatus;

// Walks the lines of a text in one pass, also over long runs of CRs. Line ends are found with
// memchr, and each of the next LF and CR is searched for again only once the scan has passed
// it: a text without CRs is searched for them once.
class LineScanner {
public:
    explicit LineScanner(std::string_view text);
    // The next line without its line end, and whether a line end followed it; false when the
    // text is used up.
    bool Next(std::string_view& line, bool& ended) {
        if (pos_ == end_)
            return false;
        if (nextLf_ < pos_)
            nextLf_ = Find('\n');
        if (nextCr_ < pos_)
            nextCr_ = Find('\r');
        const char* at = nextLf_ < nextCr_ ? nextLf_ : nextCr_;
        line = std::string_view(pos_, static_cast<size_t>(at - pos_));
        ended = at != end_;
        pos_ = !ended ? end_ : at == nextCr_ ? AfterCr(at) : at + 1;
        return true;
    }

private:
    // The first c from pos_ on; end_ when there is none.
    const char* Find(char c) const {
        const void* found = std::memchr(pos_, c, static_cast<size_t>(end_ - pos_));
        return found ? static_cast<const char*>(found) : end_;
    }
    // Where the line after the one that the CR at `at` ends begins.
    const char* AfterCr(const char* at);

    const char* pos_;
    const char* end_;
    const char* nextLf_;
    const char* nextCr_;
    const char* loneCrsUntil_; // the CRs before this end lines on their own
};

// Hands every line of the text, without its line end, to add (inlined: no call per line);
// true when there was a line. A final line end gives no empty last line.
template <typename Add>
bool ForEachLine(std::string_view text, Add add) {
    LineScanner scanner(text);
    std::string_view line;
    bool ended = false;
    bool added = false;
    for (; scanner.Next(line, ended); added = true)
        add(line);
    return added;
}

// Writes data as the new content of the file at path through a ReplacingFile, so a failed write
// leaves the old file as it was.
bool ReplaceFileContents(const std::string& path, std::string_view data, FileReaders readers = FileReaders::AsBefore);

// A file's content in one buffer with a terminating zero behind it.
class BufferedFile {
public:
    virtual ~BufferedFile() = default;

    const char* Buffer() const { return buffer_.c_str(); }
    std::string_view Content() const { return buffer_; }
    size_t Length() const { return buffer_.size(); }
    // Bytes reserved for appending; 0 for a file that was read.
    size_t Capacity() const { return capacity_; }
    // Moves the content out, leaving the file empty.
    std::string TakeBuffer() {
        std::string content = std::move(buffer_);
        buffer_.clear();
        capacity_ = 0;
        return content;
    }

protected:
    std::string buffer_;
    size_t capacity_ = 0;
};

class SequentialReadFile : public BufferedFile {
public:
    SequentialReadFile() = default;
    SequentialReadFile(const SequentialReadFile&) = delete;
    SequentialReadFile& operator=(const SequentialReadFile&) = delete;

    // Reads the whole file named by a stored path (found ignoring case when the exact name is
    // missing). False when the file cannot be opened or is no regular file (nothing is kept), or
    // when reading fails part way (what was read before is kept).
    bool Open(const std::string& path);

    // Appends the lines; true when at least one line was added. A final line end gives no empty
    // last line.
    bool Read(std::vector<std::string>& lines) const;
    bool Read(AsmSourcefile& source) const;
};

class SequentialWriteFile : public BufferedFile {
public:
    // Appends the text and CR LF; the buffer grows by doubling from 2048 bytes.
    bool AppendLine(std::string_view text);
    // Replaces the file's content with the buffer (see ReplaceFileContents).
    bool WriteToFile(const std::string& path) const;
};

// Files read once per build, found again by the file they resolve to: two spellings that name
// one file give one entry, two files whose names differ only in case give two.
class SequentialReadCache {
public:
    class CachedFile : public SequentialReadFile {
    public:
        // The path the file was first asked for.
        const std::string& Name() const { return name_; }

    private:
        friend class SequentialReadCache;
        std::string name_;
    };

    // The cached file, read now when it is not cached yet; null for an empty path or a file
    // that cannot be read (which is then not cached).
    const CachedFile* Get(const std::string& path);
    // The same for a file the caller has found already: its path as the file system spells it
    // and its status (links followed). Nothing more is looked up for a file cached before.
    const CachedFile* GetFound(const std::string& path, const std::string& found, const FileStatus& status);
    size_t Count() const { return files_.size(); }
    void Clear() {
        byIdentity_.clear();
        files_.clear();
    }

private:
    // The file system's name of a file: equal for every spelling of it.
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& identity) const {
            return std::hash<uint64_t>()(identity.inode * 0x9E3779B97F4A7C15u ^ identity.device);
        }
    };

    std::vector<std::unique_ptr<CachedFile>> files_;
    // Every entry of files_ by its identity; a build with thousands of include files looks each
    // one up without walking the list.
    std::unordered_map<Identity, const CachedFile*, IdentityHash> byIdentity_;
};

} // namespace qor

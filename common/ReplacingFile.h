// Writing files without ever harming another file: new content goes to a temporary file beside
// the file it is for and takes that file's place only once it is whole, and a file that is
// created is never one that was there already.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qor {

// Who may read a replaced file: as before (a new file as a plain creation makes it), or its
// owner only, for files that hold a secret.
enum class FileReaders { AsBefore, OwnerOnly };

// The new content of one file, written while it is made. Until the commit the old file stays as
// it was; after a failed write the commit fails, and a replacement that ends without a commit
// leaves the old file untouched and nothing beside it. The content has no name in the folder
// until the commit where the file system allows it, so that a process killed while writing
// leaves nothing either. A replaced file keeps its permissions unless `readers` says otherwise;
// a symbolic link keeps pointing at the file it names.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Discard(); }

    // Starts the replacement of the file at a file-system path. False when there is no path, the
    // file is no regular file or is read-only, or no temporary can be made beside it.
    bool Open(const std::string& path, FileReaders readers = FileReaders::AsBefore);
    bool IsOpen() const { return fd_ >= 0; }

    // Appends the bytes; false when they, or any bytes before them, could not be written.
    bool Write(std::string_view bytes);
    // Appends the line and CR LF. Lines are many and mostly short: they are gathered by copies
    // into a chunk of bounded size that goes out whole, so writing one costs no call.
    bool WriteLine(std::string_view line) {
        const size_t size = line.size() + 2;
        if (size > chunkSize_ - used_ || failed_)
            return WriteLineAfterChunk(line);
        char* at = chunk_.get() + used_;
        std::memcpy(at, line.data(), line.size());
        at[line.size()] = '\r';
        at[line.size() + 1] = '\n';
        used_ += size;
        return true;
    }
    // Empties the content written so far, so that it is made again from the start; a failed
    // write is forgotten with it.
    bool Rewind();
    // Makes the content the file: its permissions, the data on disk (not waited for while
    // RebuildableOutputs is active), then the rename. False, with the old file kept, when any
    // write failed or one of those steps fails.
    bool Commit();
    // Ends the replacement without a commit: the temporary is removed.
    void Discard();
    // How many commits of this process have waited for their data to reach the disk: what a
    // build that should wait for none shows its waits by.
    static uint64_t DiskWaits();

private:
    // A file's first chunk is small, and each one after a full chunk twice as large up to the
    // largest: most files a build writes are small (the listing of a short source), and a large
    // one reaches the largest chunk after a few writes.
    static constexpr size_t FirstChunkSize = 16 * 1024;
    static constexpr size_t ChunkSize = 64 * 1024;
    // Once this much has been written since the last time, it is started on its way to the
    // disk while more is written, so that the commit's wait for the data is for the last part
    // only: a large listing's fsync had waited for all of it at the end.
    static constexpr uint64_t WritebackStep = 8 * 1024 * 1024;

    // WriteLine for a line that does not fit the chunk (or the first line, before there is one).
    bool WriteLineAfterChunk(std::string_view line);
    // Writes out the gathered lines.
    bool Flush();
    bool WriteOut(std::string_view bytes);
    void StartWriteback();
    void ReleaseChunk();

    int fd_ = -1;
    bool failed_ = false;
    FileReaders readers_ = FileReaders::AsBefore;
    bool replacing_ = false;      // the file was there
    uint32_t oldPermissions_ = 0; // of the file that was there
    std::string target_;
    // Named at the commit when unnamed_; named from the start otherwise.
    std::string temporary_;
    bool unnamed_ = false;
    std::unique_ptr<char[]> chunk_;
    size_t chunkSize_ = 0; // 0 while there is no chunk
    size_t used_ = 0;
    uint64_t written_ = 0;        // bytes in the content
    uint64_t writebackStart_ = 0; // the first byte not yet started on its way to the disk
};

// While one lives on a thread, the files that thread commits are outputs that a build makes
// again (objects, listings, images, maps): a commit renames without waiting for the data to
// reach the disk, as other build tools do. The rename still never shows half a file; after a
// crash of the machine such a file may be empty, and the next Rebuild All makes it anew. A
// user's files (project, sources, settings) are saved outside any such scope and stay durable.
class RebuildableOutputs {
public:
    RebuildableOutputs();
    ~RebuildableOutputs();
    RebuildableOutputs(const RebuildableOutputs&) = delete;
    RebuildableOutputs& operator=(const RebuildableOutputs&) = delete;

    // Whether the files committed on this thread now are such outputs.
    static bool Active();

private:
    bool wasActive_;
};

// Creates the file empty; a file that is there already, or appeared since the caller looked,
// is never truncated: then the result is false, as it is when the file cannot be created.
bool CreateEmptyFile(const std::string& path);

// A regular file that is there (the file a replacement of the path would write), held open to
// add data at its end, as a file that gains a few lines at a time many times over: opening it
// for each addition cost more than the addition.
class AppendingFile {
public:
    AppendingFile() = default;
    AppendingFile(AppendingFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}
    AppendingFile& operator=(AppendingFile&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~AppendingFile() { Close(); }

    // False when there is no such regular file or it cannot be written.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Adds the data at the end. A write that fails takes off what it added, so the file holds
    // what it held before: false then.
    bool Append(std::string_view data);
    // False when the file was open and closing it reported an error (a write that did not
    // reach the file after all).
    bool Close();

private:
    int fd_ = -1;
    // What the file holds: the file is this program's own while it is held.
    int64_t size_ = 0;
};

} // namespace qor

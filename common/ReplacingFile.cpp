// Replacing files through a temporary beside them, and creating files exclusively.
#include "common/ReplacingFile.h"

#include "common/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace qor {
namespace {

std::atomic<uint64_t> diskWaits{0};

// Where to write a file named by a stored path: its folder as it exists (found ignoring case
// when needed), the file name as given.
std::string WritePathFor(const std::string& path) {
    std::string target = PathToFileSystem(path);
    std::string folder = PathDirectory(target);
    if (!folder.empty() && ::access(folder.c_str(), F_OK) != 0) {
        std::string existing = ResolveExistingPath(folder);
        if (!existing.empty()) {
            if (existing.back() != '/')
                existing += '/';
            target = existing + PathFileName(target);
        }
    }
    // Replacing a symbolic link would cut it; write the file it points at instead.
    FileStatus status;
    if (GetFileStatus(target, status, false) && status.kind == FileStatus::Kind::Link) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    return target;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Opens a file that this call creates: never one that is there already, not even one that
// appeared since the caller last looked.
int CreateNewFile(const std::string& fileSystemPath) {
    return ::open(fileSystemPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// Gives a new name beside the target to what `make` creates under the name it is handed (false
// and errno EEXIST when the name is taken): names are tried until one is free, so that no other
// file is overwritten.
template <typename Make>
bool MakeTemporaryBeside(const std::string& target, std::string& tempPath, Make make) {
    static std::atomic<unsigned> counter{0};
    std::string folder = PathDirectory(target);
    std::string base(1, '.');
    base += PathFileName(target);
    base += ".tmp";
    base += std::to_string(::getpid());
    base += '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + base + std::to_string(counter.fetch_add(1));
        if (make(tempPath))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A file without a name in the target's folder, or -1 where the file system has none or a
// name cannot be given to it later (through /proc).
int CreateUnnamedBeside(const std::string& target) {
    if (::access("/proc/self/fd", F_OK) != 0)
        return -1;
    const std::string folder = PathDirectory(target);
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// The file that a rename replaces is freed inside the rename when nothing else holds it, and
// with it the pages the system keeps of it: tens of milliseconds for a hundred megabytes. So a
// large one is held across the rename and let go on a short-lived thread of its own.
constexpr off_t LargeReplacedFile = 16 * 1024 * 1024;

int HoldLargeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < LargeReplacedFile) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void LetGoInBackground(int fd) {
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace

bool ReplacingFile::Open(const std::string& path, FileReaders readers) {
    Discard();
    if (path.empty())
        return false;
    target_ = WritePathFor(path);
    FileStatus old;
    replacing_ = GetFileStatus(target_, old);
    // Only a regular file is replaced. One made read-only stays as it is, as it would if it were
    // opened for writing (also for a user who could write it anyway).
    if (replacing_ &&
        (old.kind != FileStatus::Kind::File || (old.permissions & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0)) {
        return false;
    }
    oldPermissions_ = old.permissions;
    readers_ = readers;
    failed_ = false;
    written_ = 0;
    writebackStart_ = 0;
    // Unnamed until the commit, so that a run that never ends (killed) leaves nothing beside the
    // file; where the file system has no unnamed files, a named temporary stands in.
    fd_ = CreateUnnamedBeside(target_);
    unnamed_ = fd_ >= 0;
    if (!unnamed_)
        MakeTemporaryBeside(target_, temporary_, [this](const std::string& name) {
            fd_ = CreateNewFile(name);
            return fd_ >= 0;
        });
    return fd_ >= 0;
}

bool ReplacingFile::WriteOut(std::string_view bytes) {
    if (fd_ < 0 || failed_)
        return false;
    failed_ = !WriteAll(fd_, bytes);
    if (failed_)
        return false;
    written_ += bytes.size();
    StartWriteback();
    return true;
}

void ReplacingFile::StartWriteback() {
    const uint64_t pending = written_ - writebackStart_;
    if (pending < WritebackStep || RebuildableOutputs::Active())
        return;
    // Only starts the writing and does not wait for it; the commit's fsync still makes sure
    // of every byte, so a failure here changes nothing but the timing.
    static_cast<void>(::sync_file_range(fd_, static_cast<off_t>(writebackStart_), static_cast<off_t>(pending),
                                        SYNC_FILE_RANGE_WRITE));
    writebackStart_ = written_;
}

bool ReplacingFile::Flush() {
    const std::string_view gathered(chunk_.get(), used_);
    used_ = 0;
    return gathered.empty() ? fd_ >= 0 && !failed_ : WriteOut(gathered);
}

bool ReplacingFile::Write(std::string_view bytes) {
    return Flush() && WriteOut(bytes);
}

bool ReplacingFile::WriteLineAfterChunk(std::string_view line) {
    if (!Flush())
        return false;
    const size_t size = line.size() + 2;
    if (size > ChunkSize) // a line longer than the largest chunk goes by itself
        return WriteOut(line) && WriteOut("\r\n");
    // Here the chunk is full (or there is none yet): the next is larger, up to the largest.
    if (chunkSize_ < ChunkSize) {
        size_t next = chunkSize_ == 0 ? FirstChunkSize : 2 * chunkSize_;
        while (next < size)
            next *= 2;
        chunkSize_ = std::min(next, ChunkSize);
        // Left uncleared: only written bytes are ever read.
        chunk_ = std::make_unique_for_overwrite<char[]>(chunkSize_);
    }
    return WriteLine(line);
}

bool ReplacingFile::Rewind() {
    if (fd_ < 0)
        return false;
    used_ = 0;
    written_ = 0;
    writebackStart_ = 0;
    failed_ = ::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0;
    return !failed_;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0)
        return false;
    bool ok = Flush();
    if (ok) {
        // The temporary file is private; the file it becomes gets the old file's permissions,
        // or those a plain creation would give a new one.
        mode_t mode = static_cast<mode_t>(oldPermissions_);
        if (readers_ == FileReaders::OwnerOnly) {
            mode = 0600;
        } else if (!replacing_) {
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ok = ::fchmod(fd_, mode) == 0;
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave an
    // empty file where the old one was; a build's output may be made again instead.
    if (ok && !RebuildableOutputs::Active()) {
        diskWaits.fetch_add(1, std::memory_order_relaxed);
        ok = ::fsync(fd_) == 0;
    }
    // An unnamed file gets its temporary name only now, to be renamed at once.
    bool named = !unnamed_;
    if (ok && unnamed_) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        named = MakeTemporaryBeside(target_, temporary_, [&self](const std::string& name) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        });
        ok = named;
    }
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    ReleaseChunk();
    const int replaced = ok && replacing_ ? HoldLargeFile(target_) : -1;
    ok = ok && ::rename(temporary_.c_str(), target_.c_str()) == 0;
    LetGoInBackground(replaced);
    if (!ok && named)
        ::unlink(temporary_.c_str());
    return ok;
}

void ReplacingFile::ReleaseChunk() {
    chunk_.reset();
    chunkSize_ = 0;
    used_ = 0;
}

void ReplacingFile::Discard() {
    ReleaseChunk();
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (!unnamed_)
        ::unlink(temporary_.c_str());
}

namespace {
thread_local bool rebuildableOutputs = false;
} // namespace

RebuildableOutputs::RebuildableOutputs() : wasActive_(rebuildableOutputs) {
    rebuildableOutputs = true;
}

RebuildableOutputs::~RebuildableOutputs() {
    rebuildableOutputs = wasActive_;
}

uint64_t ReplacingFile::DiskWaits() {
    return diskWaits.load(std::memory_order_relaxed);
}

bool RebuildableOutputs::Active() {
    return rebuildableOutputs;
}

bool CreateEmptyFile(const std::string& path) {
    int fd = CreateNewFile(PathToFileSystem(path));
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool AppendingFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(WritePathFor(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = status.st_size;
    return true;
}

bool AppendingFile::Append(std::string_view data) {
    if (fd_ < 0)
        return false;
    if (WriteAll(fd_, data)) {
        size_ += static_cast<int64_t>(data.size());
        return true;
    }
    // A short write may have left part of the data; taking it off again is all that can be
    // done, whether or not that works.
    if (::ftruncate(fd_, size_) != 0) {
    }
    return false;
}

bool AppendingFile::Close() {
    if (fd_ < 0)
        return true;
    return ::close(std::exchange(fd_, -1)) == 0;
}

} // namespace qor

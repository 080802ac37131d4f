// Reading whole files into one buffer, splitting them into lines, and replacing files safely.
#include "common/SequentialFiles.h"

#include "common/AsmSourcefile.h"
#include "common/BoundedFileRead.h"
#include "common/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>

namespace qor {

LineScanner::LineScanner(std::string_view text)
    : pos_(text.data()), end_(text.data() + text.size()), nextLf_(end_), nextCr_(end_), loneCrsUntil_(pos_) {
    if (pos_ != end_) {
        nextLf_ = Find('\n');
        nextCr_ = Find('\r');
    }
}

const char* LineScanner::AfterCr(const char* at) {
    if (at < loneCrsUntil_)
        return at + 1;
    const char* after = at;
    while (after != end_ && *after == '\r')
        ++after;
    // CRs directly before an LF are one line end with it; any other CR ends a line alone.
    if (after != end_ && *after == '\n')
        return after + 1;
    loneCrsUntil_ = after;
    return at + 1;
}

namespace {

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

// A new file beside the target, created exclusively so that no other file is overwritten.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    std::string folder = PathDirectory(target);
    std::string base(1, '.');
    base += PathFileName(target);
    base += ".tmp";
    base += std::to_string(::getpid());
    base += '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + base + std::to_string(counter.fetch_add(1));
        int fd = CreateNewFile(tempPath);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view data, FileReaders readers) {
    return ReplaceFileContentsFrom(
        path, [data](const FileChunkSink& put) { return put(data); }, readers);
}

bool ReplaceFileContentsFrom(const std::string& path, const FileContentWriter& write, FileReaders readers) {
    if (path.empty())
        return false;
    std::string target = WritePathFor(path);
    FileStatus old;
    bool replacing = GetFileStatus(target, old);
    // Only a regular file is replaced. One made read-only stays as it is, as it would if it were
    // opened for writing (also for a user who could write it anyway).
    if (replacing &&
        (old.kind != FileStatus::Kind::File || (old.permissions & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        return false;
    }
    std::string tempPath;
    int fd = CreateTemporaryBeside(target, tempPath);
    if (fd < 0)
        return false;
    bool ok = false;
    try {
        ok = write([fd](std::string_view chunk) { return WriteAll(fd, chunk); });
    } catch (...) {
        // A writer that throws (out of memory) leaves neither the descriptor nor the temporary.
        ::close(fd);
        ::unlink(tempPath.c_str());
        throw;
    }
    if (ok) {
        // The temporary file is private; the file it becomes gets the old file's permissions,
        // or those a plain creation would give a new one.
        mode_t mode = static_cast<mode_t>(old.permissions);
        if (readers == FileReaders::OwnerOnly) {
            mode = 0600;
        } else if (!replacing) {
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ok = ::fchmod(fd, mode) == 0;
    }
    // The data must be on disk before the rename makes it the file, or a crash could leave an
    // empty file where the old one was.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

bool CreateEmptyFile(const std::string& path) {
    int fd = CreateNewFile(PathToFileSystem(path));
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool SequentialReadFile::Open(const std::string& path) {
    buffer_.clear();
    std::string error;
    // The name as written first; the search through names that differ in case only when
    // nothing opens under it.
    std::string found = DirectFileSystemPath(path);
    WholeFileRead read = WholeFileRead::NotOpened;
    if (!found.empty())
        read = ReadFileUpTo(found, std::numeric_limits<size_t>::max(), buffer_, error);
    if (read == WholeFileRead::NotOpened) {
        found = ResolveExistingPath(path);
        if (found.empty())
            return false;
        read = ReadFileUpTo(found, std::numeric_limits<size_t>::max(), buffer_, error);
    }
    return read == WholeFileRead::Complete;
}

bool SequentialReadFile::Read(std::vector<std::string>& lines) const {
    return ForEachLine(buffer_, [&lines](std::string_view line) { lines.emplace_back(line); });
}

bool SequentialReadFile::Read(AsmSourcefile& source) const {
    return source.AddLines(buffer_);
}

bool SequentialWriteFile::AppendLine(std::string_view text) {
    size_t need = buffer_.size() + text.size() + 3; // text, CR, LF, terminator
    if (need > capacity_) {
        size_t grown = capacity_ * 2;
        while (grown < need)
            grown = (grown ? grown : 1024) * 2;
        capacity_ = grown;
        buffer_.reserve(capacity_);
    }
    buffer_ += text;
    buffer_ += "\r\n";
    return true;
}

bool SequentialWriteFile::WriteToFile(const std::string& path) const {
    return ReplaceFileContents(path, buffer_);
}

const SequentialReadCache::CachedFile* SequentialReadCache::Get(const std::string& path) {
    if (path.empty())
        return nullptr;
    std::string found = ResolveExistingPath(path);
    FileStatus status;
    if (found.empty() || !GetFileStatus(found, status))
        return nullptr;
    for (const auto& file : files_) {
        if (file->device_ == status.device && file->inode_ == status.inode)
            return file.get();
    }
    auto file = std::make_unique<CachedFile>();
    if (!file->Open(found))
        return nullptr;
    file->name_ = path;
    file->device_ = status.device;
    file->inode_ = status.inode;
    files_.push_back(std::move(file));
    return files_.back().get();
}

} // namespace qor

// The bounded whole-file reader over POSIX calls.
#include "common/BoundedFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The contents read from the open file up to the bound; what is read after the bound is one
// probe byte that only tells whether the file goes on.
WholeFileRead ReadOpenFile(int fd, size_t sizeHint, size_t maxBytes, const std::string& path, std::string& contents,
                           std::string& error) {
    constexpr size_t MinimumGrowth = 8192;
    size_t got = 0;
    // A byte more than the file reports: the read that finds the end lands in it, so a file of
    // the size it reports is read without growing (and zero-filling) a second buffer.
    contents.resize(sizeHint < maxBytes ? sizeHint + 1 : maxBytes);
    for (;;) {
        if (got == contents.size() && got < maxBytes)
            contents.resize(got + std::min(std::max(got, MinimumGrowth), maxBytes - got));
        char probe = 0;
        const bool probing = got == contents.size();
        char* at = probing ? &probe : contents.data() + got;
        const ssize_t n = ::read(fd, at, probing ? 1 : contents.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "Cannot read " + path + ": " + std::strerror(errno);
            contents.resize(got);
            return WholeFileRead::Partial;
        }
        if (n == 0)
            break;
        if (probing) {
            error = "File " + path + " is larger than " + std::to_string(maxBytes) + " bytes";
            contents.clear();
            return WholeFileRead::NotOpened;
        }
        got += static_cast<size_t>(n);
    }
    contents.resize(got);
    return WholeFileRead::Complete;
}

} // namespace

WholeFileRead ReadFileUpTo(const std::string& path, size_t maxBytes, std::string& contents, std::string& error) {
    contents.clear();
    // Non-blocking, so that a pipe at the path cannot hang the open; only regular files are read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0) {
        error = "Cannot open " + path + ": " + std::strerror(errno);
        return WholeFileRead::NotOpened;
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "Cannot read " + path + ": not a file";
        return WholeFileRead::NotOpened;
    }
    try {
        return ReadOpenFile(file.Get(), static_cast<size_t>(st.st_size), maxBytes, path, contents, error);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    contents.clear();
    error = "Cannot read " + path + ": not enough memory";
    return WholeFileRead::NotOpened;
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error) {
    return ReadFileUpTo(path, maxBytes, contents, error) == WholeFileRead::Complete;
}

} // namespace qor

/*
 * Reads a regular file into a string in pieces of up to 8192 bytes and stops with an error once
 * the total would pass the caller's limit. The size is counted from the bytes that arrive, not
 * taken from fstat, so a file that grows during the read is still bounded.
 */
#include "platform/BoundedFileRead.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

namespace {

std::string ErrnoText(int err) {
    return std::strerror(err);
}

} // namespace

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error) {
    contents.clear();
    // Non-blocking, so that a pipe at the path cannot hang the open; only regular files are read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "Cannot open " + path + ": " + ErrnoText(errno);
        return false;
    }
    struct stat st {};
    // Asked of the open descriptor, so the answer is about the very file that is read below, even
    // if the path is renamed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "Cannot read " + path + ": not a file";
        ::close(fd);
        return false;
    }
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is built before the close, which may change errno.
            error = "Cannot read " + path + ": " + ErrnoText(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        if (contents.size() + static_cast<size_t>(n) > maxBytes) {
            error = "File " + path + " is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            contents.clear();
            return false;
        }
        contents.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

} // namespace qor

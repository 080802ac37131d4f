// flock locks belong to the open file: two opens in one process are two holders.
#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qor {

// Takes the lock by opening the file and asking flock without waiting; the descriptor kept in fd_
// carries the lock, and closing it lets go. Acquire releases first, since this object's older lock
// on the same path would refuse the new one. HeldElsewhere leaves error untouched.
FileLock::Result FileLock::Acquire(const std::string& path, std::string& error) {
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "Cannot create the lock file " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first because close may overwrite errno.
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK)
            return Result::HeldElsewhere;
        error = "Cannot lock " + path + ": " + std::strerror(cause);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Held;
}

void FileLock::Release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace qor

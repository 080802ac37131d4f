#include "platform/StopSignal.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qor {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0)
        close(fd_);
}

bool StopSignal::Raise() {
    if (fd_ < 0)
        return false;
    uint64_t one = 1;
    for (;;) {
        if (write(fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one))
            return true;
        if (errno != EINTR)
            return false;
    }
}

void StopSignal::Reset() {
    if (fd_ < 0)
        return;
    uint64_t count = 0;
    // The counter is emptied by one read; EAGAIN means it was not raised.
    while (read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

} // namespace qor

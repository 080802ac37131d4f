// A flag another thread can wait on with poll(): an eventfd that the owner raises to end a
// blocking wait (the reader thread of a serial port waits on its port and on this at once).
#pragma once

namespace qor {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // False only when the signal could not be created or written; the reason is in errno.
    bool Valid() const { return fd_ >= 0; }
    bool Raise();
    void Reset();
    // Readable while the signal is raised.
    int PollDescriptor() const { return fd_; }

private:
    int fd_;
};

} // namespace qor

// An advisory lock on a file, held while the object lives: a second holder, in this process or
// another, is refused at once instead of waiting. The operating system lets the lock go when
// the process ends, however it ends, so a killed holder never leaves it behind.
#pragma once
#include <string>

namespace qor {

class FileLock {
public:
    enum class Result { Held, HeldElsewhere, Failed };

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { Release(); }

    // Creates the file (mode 0600) when missing and locks it; on Failed `error` says why.
    Result Acquire(const std::string& path, std::string& error);
    void Release();

private:
    int fd_ = -1;
};

} // namespace qor

// One build at a time per configuration output: a second qorbuild (or an IDE) building the same
// image while one runs would write and delete the same objects and image under it. The lock is
// a FileLock on "<output folder>.<image name>.lock", held while the build runs.
#pragma once
#include "platform/FileLock.h"

#include <string>

namespace qor {

class BuildLock {
public:
    // Takes the lock for the image; false when another build holds it (`error` says so) or the
    // lock file cannot be made (`error` says why).
    bool Acquire(const std::string& imagePath, std::string& error);

private:
    FileLock lock_;
};

} // namespace qor

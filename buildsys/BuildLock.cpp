// The lock file sits beside the image, hidden, named after it.
#include "buildsys/BuildLock.h"

#include "common/Paths.h"

namespace qor {

bool BuildLock::Acquire(const std::string& imagePath, std::string& error) {
    const std::string image = PathToFileSystem(imagePath);
    const std::string path = PathDirectory(image) + "." + PathFileName(image) + ".lock";
    switch (lock_.Acquire(path, error)) {
    case FileLock::Result::Held:
        return true;
    case FileLock::Result::HeldElsewhere:
        error = "another build of " + image + " is running (" + path + ")";
        return false;
    case FileLock::Result::Failed:
        return false;
    }
    return false;
}

} // namespace qor

// Read-only file mappings; see MappedFile.h.
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

bool MappedFile::Open(const std::string& path) {
    Close();
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; fstat then rejects it as
    // no regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            data_ = mapped;
            size_ = static_cast<size_t>(info.st_size);
        }
    }
    // The mapping outlives its descriptor, which is therefore closed on success and failure alike;
    // data_ alone tells which it was.
    close(fd);
    return data_ != nullptr;
}

void MappedFile::Close() {
    if (data_)
        munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace qor

#include "shell/EditorControlFile.h"
#include "common/SequentialFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace

std::string CrLfToLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

std::string LfToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

EditorFileRead ReadEditorFile(const std::string& path, std::string& text) {
    // Non-blocking, so that a FIFO or a device at the path cannot hang the open; what is not a
    // regular file is refused below, before anything is read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return EditorFileRead::NotOpened;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > EditorFileMaxBytes)
        return EditorFileRead::NotOpened;
    std::string raw;
    raw.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    bool failed = false;
    // A file that shrinks while it is read ends the loop at its end.
    while (got < raw.size()) {
        const ssize_t n = ::read(file.Get(), raw.data() + got, raw.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    raw.resize(got);
    text = CrLfToLf(raw);
    return failed ? EditorFileRead::Partial : EditorFileRead::Complete;
}

bool WriteEditorFile(const std::string& path, std::string_view text) {
    return ReplaceFileContents(path, LfToCrLf(text));
}

} // namespace qor

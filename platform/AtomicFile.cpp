// POSIX form of the replace-by-rename write: mkstemp beside the target, write, fsync, rename.
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// write may take fewer bytes than asked, so the loop goes on from `done` until nothing is left. A
// signal that stops the call before any byte is taken just repeats it. On failure errno still
// holds the reason for the caller.
bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string& error) {
  // mkstemp fills in the six X's in place, so `temp` then holds the real name for the rename and
  // the unlink. It stays in the target's folder because rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "Cannot create a temporary file for " + path + ": " + ErrnoText(errno);
    return false;
  }
  bool ok = WriteAll(fd, contents);
  // Kept at once, since the calls below may change errno.
  int err = ok ? 0 : errno;
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  // The descriptor is closed whatever happened before, but its error counts only when nothing
  // failed earlier, so the message gives the first cause.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = "Cannot write " + path + ": " + ErrnoText(err);
  }
  return ok;
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents, std::string& error) {
  contents.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot open " + path + ": " + ErrnoText(errno);
    return false;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "Cannot read " + path + ": " + ErrnoText(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // Tested before appending, so `contents` never passes the limit: with maxBytes 8192, a file of
    // exactly 8192 bytes is accepted.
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

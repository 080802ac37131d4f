/*
 * Drives a terminal device through one non-blocking descriptor, which Open hands over only after
 * the terminal check, the lock and exclusive mode have all succeeded. Open leaves the line
 * settings as it finds them, so Apply has to run before bytes are exchanged under the caller's
 * settings. ReadSome waits without limit for data, a stop or a hang-up, while WriteAll limits each
 * wait for room. Their failures come back as text beginning with the device path; the modem line
 * calls report none.
 */
#include "platform/PosixSerialPort.h"

#include "platform/SerialTermios.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qor {
namespace {

// A line that takes no byte for this long is treated as dead rather than waited on for ever.
constexpr int WriteStallMilliseconds = 1000;

// Reads errno, so it must run before close or another call can overwrite it.
std::string Reason(const std::string& path, const char* what) {
    return path + ": " + what + ": " + std::strerror(errno);
}

} // namespace

std::unique_ptr<PosixSerialPort> PosixSerialPort::Open(const std::string& path, std::string& error) {
    // O_NOCTTY stops the device from becoming the program's controlling terminal, and O_NONBLOCK
    // stops the open from waiting for carrier.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(path, "cannot open");
        return nullptr;
    }
    if (!isatty(fd)) {
        error = path + ": not a serial device";
        close(fd);
        return nullptr;
    }
    // TIOCEXCL keeps other users out but not root; the lock keeps out every other opener that
    // asks for it, as this class does.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? path + ": in use by another process" : Reason(path, "cannot lock");
        close(fd);
        return nullptr;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        error = Reason(path, "cannot open exclusively");
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<PosixSerialPort>(new PosixSerialPort(path, fd));
}

PosixSerialPort::~PosixSerialPort() {
    // Exclusive mode belongs to the terminal, not to this descriptor, so it is lifted while fd_ is
    // still open.
    ioctl(fd_, TIOCNXCL);
    close(fd_);
}

bool PosixSerialPort::Apply(const SerialSettings& settings, std::string& error) {
    termios state{};
    if (tcgetattr(fd_, &state) != 0) {
        error = Reason(path_, "cannot read the line settings");
        return false;
    }
    if (!SettingsToTermios(settings, state, error)) {
        error = path_ + ": " + error;
        return false;
    }
    // Nothing reaches the device before this call, so settings that fail to convert leave the line
    // unchanged. TCSANOW does not wait for queued output.
    if (tcsetattr(fd_, TCSANOW, &state) != 0) {
        error = Reason(path_, "cannot write the line settings");
        return false;
    }
    return true;
}

// `capacity` must be above 0, because a read that returns 0 bytes is taken for a hang-up.
SerialReadResult PosixSerialPort::ReadSome(uint8_t* buffer, size_t capacity, const StopSignal& stop) {
    SerialReadResult result;
    for (;;) {
        pollfd entries[2] = {{fd_, POLLIN, 0}, {stop.PollDescriptor(), POLLIN, 0}};
        int ready = poll(entries, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            result.status = SerialReadStatus::Failed;
            result.error = Reason(path_, "cannot wait for input");
            return result;
        }
        // Checked before the input, so a stop wins over waiting bytes, which stay unread.
        if (entries[1].revents != 0) {
            result.status = SerialReadStatus::Stopped;
            return result;
        }
        // POLLIN is handled before POLLHUP, so bytes that arrived ahead of a hang-up are still
        // delivered.
        if (entries[0].revents & POLLIN) {
            ssize_t got = read(fd_, buffer, capacity);
            if (got > 0) {
                result.status = SerialReadStatus::Data;
                result.count = static_cast<size_t>(got);
                return result;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got == 0 || errno == EIO) {
                result.status = SerialReadStatus::HangUp;
                result.error = path_ + ": the line was hung up";
            } else {
                result.status = SerialReadStatus::Failed;
                result.error = Reason(path_, "read failed");
            }
            return result;
        }
        if (entries[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            result.status = (entries[0].revents & POLLHUP) ? SerialReadStatus::HangUp : SerialReadStatus::Failed;
            result.error = path_ + ((entries[0].revents & POLLHUP) ? ": the line was hung up" : ": the line failed");
            return result;
        }
    }
}

// Offers the rest again after a partial write: of 10 bytes with 6 taken, the next write starts at
// data + 6 with 4. On failure the bytes already taken are not reported.
bool PosixSerialPort::WriteAll(const uint8_t* data, size_t count, std::string& error) {
    size_t done = 0;
    while (done < count) {
        ssize_t wrote = write(fd_, data + done, count - done);
        if (wrote > 0) {
            done += static_cast<size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno != EAGAIN) {
            error = Reason(path_, "write failed");
            return false;
        }
        pollfd entry{fd_, POLLOUT, 0};
        // The limit covers one wait, not the whole transfer, so a slow line that keeps taking
        // bytes can run much longer.
        int ready = poll(&entry, 1, WriteStallMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            error = Reason(path_, "cannot wait for the line");
            return false;
        }
        if (ready == 0) {
            error = path_ + ": the line takes no more output";
            return false;
        }
        if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            error = path_ + ": the line was hung up";
            return false;
        }
    }
    return true;
}

// TIOCMBIS and TIOCMBIC change only the bits in the mask, so setting RTS leaves DTR as it was.
void PosixSerialPort::SetModemLine(int line, bool on) {
    // A pseudo-terminal has no modem lines; the request fails there and nothing else needs them.
    ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line);
}

void PosixSerialPort::SetRts(bool on) {
    SetModemLine(TIOCM_RTS, on);
}

void PosixSerialPort::SetDtr(bool on) {
    SetModemLine(TIOCM_DTR, on);
}

ModemStatus PosixSerialPort::ReadModemStatus() {
    int lines = 0;
    ModemStatus status;
    // When the request fails, `status` goes back with its initial values.
    if (ioctl(fd_, TIOCMGET, &lines) == 0) {
        status.cts = (lines & TIOCM_CTS) != 0;
        status.dsr = (lines & TIOCM_DSR) != 0;
    }
    return status;
}

} // namespace qor

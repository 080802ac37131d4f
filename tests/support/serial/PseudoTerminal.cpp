/*
 * Opens a raw pseudo-terminal pair and moves bytes at its master end with bounded waits. The
 * master is non-blocking, so WriteMaster and ReadMaster wait in poll rather than in the transfer
 * itself, and neither can hang a test on a silent slave.
 */
#include "tests/support/serial/PseudoTerminal.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qor::test {

PseudoTerminal::PseudoTerminal() {
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        // Leaves Valid() false and gives the destructor nothing to close.
        master_ = slave_ = -1;
        return;
    }
    slavePath_ = name;
    // Raw from the start, so nothing the test writes is changed before the port sets the line.
    termios state{};
    if (tcgetattr(slave_, &state) == 0) {
        cfmakeraw(&state);
        tcsetattr(slave_, TCSANOW, &state);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    CloseMaster();
    if (slave_ >= 0)
        close(slave_);
}

bool PseudoTerminal::WriteMaster(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
        if (wrote > 0) {
            done += static_cast<size_t>(wrote);
            continue;
        }
        if (wrote < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd entry{master_, POLLOUT, 0};
        // The five seconds apply to each wait, not to the whole write.
        if (poll(&entry, 1, 5000) <= 0)
            return false;
    }
    return true;
}

std::vector<uint8_t> PseudoTerminal::ReadMaster(size_t count, int timeoutMs) {
    std::vector<uint8_t> bytes;
    // The deadline is fixed once, so bytes trickling in do not extend it; when it passes, the
    // result may hold fewer than `count` bytes.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry{master_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left)) <= 0)
            break;
        uint8_t block[4096];
        // Never takes more than was asked for; the rest stays for the next call.
        ssize_t got = read(master_, block, std::min(sizeof block, count - bytes.size()));
        if (got > 0)
            bytes.insert(bytes.end(), block, block + got);
        else if (got < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return bytes;
}

void PseudoTerminal::CloseMaster() {
    if (master_ >= 0)
        close(master_);
    // Makes a second call, such as the destructor's, do nothing.
    master_ = -1;
}

} // namespace qor::test

/*
 * Connects to a Unix stream socket and trades one command line for one answer line. A failed
 * connection leaves the descriptor at -1, and Ask then reports the failure without touching a
 * socket. Ask blocks its caller while it waits for the line end.
 */
#include "tests/support/kyvsim/KyvSimControlClient.h"

#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qor::test {

KyvSimControlClient::KyvSimControlClient(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the one byte held back keep the path terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

KyvSimControlClient::~KyvSimControlClient() {
    if (fd_ >= 0)
        close(fd_);
}

std::string KyvSimControlClient::Ask(const std::string& command) {
    std::string line = command + "\n";
    if (fd_ < 0 || write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return "write failed";
    std::string answer;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Short polls bring the loop back to the deadline check while the peer is silent; a closed
    // connection ends it early.
    while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd entry{fd_, POLLIN, 0};
        char buffer[256];
        if (poll(&entry, 1, 100) > 0) {
            ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(got));
        }
    }
    return answer.substr(0, answer.find('\n'));
}

} // namespace qor::test

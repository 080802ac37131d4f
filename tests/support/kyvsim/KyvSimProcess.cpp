#include "tests/support/kyvsim/KyvSimProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qor::test {
namespace {

constexpr double StartSeconds = 20;
constexpr double MostStartSeconds = 180;

// Its flash models fill tens of megabytes before it prints: on a quiet machine that takes well
// under a second, on one running more jobs than it has cores it took more than 5 s. The wait grows
// with the load per core, so that a busy CI machine gets longer.
std::chrono::milliseconds StartDeadline() {
    double load[1] = {0};
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    double perCore = 1;
    if (getloadavg(load, 1) == 1 && cores > 0)
        perCore = std::max(1.0, load[0] / static_cast<double>(cores));
    const double seconds = std::min(MostStartSeconds, StartSeconds * perCore);
    return std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

} // namespace

KyvSimProcess::~KyvSimProcess() {
    Stop();
}

bool KyvSimProcess::Start(const std::vector<std::string>& arguments, std::string& error) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> argv = {QOR_KYVSIM_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    int failed = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        pid_ = -1;
        error = std::string("cannot start kyvsim: ") + std::strerror(failed);
        return false;
    }
    output_ = pipeFds[0];

    std::string line;
    const auto limit = StartDeadline();
    const auto end = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd entry{output_, POLLIN, 0};
        char c = 0;
        const int ready = left > 0 ? poll(&entry, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            error =
                "kyvsim printed no slave path within " + std::to_string(limit.count() / 1000) + " s: '" + line + "'";
            Stop();
            return false;
        }
        if (read(output_, &c, 1) != 1) {
            // It ended (or closed its output) before printing: say how, instead of waiting.
            const int status = Stop();
            error = "kyvsim ended before printing its slave path (exit status " + std::to_string(status) + "): '" +
                    line + "'";
            return false;
        }
        line += c;
    }
    if (line.rfind("pty ", 0) != 0) {
        error = "kyvsim printed '" + line + "' instead of its slave path";
        Stop();
        return false;
    }
    slavePath_ = line.substr(4, line.size() - 5);
    return true;
}

void KyvSimProcess::UseAsComPort(unsigned portNumber) const {
    setenv(("QOR_COMPORT_" + std::to_string(portNumber)).c_str(), slavePath_.c_str(), 1);
}

int KyvSimProcess::Wait(int timeoutMs) {
    if (pid_ < 0)
        return -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            if (output_ >= 0)
                close(output_);
            output_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() >= end)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int KyvSimProcess::Stop() {
    if (pid_ < 0)
        return -1;
    kill(pid_, SIGTERM);
    // A sanitized kyvsim checks its heap on the way out, which takes seconds when the machine is
    // busy with other tests; only one that is still there after that is stuck.
    int status = Wait(15000);
    if (status == -2) {
        kill(pid_, SIGKILL);
        status = Wait(5000);
    }
    return status;
}

} // namespace qor::test

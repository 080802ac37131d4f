/*
 * Starts a program with its standard output and standard error on separate pipes and gathers both
 * until it ends or its time is up. RunProgram prepares pipes, file actions and attributes, spawns
 * the child and gives up its own write ends; Collect then alternates between draining the read
 * ends and asking waitpid for the exit. On a time-out the whole process group is killed and the
 * program reaped, and the output gathered so far stays in the result. EnvironmentWith builds a
 * list that fits the request's environment.
 */
#include "tests/support/RunProgram.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qor::test {
namespace {

// Owns both ends of a pipe. -1 marks an end that is not open, so Close may be called twice and the
// destructor closes only what is left.
class Pipe {
public:
    ~Pipe() {
        Close(0);
        Close(1);
    }
    bool Open() { return ::pipe2(ends_, O_CLOEXEC) == 0; }
    int End(int which) const { return ends_[which]; }
    void Close(int which) {
        if (ends_[which] >= 0)
            ::close(ends_[which]);
        ends_[which] = -1;
    }

private:
    int ends_[2] = {-1, -1};
};

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// closing nullptr is what exec-style arrays end with.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& t : texts)
        pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Appends what is ready on the open pipes within `waitMs`; a pipe at its end is closed. False
// when nothing was ready.
bool ReadReady(pollfd (&fds)[2], std::string* (&sinks)[2], int waitMs) {
    if (::poll(fds, 2, waitMs) <= 0)
        return false;
    for (int i = 0; i < 2; ++i) {
        // poll ignores a negative descriptor and reports no events for it, so a finished pipe no
        // longer wakes the loop.
        if (fds[i].fd < 0 || fds[i].revents == 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0)
            sinks[i]->append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            fds[i].fd = -1;
    }
    return true;
}

// Collects the output until the program ends, then what it left in the pipes: a child it
// started and left running (a desktop service, say) may hold the pipes open long after.
// False when the deadline passed first.
bool Collect(pid_t pid, Pipe& out, Pipe& err, ProgramResult& result, int& status,
             std::chrono::steady_clock::time_point deadline) {
    std::string* sinks[2] = {&result.output, &result.errors};
    pollfd fds[2] = {{out.End(0), POLLIN, 0}, {err.End(0), POLLIN, 0}};
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Draining while waiting matters: a child that has filled a pipe blocks in its write and
        // would never exit. With both pipes finished this is just a 50 ms pause.
        ReadReady(fds, sinks, 50);
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
    }
    // Bounded: a child left running may keep writing.
    for (int round = 0; round < 100000 && ReadReady(fds, sinks, 0); ++round) {
    }
    return true;
}

} // namespace

ProgramResult RunProgram(const ProgramRequest& request) {
    ProgramResult result;
    if (request.argv.empty())
        return result;
    Pipe out, err;
    if (!out.Open() || !err.Open())
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies on 1 and 2 lose close-on-exec, so they survive into the program while the
    // original ends do not.
    posix_spawn_file_actions_adddup2(&actions, out.End(1), 1);
    posix_spawn_file_actions_adddup2(&actions, err.End(1), 2);
    if (!request.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
    // A group of its own, so that a time-out ends the program's children too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<char*> argv = Pointers(request.argv);
    std::vector<char*> envp = Pointers(request.environment);
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(),
                                 request.environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // As long as this process held a write end, the read end would never report its end.
    out.Close(1);
    err.Close(1);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        result.errors = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return result;
    }

    auto deadline = std::chrono::steady_clock::now() + request.timeout;
    int status = 0;
    if (!Collect(pid, out, err, result, status, deadline)) {
        result.timedOut = true;
        ::kill(-pid, SIGKILL);
        // Reaps the killed program, trying again when a signal interrupts the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text(*entry);
        bool dropped = false;
        // The "=" makes the whole name match: dropping "PATH" keeps "PATHEXT=x".
        for (const std::string& name : drop)
            dropped = dropped || text.starts_with(name + "=");
        if (!dropped)
            environment.push_back(text);
    }
    // A variable to be replaced must be named in `drop` too, otherwise both entries end up in the
    // list.
    environment.insert(environment.end(), add.begin(), add.end());
    return environment;
}

} // namespace qor::test

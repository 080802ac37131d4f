// The tool runner on POSIX: posix_spawn into a new process group, one non-blocking pipe for
// both output streams, a 10 ms poll with the time limit and the user's stop, and a kill of the
// whole group that reaps what it can before returning.
#include "platform/Process.h"

#include "common/TextHelpers.h"
#include "platform/MonotonicClock.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qor {
namespace {

constexpr const char* Caption = "Qorlan";
constexpr auto PollInterval = std::chrono::milliseconds(10);

class FileDescriptor {
public:
    FileDescriptor() = default;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

class SpawnSetup {
public:
    SpawnSetup() {
        ok_ = posix_spawn_file_actions_init(&actions_) == 0;
        ok_ = posix_spawnattr_init(&attributes_) == 0 && ok_;
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }

    // stdin from /dev/null, stdout and stderr into the pipe's writing end, the given start
    // folder, a group of its own, and signals as a fresh program expects them (the IDE may block
    // or ignore some, which a child would inherit).
    bool Prepare(int pipeWrite, const std::string& folder) {
        if (!ok_)
            return false;
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        bool ok = posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                  posix_spawn_file_actions_adddup2(&actions_, pipeWrite, STDOUT_FILENO) == 0 &&
                  posix_spawn_file_actions_adddup2(&actions_, pipeWrite, STDERR_FILENO) == 0 &&
                  posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
                  posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
                  posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
                  posix_spawnattr_setflags(&attributes_,
                                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
        if (ok && !folder.empty())
            ok = posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()) == 0;
        return ok;
    }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool ok_ = false;
};

// Reads what is waiting in the non-blocking pipe, at most a few pipe buffers at a time so that
// a program that never stops writing cannot hold the poll loop; true once the pipe is closed by
// every writer.
bool DrainPipe(int fd, std::string& collected) {
    constexpr int MaxChunksPerPoll = 64;
    char chunk[65536];
    for (int chunks = 0; chunks < MaxChunksPerPoll;) {
        ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count > 0) {
            collected.append(chunk, static_cast<size_t>(count));
            ++chunks;
            continue;
        }
        if (count == 0)
            return true;
        if (errno == EINTR)
            continue;
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
    return false;
}

enum class ChildState { Running, Ended, Lost };

// Whether the program still runs. An ended program is left unreaped, so that its process group
// id cannot be taken by another process before the group is killed. Lost: something else in
// this process reaped it, so its group id may already belong to another process.
ChildState StateOf(pid_t pid) {
    siginfo_t info{};
    int rc;
    do {
        rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return ChildState::Lost;
    return info.si_pid == pid ? ChildState::Ended : ChildState::Running;
}

// Kills every process left in the program's group and reaps the program, then every other
// member of the group that is (or became, by a child subreaper) a child of ours. Returns the
// program's wait status.
int KillGroupAndReap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    int programStatus = 0;
    for (;;) {
        int status = 0;
        pid_t reaped = ::waitpid(-pid, &status, 0);
        if (reaped < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (reaped == pid)
            programStatus = status;
    }
    return programStatus;
}

std::string SecondsText(uint32_t milliseconds) {
    std::string text = std::to_string(milliseconds / 1000);
    if (milliseconds % 1000 != 0) {
        std::string fraction = std::to_string(1000 + milliseconds % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

} // namespace

std::string ToolEndFailure(const ToolRunResult& result) {
    if (!result.ran || result.Succeeded())
        return {};
    if (result.exited)
        return "exited with status " + std::to_string(result.exitStatus);
    if (result.signal != 0)
        return "terminated by signal " + std::to_string(result.signal);
    return "its exit status is unknown";
}

std::string ToolCommandText(const std::vector<std::string>& argv) {
    std::string text;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& argument = argv[i];
        if (i > 0)
            text += ' ';
        if (i == 0 || argument.empty() || argument.find(' ') != std::string::npos)
            text += '"' + argument + '"';
        else
            text += argument;
    }
    return text;
}

ToolRunResult RunToolProcess(const ToolCommand& command, std::vector<std::string>& output, PromptIf& prompt) {
    ToolRunResult result;
    int fds[2];
    FileDescriptor readEnd, writeEnd;
    // Only our end is non-blocking: the program writes to a pipe that blocks when it is full.
    const bool piped = ::pipe2(fds, O_CLOEXEC) == 0;
    if (piped) {
        readEnd.Reset(fds[0]);
        writeEnd.Reset(fds[1]);
    }
    if (!piped || ::fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK) != 0) {
        output.emplace_back("Build aborted");
        prompt.MessageBox("Internal Error CreatePipe failed, Build aborted", Caption, PromptButtons::Ok,
                          PromptIcon::Error);
        return result;
    }

    std::vector<char*> argv;
    for (const std::string& argument : command.argv)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    pid_t pid = 0;
    int spawnError = EINVAL;
    if (!command.argv.empty() && setup.Prepare(writeEnd.Get(), command.folder))
        spawnError = posix_spawn(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ);
    writeEnd.Close();
    if (spawnError != 0) {
        output.emplace_back("Build aborted");
        prompt.MessageBox("Cannot launch " + ToolCommandText(command.argv), Caption, PromptButtons::Ok,
                          PromptIcon::Error);
        return result;
    }
    result.processGroup = pid;

    MonotonicClock clock;
    const uint64_t start = clock.NowMilliseconds();
    std::string collected;
    bool pipeClosed = false;
    ChildState state = ChildState::Running;
    for (;;) {
        if (!pipeClosed)
            pipeClosed = DrainPipe(readEnd.Get(), collected);
        state = StateOf(pid);
        if (state != ChildState::Running)
            break;
        std::this_thread::sleep_for(PollInterval);
        if (clock.NowMilliseconds() - start > command.timeLimitMilliseconds) {
            KillGroupAndReap(pid);
            output.emplace_back("Build aborted");
            prompt.MessageBox("Process did not exit after " + SecondsText(command.timeLimitMilliseconds) +
                                  " sec, terminating...",
                              Caption, PromptButtons::Ok, PromptIcon::Error);
            return result;
        }
        if (prompt.CheckUserAbort() && prompt.MessageBox("Do you want to abort current build?", Caption,
                                                         PromptButtons::YesNo, PromptIcon::Question) == PromptYes) {
            KillGroupAndReap(pid);
            output.emplace_back("Build terminated by user");
            return result;
        }
    }
    // What the program wrote just before it ended is still in the pipe.
    if (!pipeClosed)
        DrainPipe(readEnd.Get(), collected);
    result.ran = true;
    if (state == ChildState::Ended) {
        const int status = KillGroupAndReap(pid);
        result.exited = WIFEXITED(status);
        result.exitStatus = result.exited ? WEXITSTATUS(status) : 0;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    AppendOutputLines(collected, output);
    return result;
}

} // namespace qor

// Detached program starts; see DetachedLaunch.h.
#include "platform/DetachedLaunch.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program; passing it on gives the child this
// process's environment.
extern char** environ;

namespace qor {

bool LaunchDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return false;
    // These pointers borrow the strings of argv, so argv must stay unchanged until posix_spawnp
    // returns; the closing null marks the end of the array.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // Without the empty mask the child would inherit whatever signals the calling thread has
    // blocked.
    sigset_t none;
    sigemptyset(&none);
    bool ok = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK) == 0 &&
              posix_spawnattr_setsigmask(&attributes, &none) == 0;
    pid_t pid = 0;
    if (ok)
        ok = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (!ok)
        return false;
    // The thread copies pid because this function returns at once, and waits so that the ended
    // child does not stay a zombie; an interrupted wait is retried.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace qor

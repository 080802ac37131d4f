#include "bench/support/ChildRuns.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <system_error>

extern char** environ;

namespace qor::bench {

void RunOnce(std::vector<std::string> args, RunFigures& figures, bool first, bool quiet) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::cerr << args[0] << " could not be started: " << std::strerror(error) << "\n";
        figures.ok = false;
        return;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        figures.ok = false;
        return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto time = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    const double cpuSeconds = time(usage.ru_utime) + time(usage.ru_stime);
    figures.seconds = first ? seconds : std::min(figures.seconds, seconds);
    figures.cpuSeconds = first ? cpuSeconds : std::min(figures.cpuSeconds, cpuSeconds);
    figures.peakKiB = std::max(figures.peakKiB, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        figures.ok = false;
}

std::filesystem::path MakeScratchFolder(std::string_view program) {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::string pattern = (temporary / (std::string(program) + ".XXXXXX")).string();
    if (error || !mkdtemp(pattern.data())) {
        std::cerr << program << ": cannot create a scratch folder\n";
        return {};
    }
    return pattern;
}

} // namespace qor::bench

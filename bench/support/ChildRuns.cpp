/*
 * Starts a program under the runner, reads the three figures the runner writes to descriptor 3 and
 * merges them into the caller's RunFigures. RunOnce does this for the other code here: TimedSide
 * takes the times and the peak from it, and the check for ninja only the exit status. The
 * remaining functions prepare a build benchmark, with a scratch folder and a list of source
 * counts.
 */
#include "bench/support/ChildRuns.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>

extern char** environ;

namespace qor::bench {

void RunOnce(std::vector<std::string> args, RunFigures& figures, bool first, bool quiet,
             const std::filesystem::path& folder) {
    // The program runs under the runner, which reports its figures on a pipe.
    args.insert(args.begin(), QOR_BENCH_RUNNER);
    // These pointers lead into the strings of args, so they are taken after the insert, which may
    // move the strings, and args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the runner; only the copy made as descriptor 3
    // below survives the exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        figures.ok = false;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // File actions run in the order they were added, so descriptor 1 is already /dev/null when
        // 2 becomes its copy.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read loop below would never see the end of the
    // pipe.
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        std::cerr << args[0] << " could not be started: " << std::strerror(error) << "\n";
        figures.ok = false;
        return;
    }
    std::string report;
    char buffer[128];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    double seconds = 0, cpuSeconds = 0;
    long peakKiB = 0;
    // waitpid stands first so that the child is reaped even when its report is short. A runner
    // that failed before reporting leaves fewer than three numbers.
    if (waitpid(pid, &status, 0) != pid ||
        std::sscanf(report.c_str(), "%lf %lf %ld", &seconds, &cpuSeconds, &peakKiB) != 3) {
        figures.ok = false;
        return;
    }
    // Without first, the initial 0 would win every minimum. Runs of 2.0 and then 1.5 seconds leave
    // 1.5. The peak is a maximum and can start from 0.
    figures.seconds = first ? seconds : std::min(figures.seconds, seconds);
    figures.cpuSeconds = first ? cpuSeconds : std::min(figures.cpuSeconds, cpuSeconds);
    figures.peakKiB = std::max(figures.peakKiB, peakKiB);
    // A program that ended badly still leaves its figures; only ok tells of the failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        figures.ok = false;
}

std::filesystem::path MakeScratchFolder(std::string_view program) {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::string pattern = (temporary / (std::string(program) + ".XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern then holds the name of the new folder.
    if (error || !mkdtemp(pattern.data())) {
        std::cerr << program << ": cannot create a scratch folder\n";
        return {};
    }
    return pattern;
}

void TimedSide::Run(const std::vector<std::string>& args) {
    RunFigures figures;
    RunOnce(args, figures, true, true);
    wall.ms.push_back(figures.seconds * 1000);
    cpu.ms.push_back(figures.cpuSeconds * 1000);
    wall.peakKiB = cpu.peakKiB = std::max(wall.peakKiB, figures.peakKiB);
    wall.ok = cpu.ok = wall.ok && figures.ok;
}

bool NinjaAtHand() {
    RunFigures figures;
    // command -v is built into the shell, hence sh; its exit status is non-zero when nothing is
    // found.
    RunOnce({"sh", "-c", "command -v ninja"}, figures, true, true);
    return figures.ok;
}

bool ReadBuildSizes(int argc, char** argv, const BenchOptions& options, const char* program, BuildSizes& sizes) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--keep")
            sizes.keep = true;
        else
            sizes.sources.push_back(std::atoi(argv[i]));
    }
    if (sizes.sources.empty())
        sizes.sources = options.quick ? std::vector<int>{50, 200} : std::vector<int>{200, 2000, 8000};
    // atoi turns an unknown option or other text into 0, so this check rejects those as well.
    if (std::any_of(sizes.sources.begin(), sizes.sources.end(), [](int n) { return n < 2; })) {
        std::cerr << "usage: " << program << " [--quick] [--runs R] [--keep] [SOURCES]... (at least 2 sources each)\n";
        return false;
    }
    return true;
}

} // namespace qor::bench

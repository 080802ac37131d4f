// The runner of the benchmarks' child processes: it starts the program its arguments name in a
// process of its own, waits for it, and writes "WALL CPU PEAK" (seconds, seconds, KiB) to file
// descriptor 3; its exit status is the program's (128 + the signal when one ended it).
//
// The benchmark cannot start the program itself and read the kernel's figure for its peak
// memory: a process started from another keeps the larger of its own peak and its parent's
// across exec, so every peer run from a benchmark holding 50 MiB would show 50 MiB. This runner
// is small when it forks, so the figure is the program's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_runner PROGRAM [ARGUMENT]...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_runner: fork");
        return 127;
    }
    if (pid == 0) {
        close(3);
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "bench_runner: %s could not be started\n", argv[1]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 127;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    FILE* figures = fdopen(3, "w");
    if (!figures ||
        std::fprintf(figures, "%.9f %.9f %ld\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
                     usage.ru_maxrss) < 0 ||
        std::fclose(figures) != 0)
        return 127;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

// IDE start-up benchmark: the IDE program started to the first moment its event loop is idle
// (its application object, profile, frame, menus, bars and panes, the window shown), beside a
// small program that shows a bare frame holding one wxStyledTextCtrl and runs to its first idle
// moment the same way. Both are whole processes timed from start to exit by the benchmarks'
// runner, alternating, with settings from an empty scratch folder (as on a first start); one
// untimed start of each comes first, so that neither side pays for reading its files from disk.
// Each side's fastest and median wall time, its CPU time and its peak memory are printed.
//
// Goal: the IDE's start-up within 1.2x the bare frame's wall time.
//
// It needs a display: without DISPLAY it starts an Xvfb of its own when one is on PATH, and
// when no display can be had it says so and exits 0.
//
//   bench_ide_startup [--quick] [--runs R]
#include "bench/support/BenchHarness.h"
#include "bench/support/ChildRuns.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

constexpr double RatioGoal = 1.2;

// An X server of the benchmark's own, stopped when the run ends.
class OwnXvfb {
public:
    OwnXvfb() = default;
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;
    ~OwnXvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Starts Xvfb on a free display and returns that display's name ("" when none started).
    std::string Start() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        char program[] = "Xvfb", displayFd[] = "-displayfd", three[] = "3", screen[] = "-screen", zero[] = "0",
             geometry[] = "1280x1024x24", nolisten[] = "-nolisten", tcp[] = "tcp";
        char* argv[] = {program, displayFd, three, screen, zero, geometry, nolisten, tcp, nullptr};
        const int error = posix_spawnp(&pid_, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (error == 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (error != 0) {
            pid_ = 0;
            return {};
        }
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            return {};
        return ":" + number;
    }

private:
    pid_t pid_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 7);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_ide_startup [--quick] [--runs R]\n");
        return 2;
    }
    OwnXvfb xvfb;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        const std::string own = xvfb.Start();
        if (own.empty()) {
            std::printf("bench_ide_startup: no display and no Xvfb to start one: skipped\n");
            return 0;
        }
        setenv("DISPLAY", own.c_str(), 1);
    }
    const std::filesystem::path home = qor::bench::MakeScratchFolder("bench_ide_startup");
    if (home.empty())
        return 1;
    // Both sides start as on a first start: no settings of a user's own.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);

    qor::bench::TimedSide bare("bare frame with a wxStyledTextCtrl"), ide("the IDE to its first idle");
    const auto warm = [](qor::bench::TimedSide& side, const char* program) {
        qor::bench::TimedSide once(side.wall.name);
        once.Run({program});
        return once.wall.ok;
    };
    if (!warm(bare, BARE_PROGRAM)) {
        std::printf("bench_ide_startup: the display %s refused a bare frame: skipped\n", std::getenv("DISPLAY"));
        std::filesystem::remove_all(home);
        return 0;
    }
    const bool ideStarts = warm(ide, IDE_PROGRAM);
    if (ideStarts)
        qor::bench::Alternate(options.runs, {[&] { bare.Run({BARE_PROGRAM}); }, [&] { ide.Run({IDE_PROGRAM}); }});
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);

    std::printf("start to the first idle moment, display %s\n", std::getenv("DISPLAY"));
    qor::bench::PrintSeriesHeader();
    for (const qor::bench::Series* series : {&bare.wall, &ide.wall, &bare.cpu, &ide.cpu})
        qor::bench::PrintSeries(*series);
    const double ratio = qor::bench::PrintRatio(ide.wall, bare.wall);
    qor::bench::PrintRatio(ide.cpu, bare.cpu);
    qor::bench::Goals goals(options);
    goals.Require(ideStarts && ide.wall.ok && bare.wall.ok, "a start of each side to its first idle moment");
    goals.AtMost(ratio, RatioGoal, "the IDE's start-up against the bare frame's");
    return goals.ExitCode();
}

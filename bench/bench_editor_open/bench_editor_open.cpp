// Opens a 200,000-line assembler source in the system's editor control (lexer, markers, fold
// margin, byte/UTF-8 boundary) and scrolls to its end, and does the same with a bare
// wxStyledTextCtrl that loads the file itself. Each run is a process of its own so that its
// peak memory is its own; the figures are the best of the runs.
//
//   xvfb-run -a bench_editor_open [lines] [runs]
#include "shell/wx/WxEditorControl.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

void WriteSource(const std::string& path, long lines) {
    std::ofstream out(path, std::ios::binary);
    char line[160];
    for (long i = 0; i < lines; ++i) {
        int n = 0;
        if (i % 50 == 0)
            n = std::snprintf(line, sizeof line, "label_%ld:\r\n", i);
        else
            n = std::snprintf(line, sizeof line, "\tmov\tr%ld, #0x%04lX\t; step %ld of the loop \xE9t\xE9\r\n", i % 16,
                              (i * 2654435761u) & 0xFFFF, i);
        out.write(line, n);
    }
}

// The child: one open-and-scroll, printing its time in milliseconds.
int RunOnce(bool real, const std::string& path) {
    static char name[] = "bench_editor_open";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    wxYield();

    const auto start = std::chrono::steady_clock::now();
    wxStyledTextCtrl* control = nullptr;
    qor::WxEditorControl editor;
    if (real) {
        editor.Create(frame, 10000, wxPoint(0, 0), frame->GetClientSize());
        editor.Init();
        editor.LoadFile(path);
        editor.SetFoldMarginWidth(true);
        control = editor.Control();
    } else {
        control = new wxStyledTextCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
        control->LoadFile(path);
    }
    control->DocumentEnd();
    control->EnsureCaretVisible();
    control->Refresh();
    control->Update();
    wxYield();
    const auto end = std::chrono::steady_clock::now();
    const int lines = control->GetLineCount();
    std::printf("%.1f %d\n", std::chrono::duration<double, std::milli>(end - start).count(), lines);
    std::fflush(stdout);
    // Leave without tearing the toolkit down: its teardown is not what is measured.
    std::_Exit(0);
}

struct Figures {
    double ms = 0;
    long peakKb = 0;
    int lines = 0;
};

bool RunChild(const char* self, const char* mode, const std::string& path, Figures& figures) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string modeArg = mode;
    std::string pathArg = path;
    char* argv[] = {const_cast<char*>(self), modeArg.data(), pathArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    figures.peakKb = usage.ru_maxrss;
    return std::sscanf(output.c_str(), "%lf %d", &figures.ms, &figures.lines) == 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "real") == 0 || std::strcmp(argv[1], "bare") == 0))
        return RunOnce(std::strcmp(argv[1], "real") == 0, argv[2]);

    const long lines = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 200000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/bench_editor_open_" + std::to_string(getpid()) + ".s";
    WriteSource(path, lines);

    char self[4096];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0)
        return 1;
    self[selfLength] = '\0';

    Figures best[2];
    const char* modes[2] = {"bare", "real"};
    for (int run = 0; run < runs; ++run) {
        for (int m = 0; m < 2; ++m) {
            Figures figures;
            if (!RunChild(self, modes[m], path, figures)) {
                std::fprintf(stderr, "the %s run failed (is there a display?)\n", modes[m]);
                std::remove(path.c_str());
                return 1;
            }
            if (run == 0 || figures.ms < best[m].ms)
                best[m].ms = figures.ms;
            best[m].peakKb = run == 0 ? figures.peakKb : std::min(best[m].peakKb, figures.peakKb);
            best[m].lines = figures.lines;
        }
    }
    std::remove(path.c_str());
    std::printf("open %ld lines and scroll to the end, best of %d runs\n", lines, runs);
    std::printf("  bare wxStyledTextCtrl : %8.1f ms  peak %7ld KiB  (%d lines)\n", best[0].ms, best[0].peakKb,
                best[0].lines);
    std::printf("  editor control        : %8.1f ms  peak %7ld KiB  (%d lines)\n", best[1].ms, best[1].peakKb,
                best[1].lines);
    std::printf("  ratio                 : %8.2fx time, %.2fx memory\n", best[1].ms / best[0].ms,
                static_cast<double>(best[1].peakKb) / static_cast<double>(best[0].peakKb));
    return 0;
}

// Opens a 200,000-line assembler source in the system's editor control (lexer, markers, fold
// margin, byte/UTF-8 boundary) and scrolls to its end, and does the same with a bare
// wxStyledTextCtrl fed the same text the fastest way the control takes it: the file read whole,
// its CR LF pairs made LF and its bytes 0x80-0xFF the UTF-8 characters the editor shows for
// them (the bytes the editor gives its control), and the result given to AddTextRaw, with only
// the modification events the editor asks for (wxStyledTextCtrl::LoadFile, and the default
// events, would go through wxString's conversions instead, which no editor needs to pay). Each run is a process of its
// own, the two alternating, so that its peak memory is its own.
//
// Goal: the editor control within 1.5x the bare control's time.
//
//   xvfb-run -a bench_editor_open [--quick] [--runs R] [lines]
#include "bench/support/BenchHarness.h"
#include "shell/wx/editor/WxEditorControl.h"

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
#include <iterator>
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

// The file's text as the control shows it: each byte 0x80-0xFF the character of that code.
std::string FileAsUtf8(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | byte >> 6);
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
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
        const std::string text = FileAsUtf8(path);
        // With every modification event on (the default) wx copies the whole inserted text into
        // the event it sends; the editor asks for insertions and deletions only, and so does
        // any user of the control who needs no more.
        control->SetModEventMask(wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT);
        control->AddTextRaw(text.data(), static_cast<int>(text.size()));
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

constexpr double RatioGoal = 1.5;

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "real") == 0 || std::strcmp(argv[1], "bare") == 0))
        return RunOnce(std::strcmp(argv[1], "real") == 0, argv[2]);

    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 3);
    const long lines = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : options.quick ? 2000 : 200000;
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/bench_editor_open_" + std::to_string(getpid()) + ".s";
    WriteSource(path, lines);

    char self[4096];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0)
        return 1;
    self[selfLength] = '\0';

    qor::bench::Series bare{"bare wxStyledTextCtrl"}, real{"editor control"};
    int shownLines[2] = {0, 0};
    const auto side = [&](qor::bench::Series& series, const char* mode, int& shown) {
        Figures figures;
        if (!RunChild(self, mode, path, figures)) {
            std::fprintf(stderr, "the %s run failed (is there a display?)\n", mode);
            series.ok = false;
            return;
        }
        series.ms.push_back(figures.ms);
        series.peakKiB = std::max(series.peakKiB, figures.peakKb);
        shown = figures.lines;
    };
    qor::bench::Alternate(options.runs,
                          {[&] { side(bare, "bare", shownLines[0]); }, [&] { side(real, "real", shownLines[1]); }});
    std::remove(path.c_str());
    std::printf("open %ld lines and scroll to the end (%d and %d lines shown)\n", lines, shownLines[0], shownLines[1]);
    qor::bench::PrintSeriesHeader();
    qor::bench::PrintSeries(bare);
    qor::bench::PrintSeries(real);
    const double ratio = qor::bench::PrintRatio(real, bare);
    qor::bench::Goals goals(options);
    goals.Require(bare.ok && real.ok, "an open in a child process");
    goals.Require(shownLines[0] == shownLines[1], "both controls show the same lines");
    goals.AtMost(ratio, RatioGoal, "the editor control against the bare control");
    return goals.ExitCode();
}

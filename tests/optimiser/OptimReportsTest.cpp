// The optimiser's reports built without a file optimiser around them: the C line of the compiler
// line a report concerns, the file named relative to the project folder, a function whose lines
// are all gone, and a file-wide warning while no function is current.
#include "optimiser/OptimReports.h"
#include "optimiser/OptimSinks.h"
#include "tests/optimiser/support/ServiceRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

struct Recorder : OptimReportSinkIf {
    void ReportError(const std::string& file, int line, const std::string& text, bool) override {
        seen.push_back("E " + file + "(" + std::to_string(line) + "): " + text);
    }
    void ReportWarning(const std::string& file, int line, const std::string& text, bool) override {
        seen.push_back("W " + file + "(" + std::to_string(line) + "): " + text);
    }
    std::vector<std::string> seen;
};

// The compiler's text: the LI at position 3 belongs to C line 7, the XRET at 5 to C line 9 (the
// .dbend keeps it from being the last line, which counts as the line before it).
const std::vector<std::string> CompilerLines = {"\t.dbfunc e f _f fV", "_f",     "\t.dbline 7", "\tLI\tR1,1",
                                                "\t.dbline 9",         "\tXRET", "\t.dbend"};

struct Rig {
    explicit Rig(std::string projectFolder = {}) : reports(rig.current, lines, path, sink, projectFolder) {
        rig.function.lines[0].sourcePosition = 3;
        rig.function.lines[1].sourcePosition = 5;
        rig.function.firstLine = 3;
    }
    ServiceRig rig{{"\tLI\tR1,1", "\tXRET"}};
    std::vector<std::string> lines = CompilerLines;
    std::string path = "/work/p/src/f.c";
    Recorder sink;
    OptimReports reports;
};

TEST(OptimReports, ReportAtTheCLineOfTheirLine) {
    Rig r;
    r.reports.ReportError(0, "first");
    r.reports.ReportWarning(1, "second");
    // Beyond the end: the function's last line.
    r.reports.ReportError(7, "beyond");
    r.reports.ReportWarning(-1, "file-wide");
    EXPECT_EQ(r.sink.seen,
              (std::vector<std::string>{"E /work/p/src/f.c(7): first", "W /work/p/src/f.c(9): second",
                                        "E /work/p/src/f.c(9): beyond", "W /work/p/src/f.c(1): file-wide"}));
}

TEST(OptimReports, NameTheFileRelativeToTheProjectFolder) {
    Rig r("/work/p");
    EXPECT_EQ(r.reports.ShownSourcePath(), "src/f.c");
    r.reports.ReportError(0, "text");
    EXPECT_EQ(r.sink.seen, (std::vector<std::string>{"E src/f.c(7): text"}));
}

TEST(OptimReports, FunctionWithoutLinesReportsAtItsFirstCompilerLine) {
    Rig r;
    r.rig.function.lines.clear();
    r.reports.ReportError(0, "error");
    r.reports.ReportWarning(4, "warning");
    EXPECT_EQ(r.sink.seen, (std::vector<std::string>{"E /work/p/src/f.c(7): error", "W /work/p/src/f.c(7): warning"}));
}

TEST(OptimReports, FileWideWarningNeedsNoCurrentFunction) {
    Rig r;
    r.rig.current = nullptr;
    r.reports.ReportWarning(-1, "between functions");
    EXPECT_EQ(r.sink.seen, (std::vector<std::string>{"W /work/p/src/f.c(1): between functions"}));
}

} // namespace
} // namespace qor

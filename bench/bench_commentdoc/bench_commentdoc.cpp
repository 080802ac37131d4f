// Comment parsing benchmark: a library source of 50,000 lines (documented functions in groups,
// their LFUNC declarations and code, structures and enumerations) is written once, then read
// into lines and parsed into a documentation model, and the library index is built from it.
// Five runs of each step (--runs R): the fastest and median wall times and the memory each added
// to the process, beside reading the file into lines alone, the least any reader of the file
// does (no parser of these comments exists outside this program to compare with).
//
//   bench_commentdoc [--quick] [--runs R]
//
// Quick mode: a source of 2,000 lines, once.
#include "bench/support/BenchHarness.h"
#include "common/TextFileLines.h"
#include "tools/docs/CommentDoc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string MakeSource(size_t sourceLines) {
    std::string text;
    size_t lines = 0;
    auto line = [&](const std::string& s) {
        text += s;
        text += "\r\n";
        ++lines;
    };
    line(";!DocumentTitle: Generated library");
    for (int group = 0; lines < sourceLines; ++group) {
        const std::string name = "grp" + std::to_string(group);
        line(";!DefGroup: " + name + " Group " + std::to_string(group));
        line(";!  Functions of group " + std::to_string(group) + ".");
        line("");
        for (int f = 0; f < 20 && lines < sourceLines; ++f) {
            const std::string function = name + "_fn" + std::to_string(f);
            line(";!Group: " + name);
            line(";!Function: WORD " + function + "(WORD a, DWORD b)");
            line(";!Param: a the first value");
            line(";!Param: b the second value");
            line(";!      continued on a second line");
            line(";!Brief: Does step " + std::to_string(f) + ".");
            line(";!Output: the result");
            line(function + " LFUNC R0=a, R1:R2=b ; entry");
            for (int i = 0; i < 6; ++i)
                line("\tLI\tR3," + std::to_string(i));
            line("\tRET");
            line("; plain comment");
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_commentdoc [--quick] [--runs R]\n");
        return 2;
    }
    const fs::path path = fs::temp_directory_path() / ("bench_commentdoc_" + std::to_string(getpid()) + ".s");
    {
        std::ofstream out(path, std::ios::binary);
        out << MakeSource(options.quick ? 2000 : 50000);
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::vector<std::string> lines;
    const qor::bench::Series read = qor::bench::MeasureWork("read into lines", options.runs, [&] {
        qor::TextFileLines file;
        file.ReadWholeFile(path.string());
        lines.assign(file.Lines().begin(), file.Lines().end());
        return !lines.empty();
    });
    size_t functions = 0;
    std::string index;
    const qor::bench::Series parse = qor::bench::MeasureWork("read, parse, build index", options.runs, [&] {
        qor::TextFileLines file;
        file.ReadWholeFile(path.string());
        const std::vector<std::string> fileLines(file.Lines().begin(), file.Lines().end());
        qor::CommentDoc doc;
        std::vector<std::string> messages;
        doc.ParseSourceFile(messages, path.string(), fileLines);
        functions = 0;
        qor::DocModel::ForEachGroup(doc.Model().groups,
                                    [&](const qor::GroupDoc& group) { functions += group.functions.size(); });
        index = qor::BuildLibraryIndex(doc.Model(), "bench.lix");
        return functions > 0 && !index.empty();
    });
    fs::remove(path);
    std::printf("%zu lines, %zu documented functions, index %zu bytes\n", lines.size(), functions, index.size());
    qor::bench::PrintSeriesHeader();
    qor::bench::PrintSeries(read);
    qor::bench::PrintSeries(parse);
    qor::bench::PrintRatio(parse, read);
    qor::bench::Goals goals(options);
    goals.Require(read.ok && parse.ok, "the source read and parsed");
    return goals.ExitCode();
}

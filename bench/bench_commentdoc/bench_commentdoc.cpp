// Comment parsing benchmark: a library source of 50,000 lines (documented functions in groups,
// their LFUNC declarations and code, structures and enumerations) is written once, then read
// into lines and parsed into a documentation model, and the library index is built from it.
// The best of five wall times of each step is printed beside the time to read the file alone.
#include "bench/BenchTiming.h"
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

namespace {

constexpr int kRuns = 5;
constexpr size_t kLines = 50000;

namespace fs = std::filesystem;

std::string MakeSource() {
    std::string text;
    size_t lines = 0;
    auto line = [&](const std::string& s) {
        text += s;
        text += "\r\n";
        ++lines;
    };
    line(";!DocumentTitle: Generated library");
    for (int group = 0; lines < kLines; ++group) {
        const std::string name = "grp" + std::to_string(group);
        line(";!DefGroup: " + name + " Group " + std::to_string(group));
        line(";!  Functions of group " + std::to_string(group) + ".");
        line("");
        for (int f = 0; f < 20 && lines < kLines; ++f) {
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

double BestOf(const std::function<void()>& work) {
    return qor::bench::BestOfMilliseconds(kRuns, work);
}

} // namespace

int main() {
    const fs::path path = fs::temp_directory_path() / "bench_commentdoc.s";
    {
        std::ofstream out(path, std::ios::binary);
        out << MakeSource();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::vector<std::string> lines;
    const double read = BestOf([&] {
        qor::TextFileLines file;
        file.ReadWholeFile(path.string());
        lines.assign(file.Lines().begin(), file.Lines().end());
    });
    size_t functions = 0;
    std::string index;
    const double parse = BestOf([&] {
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
    });
    fs::remove(path);
    std::printf("%zu lines, %zu documented functions, index %zu bytes\n", lines.size(), functions, index.size());
    std::printf("read into lines:           %8.2f ms\n", read);
    std::printf("read, parse, build index:  %8.2f ms (%.1fx the read)\n", parse, parse / read);
    return 0;
}

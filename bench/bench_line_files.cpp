// How fast whole files become lines: the line index over a file kept in one buffer, and the
// reader that copies each line into a source text, over a 4 MB source with CR LF line ends.
#include "common/AsmSourcefile.h"
#include "common/SequentialFiles.h"
#include "common/TextFileLines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

const std::string& SourcePath() {
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "bench_line_files.s").string();
        std::string text;
        while (text.size() < (4u << 20))
            text += "label:  MOV R1, 0x1234      ; a comment of some length\r\n";
        qor::ReplaceFileContents(file, text);
        return file;
    }();
    return path;
}

void BM_TextFileLines(benchmark::State& state) {
    for (auto _ : state) {
        qor::TextFileLines lines(SourcePath());
        benchmark::DoNotOptimize(lines.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (4 << 20));
}
BENCHMARK(BM_TextFileLines);

void BM_AsmSourcefileLoad(benchmark::State& state) {
    for (auto _ : state) {
        qor::AsmSourcefile source;
        source.Load(SourcePath());
        benchmark::DoNotOptimize(source.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (4 << 20));
}
BENCHMARK(BM_AsmSourcefileLoad);

void BM_WriteLines(benchmark::State& state) {
    std::string out = (std::filesystem::temp_directory_path() / "bench_line_files.lis").string();
    for (auto _ : state) {
        qor::SequentialWriteFile file;
        for (int i = 0; i < 70000; ++i)
            file.AppendLine("0001  1234  label:  MOV R1, 0x1234");
        benchmark::DoNotOptimize(file.WriteToFile(out));
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_WriteLines);

} // namespace

BENCHMARK_MAIN();

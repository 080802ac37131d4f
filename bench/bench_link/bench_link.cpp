// Link benchmark: kyvbind against GNU ld and ld.lld on workloads of the same size.
//
// The Kyv workload is 2,000 object files of one module each plus a text library of 100
// modules: 50,000 global symbols and 500,000 fixups in all. Every object refers to the next
// one and to one library module, so the whole chain is bound from __boot_entry. The ELF
// workload has the same counts of objects, global symbols and relocations (one 64-bit
// absolute relocation per fixup), assembled with `as` and archived with `ar`.
//
// ld.lld runs with --threads=1, as kyvbind and GNU ld use one thread. The three links alternate,
// three runs of each; the fastest and median wall times and the largest peak memory (ru_maxrss of
// the child) are printed, then the ratios. Generation is not timed.
//
// A second Kyv workload is one generated table module of 65,000 symbols, each entry a word
// fixup to the next entry, linked with the dependency file (-R): the file's cost grows with
// symbols and fixups together. Goal: it stays under a second.
//
//   bench_link [--quick] [--runs R]
//
// Quick mode links 100 objects and a table of 2,000 symbols once.
#include "bench/support/BenchHarness.h"
#include "common/Numbers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using qor::HexMinWidth;

constexpr int SymbolsPerObject = 24;
constexpr int LibraryModules = 100;
constexpr int SymbolsPerLibraryModule = 20;         // 2000 * 24 + 100 * 20 = 50,000
constexpr int FixupsPerObject = 250;                // 2000 * 250 = 500,000
constexpr int TableSize = 2 * SymbolsPerObject + 2; // own, next object's, two of the library
// The workload's size (smaller in quick mode).
struct Sizes {
    int objects = 2000;
    int tableSymbols = 65000;
};
Sizes sizes;
constexpr double TableLimitSeconds = 1.0;

namespace fs = std::filesystem;

struct Result {
    bool ran = false;
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
};

// Runs a program in a folder with its output discarded; wall time and the child's peak RSS.
Result Run(const fs::path& folder, const std::vector<std::string>& argv) {
    Result result;
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.ran = true;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.peakKb = usage.ru_maxrss;
    return result;
}

// One run into the series, in the folder, its output discarded.
void RunInto(qor::bench::Series& series, const fs::path& folder, const std::vector<std::string>& argv) {
    series.RunProcess(argv, true, folder);
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Symbol j of object i's table: its own symbols, the next object's, then two of the library.
std::string TableName(const char* prefix, int i, int j) {
    if (j < SymbolsPerObject)
        return std::string(prefix) + std::to_string(i) + "_" + std::to_string(j);
    if (j < 2 * SymbolsPerObject)
        return std::string(prefix) + std::to_string((i + 1) % sizes.objects) + "_" +
               std::to_string(j - SymbolsPerObject);
    return std::string(prefix) + "l" + std::to_string(i % LibraryModules) + "_" +
           std::to_string(j - 2 * SymbolsPerObject);
}

std::vector<std::string> GenerateKyv(const fs::path& dir) {
    constexpr int AreaWords = 2 * FixupsPerObject; // a double-word fixup per two words
    std::vector<std::string> names;
    for (int i = 0; i < sizes.objects; ++i) {
        const bool boot = i == 0;
        std::string text = "XH\nH 01 areas " + HexMinWidth(TableSize + (boot ? 1 : 0), 4) + " global symbols\nM obj" +
                           std::to_string(i) + ".s\n";
        for (int j = SymbolsPerObject; j < TableSize; ++j)
            text += "S " + TableName("k", i, j) + " Ref0000\n";
        text += "A text size " + HexMinWidth(AreaWords, 4) + " flags 00\n";
        if (boot)
            text += "S __boot_entry Def0000\n";
        for (int k = 0; k < SymbolsPerObject; ++k)
            text += "S " + TableName("k", i, k) + " Def" + HexMinWidth(static_cast<unsigned>(40 * k), 4) + "\n";
        // The table as the fixups index it: refs come first in the file, so number them by
        // their place there.
        for (int f = 0; f < FixupsPerObject; ++f) {
            const int slot = f % TableSize;
            // Table places: refs are 0..25, (boot entry), then the own symbols.
            const int index = slot < TableSize - SymbolsPerObject ? slot : slot + (boot ? 1 : 0);
            text += "V 00" + HexMinWidth(static_cast<unsigned>(4 * f), 4) + " 00000000 RD" +
                    HexMinWidth(static_cast<unsigned>(index), 4) + "\n";
        }
        names.push_back("obj" + std::to_string(i) + ".o");
        Write(dir / names.back(), text);
    }
    std::string library;
    for (int m = 0; m < LibraryModules; ++m) {
        library += ".start\nXH\nH 01 areas " + HexMinWidth(SymbolsPerLibraryModule, 4) + " global symbols\nM lib" +
                   std::to_string(m) + ".s\nA text size " + HexMinWidth(SymbolsPerLibraryModule, 4) + " flags 00\n";
        for (int k = 0; k < SymbolsPerLibraryModule; ++k)
            library += "S kl" + std::to_string(m) + "_" + std::to_string(k) + " Def" +
                       HexMinWidth(static_cast<unsigned>(2 * k), 4) + "\n";
        library += "T 00 00 00 01\nU 00 00 00 00\n.end\n";
    }
    Write(dir / "libbench.a", library);
    return names;
}

// One module in its own block at 0x10000: a boot entry and the table's entries of one word,
// each a fixup to the next entry's symbol.
void GenerateTable(const fs::path& dir) {
    std::string text = "XH\nH 01 areas " + HexMinWidth(sizes.tableSymbols + 1, 4) + " global symbols\nM table.s\n" +
                       "A tab size " + HexMinWidth(sizes.tableSymbols, 4) + " flags 00\nS __boot_entry Def0000\n";
    for (int i = 0; i < sizes.tableSymbols; ++i)
        text += "S t" + std::to_string(i) + " Def" + HexMinWidth(static_cast<unsigned>(2 * i), 5) + "\n";
    for (int i = 0; i < sizes.tableSymbols; ++i)
        text += "V 00" + HexMinWidth(static_cast<unsigned>(2 * i), 5) + " 0000 RW" +
                HexMinWidth(static_cast<unsigned>(1 + (i + 1) % sizes.tableSymbols), 4) + "\n";
    Write(dir / "table.o", text);
}

// Runs up to four assemblers at once.
bool AssembleAll(const fs::path& dir, const std::vector<std::string>& sources) {
    std::vector<pid_t> running;
    bool ok = true;
    const auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        running.erase(std::remove(running.begin(), running.end(), pid), running.end());
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    for (const std::string& source : sources) {
        while (running.size() >= 4)
            reap();
        const std::string object = source.substr(0, source.size() - 2) + ".o";
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            execlp("as", "as", "-o", object.c_str(), source.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return false;
        running.push_back(pid);
    }
    while (!running.empty())
        reap();
    return ok;
}

std::vector<std::string> GenerateElf(const fs::path& dir, bool& ok) {
    std::vector<std::string> sources;
    std::vector<std::string> objects;
    for (int i = 0; i < sizes.objects; ++i) {
        std::string text = "\t.data\n";
        for (int k = 0; k < SymbolsPerObject; ++k)
            text += "\t.globl " + TableName("e", i, k) + "\n";
        for (int f = 0; f < FixupsPerObject; ++f) {
            if (f % 10 == 0 && f / 10 < SymbolsPerObject)
                text += TableName("e", i, f / 10) + ":\n";
            text += "\t.quad " + TableName("e", i, f % TableSize) + "\n";
        }
        sources.push_back("e" + std::to_string(i) + ".s");
        objects.push_back("e" + std::to_string(i) + ".o");
        Write(dir / sources.back(), text);
    }
    std::vector<std::string> members;
    for (int m = 0; m < LibraryModules; ++m) {
        std::string text = "\t.data\n";
        for (int k = 0; k < SymbolsPerLibraryModule; ++k) {
            const std::string name = "el" + std::to_string(m) + "_" + std::to_string(k);
            text += "\t.globl " + name + "\n" + name + ":\n\t.quad 0\n";
        }
        members.push_back("l" + std::to_string(m) + ".s");
        Write(dir / members.back(), text);
    }
    std::vector<std::string> all = sources;
    all.insert(all.end(), members.begin(), members.end());
    ok = AssembleAll(dir, all);
    std::vector<std::string> ar{"ar", "rcs", "libbench_elf.a"};
    for (const std::string& m : members)
        ar.push_back(m.substr(0, m.size() - 2) + ".o");
    ok = ok && Run(dir, ar).ok;
    return objects;
}

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 3);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_link [--quick] [--runs R]\n");
        return 2;
    }
    if (options.quick)
        sizes = Sizes{100, 2000};
    char pattern[] = "/tmp/qor_bench_link_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const fs::path kyv = root / "kyv";
    const fs::path elf = root / "elf";
    fs::create_directories(kyv);
    fs::create_directories(elf);
    qor::bench::Goals goals(options);

    std::printf("Workload: %d objects and a library of %d modules, %d global symbols, %d fixups/relocations\n",
                sizes.objects, LibraryModules,
                sizes.objects * SymbolsPerObject + LibraryModules * SymbolsPerLibraryModule,
                sizes.objects * FixupsPerObject);
    const std::vector<std::string> kyvObjects = GenerateKyv(kyv);
    std::vector<std::string> kyvArgs{KYVBIND_PROGRAM, "-r", "-f", "bin", "-lbench", "-o", "out.bin"};
    kyvArgs.insert(kyvArgs.end(), kyvObjects.begin(), kyvObjects.end());

    bool elfReady = false;
    const std::vector<std::string> elfObjects = GenerateElf(elf, elfReady);
    std::vector<std::string> ldArgs{"ld", "-o", "out.elf", "-e", "e0_0"};
    ldArgs.insert(ldArgs.end(), elfObjects.begin(), elfObjects.end());
    ldArgs.push_back("libbench_elf.a");
    std::vector<std::string> lldArgs = ldArgs;
    lldArgs[0] = "ld.lld";
    lldArgs.insert(lldArgs.begin() + 1, "--threads=1");
    const bool ld = elfReady && OnPath("ld");
    const bool lld = elfReady && OnPath("ld.lld");
    if (!elfReady)
        std::printf("ELF workload could not be assembled (as/ar missing?)\n");
    goals.Require(ld && lld, "the peers: GNU ld and ld.lld on the ELF workload");

    qor::bench::Series kyvbind{"kyvbind"}, gnu{"GNU ld"}, llvm{"ld.lld --threads=1"};
    std::vector<std::function<void()>> sides{[&] { RunInto(kyvbind, kyv, kyvArgs); }};
    if (ld)
        sides.push_back([&] { RunInto(gnu, elf, ldArgs); });
    if (lld)
        sides.push_back([&] { RunInto(llvm, elf, lldArgs); });
    qor::bench::Alternate(options.runs, sides);
    const bool imageWritten = fs::exists(kyv / "out.bin") && fs::file_size(kyv / "out.bin") > 0;
    qor::bench::PrintSeriesHeader();
    qor::bench::PrintSeries(kyvbind);
    if (ld)
        qor::bench::PrintSeries(gnu);
    if (lld)
        qor::bench::PrintSeries(llvm);
    if (ld)
        qor::bench::PrintRatio(kyvbind, gnu);
    if (lld)
        qor::bench::PrintRatio(kyvbind, llvm);
    if (!imageWritten)
        std::printf("kyvbind wrote no image; see %s\n", (kyv / "out.link").c_str());
    goals.Require(kyvbind.ok && imageWritten, "kyvbind's link");
    goals.Require((!ld || gnu.ok) && (!lld || llvm.ok), "the peers' links");

    const fs::path table = root / "table";
    fs::create_directories(table);
    GenerateTable(table);
    qor::bench::Series dependencies{"kyvbind -R"};
    qor::bench::Alternate(
        options.runs, {[&] {
            RunInto(dependencies, table,
                    {KYVBIND_PROGRAM, "-r", "-f", "bin", "-b", "tab:10000", "-R", "-o", "table.bin", "table.o"});
        }});
    const bool dependencyWritten = fs::exists(table / "table.dep") && fs::file_size(table / "table.dep") > 0;
    std::printf("\nDependency file of one module with %d symbols and as many fixups:\n", sizes.tableSymbols);
    qor::bench::PrintSeriesHeader();
    qor::bench::PrintSeries(dependencies);
    if (!dependencyWritten)
        std::printf("kyvbind wrote no dependency file; see %s\n", (table / "table.link").c_str());
    goals.Require(dependencies.ok && dependencyWritten, "kyvbind's dependency file");
    goals.AtMost(dependencies.ok ? dependencies.Min() / 1000 : 0, TableLimitSeconds,
                 "the dependency file's link, seconds");

    // QOR_BENCH_KEEP keeps the generated files for a closer look (a profiler run, say).
    if (std::getenv("QOR_BENCH_KEEP") != nullptr) {
        std::printf("Workload kept in %s\n", root.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    return goals.ExitCode();
}

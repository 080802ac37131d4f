// Library index benchmark: an index file of 20,000 entries (functions in groups with their
// argument texts, structures with member lists, the pseudo entries of the documentation pages)
// is written once by the library index writer, then loaded into the editor's index, and 10,000
// completion look-ups of two to six typed characters run against it. The best of five wall
// times of each step is printed beside the time to read the file into memory alone.
#include "bench/BenchTiming.h"
#include "common/BoundedFileRead.h"
#include "tools/docs/LibraryIndex.h"
#include "tools/docs/LibraryIndexWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kEntries = 20000;
constexpr int kLookups = 10000;
constexpr size_t kMaxFile = size_t{64} << 20;

namespace fs = std::filesystem;

const char* const kStems[] = {"dsp_fir", "dsp_iir", "mem", "str",   "usb_ep",
                              "i2s_rx",  "i2s_tx",  "spi", "flash", "timer"};

std::string EntryName(int i) {
    return std::string(kStems[i % 10]) + "_" + std::to_string(i / 10);
}

std::string MakeIndex() {
    qor::LibraryIndexWriter writer;
    for (int group = 0; group < 10; ++group) {
        const std::string page = std::string(";IDX;bench;") + kStems[group];
        writer.AddEntry(";IDX;bench", qor::LibraryEntryKind::PseudoPage, 0, page, kStems[group], "", "", "");
    }
    for (int i = 0; i < kEntries; ++i) {
        const std::string owner = std::string(";IDX;bench;") + kStems[i % 10];
        if (i % 20 == 7) {
            std::vector<std::string> members;
            for (int m = 0; m < 12; ++m)
                members.push_back("field" + std::to_string(m) + ";WORD");
            writer.AddEntry(owner, qor::LibraryEntryKind::Structure, writer.AddList(members), EntryName(i), "struct",
                            "", "", "a structure");
        } else {
            writer.AddEntry(owner, qor::LibraryEntryKind::Function, 0, EntryName(i), i % 3 ? "WORD" : "void",
                            "WORD a, DWORD b", "R0=a, R1:R2=b", "Does step " + std::to_string(i) + ".");
        }
    }
    return writer.Finish();
}

} // namespace

int main() {
    const fs::path path = fs::temp_directory_path() / "bench_library_index.lix";
    {
        std::ofstream out(path, std::ios::binary);
        out << MakeIndex();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    size_t bytes = 0;
    const double read = qor::bench::BestOfMilliseconds(kRuns, [&] {
        std::string data, error;
        qor::ReadWholeFile(path.string(), kMaxFile, data, error);
        bytes = data.size();
    });
    qor::LibraryIndex index;
    bool loaded = false;
    const double load = qor::bench::BestOfMilliseconds(kRuns, [&] {
        index.Clear();
        std::string error;
        loaded = index.LoadIndexFile(path.string(), error);
    });
    fs::remove(path);
    if (!loaded) {
        std::fprintf(stderr, "the index did not load\n");
        return 1;
    }
    std::vector<std::string> texts;
    for (int i = 0; i < kLookups; ++i) {
        const std::string name = EntryName((i * 7919) % kEntries);
        texts.push_back(name.substr(0, 2 + static_cast<size_t>(i % 5)));
    }
    size_t found = 0;
    const double lookups = qor::bench::BestOfMilliseconds(kRuns, [&] {
        found = 0;
        qor::LibraryMatchList list;
        for (const std::string& text : texts) {
            index.FindMatches(list, text, 20, 0);
            found += list.Count();
        }
    });
    std::printf("%zu entries, %zu tree nodes, index file %zu bytes; %zu results for %d look-ups\n", index.EntryCount(),
                index.NodeCount(), bytes, found, kLookups);
    std::printf("read the file into memory:   %8.2f ms\n", read);
    std::printf("load the index:              %8.2f ms (%.1fx the read)\n", load, load / read);
    std::printf("%d prefix look-ups:       %8.2f ms (%.2f us each)\n", kLookups, lookups, 1000.0 * lookups / kLookups);
    return 0;
}

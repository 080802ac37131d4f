// Library index benchmark: an index file of 20,000 entries (functions in groups with their
// argument texts, structures with member lists, the pseudo entries of the documentation pages)
// is written once by the library index writer, then loaded into the editor's index, and 10,000
// completion look-ups of two to six typed characters (any case) run against it.
//
// The peer does the same job the plainest fast way: it reads the file, checks its header, and
// sorts views of the entries' names ignoring case; a look-up is a binary search for the typed
// text and a walk over the names that start with it, up to the same 20 results. Each step runs
// five times (--runs R) on both sides, alternating; memory is what each side's load added to
// the process.
//
// Goals: the load within 1.5x the peer's time and 1.2x its memory, and the look-ups within 2x
// the peer's.
//
//   bench_library_index [--quick] [--runs R]
//
// Quick mode: 2,000 entries and 1,000 look-ups, once.
#include "bench/support/BenchHarness.h"
#include "common/BoundedFileRead.h"
#include "tools/docs/LibraryIndex.h"
#include "tools/docs/LibraryIndexFormat.h"
#include "tools/docs/LibraryIndexWriter.h"

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The sizes of a full run (quick mode makes them smaller).
int entryCount = 20000;
int lookupCount = 10000;
constexpr size_t kMaxMatches = 20;
constexpr double kLoadGoal = 1.5;
constexpr double kLoadMemoryGoal = 1.2;
constexpr double kLookupGoal = 2;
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
    for (int i = 0; i < entryCount; ++i) {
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

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A before b ignoring case; a prefix of b before b.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

bool StartsIgnoringCase(std::string_view name, std::string_view text) {
    if (name.size() < text.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (Lower(name[i]) != Lower(text[i]))
            return false;
    return true;
}

uint32_t Little32(std::string_view data, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(data[at + static_cast<size_t>(i)]);
    return value;
}

// The peer: the file's bytes and its names, sorted ignoring case.
class SortedNames {
public:
    bool Load(const std::string& path) {
        names_.clear();
        std::string error;
        if (!qor::ReadWholeFile(path, kMaxFile, data_, error) || data_.size() < qor::lix::HeaderSize ||
            std::memcmp(data_.data(), qor::lix::Magic, 4) != 0)
            return false;
        const uint32_t count = Little32(data_, qor::lix::EntryCountAt);
        const uint32_t table = Little32(data_, qor::lix::TableOffsetAt);
        if (table > data_.size() || count > (data_.size() - table) / qor::lix::EntrySize)
            return false;
        names_.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = Little32(data_, table + i * qor::lix::EntrySize + qor::lix::NameAt);
            const size_t end = at < data_.size() ? data_.find('\0', at) : std::string::npos;
            if (end == std::string::npos)
                return false;
            names_.emplace_back(data_.data() + at, end - at);
        }
        std::sort(names_.begin(), names_.end(), LessIgnoringCase);
        return true;
    }
    size_t Count() const { return names_.size(); }
    size_t FindMatches(std::string_view text) const {
        size_t found = 0;
        for (auto it = std::lower_bound(names_.begin(), names_.end(), text, LessIgnoringCase);
             it != names_.end() && found < kMaxMatches && StartsIgnoringCase(*it, text); ++it)
            ++found;
        return found;
    }

private:
    std::string data_;
    std::vector<std::string_view> names_;
};

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_library_index [--quick] [--runs R]\n");
        return 2;
    }
    if (options.quick) {
        entryCount = 2000;
        lookupCount = 1000;
    }
    const fs::path path = fs::temp_directory_path() / ("bench_library_index_" + std::to_string(getpid()) + ".lix");
    {
        std::ofstream out(path, std::ios::binary);
        out << MakeIndex();
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    size_t bytes = 0;
    qor::bench::Series read = qor::bench::MeasureWork("read the file", options.runs, [&] {
        std::string data, error;
        const bool ok = qor::ReadWholeFile(path.string(), kMaxFile, data, error);
        bytes = data.size();
        return ok;
    });
    qor::LibraryIndex index;
    SortedNames peer;
    qor::bench::Series load("load the index"), peerLoad("peer: read and sort the names");
    qor::bench::Alternate(options.runs, {[&] {
                                             load.RunWork([&] {
                                                 index.Clear();
                                                 std::string error;
                                                 return index.LoadIndexFile(path.string(), error);
                                             });
                                         },
                                         [&] { peerLoad.RunWork([&] { return peer.Load(path.string()); }); }});
    fs::remove(path);

    std::vector<std::string> texts;
    for (int i = 0; i < lookupCount; ++i) {
        const std::string name = EntryName((i * 7919) % entryCount);
        std::string text = name.substr(0, 2 + static_cast<size_t>(i % 5));
        if (i % 2)
            std::transform(text.begin(), text.end(), text.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        texts.push_back(text);
    }
    size_t found = 0, peerFound = 0;
    qor::bench::Series lookups(std::to_string(lookupCount) + " prefix look-ups"),
        peerLookups("peer: " + std::to_string(lookupCount) + " look-ups");
    qor::bench::Alternate(options.runs, {[&] {
                                             lookups.RunWork([&] {
                                                 found = 0;
                                                 qor::LibraryMatchList list;
                                                 for (const std::string& text : texts) {
                                                     index.FindMatches(list, text, kMaxMatches, 0);
                                                     found += list.Count();
                                                 }
                                                 return load.ok;
                                             });
                                         },
                                         [&] {
                                             peerLookups.RunWork([&] {
                                                 peerFound = 0;
                                                 for (const std::string& text : texts)
                                                     peerFound += peer.FindMatches(text);
                                                 return peerLoad.ok;
                                             });
                                         }});
    std::printf("%zu entries, %zu tree nodes, index file %zu bytes; %zu results for %d look-ups (the peer: %zu)\n",
                index.EntryCount(), index.NodeCount(), bytes, found, lookupCount, peerFound);
    qor::bench::PrintSeriesHeader();
    for (const qor::bench::Series* series : {&read, &load, &peerLoad, &lookups, &peerLookups})
        qor::bench::PrintSeries(*series);
    const double loadRatio = qor::bench::PrintRatio(load, peerLoad);
    const double lookupRatio = qor::bench::PrintRatio(lookups, peerLookups);
    qor::bench::PrintRatio(load, read);
    qor::bench::Goals goals(options);
    goals.Require(read.ok && load.ok && peerLoad.ok, "a load of the index");
    goals.Require(found > 0 && peerFound > 0, "the look-ups find entries");
    goals.AtMost(loadRatio, kLoadGoal, "the load against the peer's");
    goals.AtMost(static_cast<double>(load.peakKiB) / static_cast<double>(std::max(1L, peerLoad.peakKiB)),
                 kLoadMemoryGoal, "the load's memory against the peer's");
    goals.AtMost(lookupRatio, kLookupGoal, "the look-ups against the peer's");
    return goals.ExitCode();
}

// Programming benchmark: 512 KiB written into each kind of memory kyvsim simulates, through the
// same engine the programmer dialog and qorflash run, at 921600 baud unless told: a QSPI NOR
// flash that reports readiness by its status register (Winbond W25Q128JV) and one that reports
// it by its flag status (Micron MT25QL128ABA), a DataFlash (Adesto AT45DB081E, binary pages), a
// parallel NOR flash (CFI, write buffer) and block 0 of an ONFI NAND flash. Each memory is
// erased, programmed and verified as its target does it; the devices are those of the shipped
// descriptions where one exists. kyvsim sits behind a USB board and paces every byte in both
// directions to the rate the host set (--line-rate auto), so the link can go no faster than a
// real line. The link start-up is timed apart; the operation is timed from ProgramDevice to its
// result.
//
// The peer is the line itself: the bound is the time the image's bytes alone take at the rate
// (10 bit times each, 8N1), and the figure is that bound over the time taken. Every run is
// checked: the result line must be the kind's success line and words read back from the
// simulated part (away from the link) must be the image's. Each run starts a fresh kyvsim; the
// kinds take turns, a run of each per round. The goal: every kind at 60% of the line or more.
//
// The time is the wall clock's, and the line is idle while a target driver runs: kyvsim runs the
// driver instruction by instruction on this machine, so the instructions a driver spends on each
// word count here as the line's idle time, and more so in a sanitizer build or on a loaded
// machine. A driver's loops over the words are kept short for that reason.
//
//   bench_flash_program [--quick] [--baud RATE] [--runs N] [--kind NAME]
//
// Quick mode: 32 KiB, once, goals not judged.
#include "bench/support/BenchHarness.h"
#include "bench/support/KyvSimLink.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverSet.h"
#include "tests/support/kyvsim/KyvSimControlClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned PortNumber = 13;
constexpr double BitsPerByte = 10;
constexpr double LineShareGoal = 0.6;

// The engine's context for the run: it connects once with the fast rate, answers Yes to the
// questions that can be taken back (a QSPI part's quad mode) and No to a change for good, and
// keeps the last result line.
class BenchFlashIf : public qor::FlashDriverIf {
public:
    BenchFlashIf(qor::MSComm& link, const qor::TargetProfile& profile, unsigned baud)
        : FlashDriverIf(link, profile), baud_(baud) {}

    void SetOperationState(std::string_view text) override { result_ = text; }
    int ShowMessage(std::string_view, std::string_view, unsigned flags) override {
        return flags & qor::FlashBox::Permanent ? qor::FlashBox::IdNo : qor::FlashBox::IdYes;
    }
    bool ConnectTarget() override {
        if (!connected_) {
            Link().SetFastBaud(baud_);
            connected_ = Link().ConnectChip(nullptr, PortNumber, true, Profile(), 0, 0) == qor::MSComm::LinkOk;
        }
        return connected_;
    }
    int GetStartAddress() override { return 0; }
    void ShowStartAddress(int) override {}
    int QueryOffset() override { return 0; }
    qor::FlashWindowIf* GetOwnerWindow() override { return nullptr; }
    const std::string& Result() const { return result_; }

private:
    unsigned baud_;
    bool connected_ = false;
    std::string result_;
};

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// One kind of memory: how kyvsim simulates it, the chip, the target and device, the success line,
// and how the part shows `count` words from word `word` through kyvsim's control.
struct Kind {
    const char* name;
    std::vector<std::string> kyvsim;
    std::vector<std::string> setup;
    const char* chip;
    int target;
    std::function<bool(qor::FlashDriverSet&, const qor::TargetProfile&)> select;
    const char* success;
    std::function<std::string(size_t word, size_t count)> dump;
    // The part's words as that dump shows them.
    std::function<std::string(const std::vector<uint16_t>&, size_t word, size_t count)> expected;
};

std::string WordsShown(const std::vector<uint16_t>& image, size_t word, size_t count) {
    std::string text;
    for (size_t i = word; i < word + count; ++i)
        text += (text.empty() ? "" : " ") + Hex(image[i], 4);
    return text;
}

std::string BytesShown(const std::vector<uint16_t>& image, size_t word, size_t count) {
    std::string text;
    for (size_t i = word; i < word + count; ++i)
        text += (text.empty() ? "" : " ") + Hex(image[i] & 0xFF, 2) + " " + Hex(image[i] >> 8, 2);
    return text;
}

const qor::FlashDeviceEntry* Entry(qor::FlashDriverSet& set, const char* name) {
    for (const qor::FlashDeviceEntry& entry : set.Catalog().Entries()) {
        if (entry.name == name)
            return &entry;
    }
    std::fprintf(stderr, "bench_flash_program: no device %s in the descriptions\n", name);
    return nullptr;
}

std::vector<Kind> Kinds() {
    const std::string fixtures = QOR_BENCH_FIXTURES;
    auto qspi = [](const char* device) {
        return [device](qor::FlashDriverSet& set, const qor::TargetProfile&) {
            const qor::FlashDeviceEntry* entry = set.Catalog().FindQspiDevice(device);
            set.QspiDriver().SelectDevice(entry, false, false);
            return entry != nullptr;
        };
    };
    auto qspiDump = [](size_t word, size_t count) {
        return "qspi dump 0 " + Hex(2 * word, 1) + " " + Hex(2 * count, 1);
    };
    return {
        {"QSPI NOR, status register",
         {"--scenario", fixtures + "/serialflash/kyvsim/qspi16m.ini"},
         {},
         "QORC220",
         qor::ProgrammingTarget::Qspi,
         qspi("Winbond:W25Q128JV"),
         "QSPI Flash: Program and Verify Success",
         qspiDump,
         BytesShown},
        {"QSPI NOR, flag status",
         {"--scenario", fixtures + "/serialflash/kyvsim/qspi16m.ini"},
         {"qspi id 20 BA 18"},
         "QORC220",
         qor::ProgrammingTarget::Qspi,
         qspi("Micron:MT25QL128ABA"),
         "QSPI Flash: Program and Verify Success",
         qspiDump,
         BytesShown},
        {"DataFlash",
         {"--scenario", fixtures + "/serialflash/kyvsim/dataflash.ini"},
         {"spi id 1F 25 00 01 00", "spi binary yes"},
         "QORC220",
         qor::ProgrammingTarget::Serial,
         [](qor::FlashDriverSet& set, const qor::TargetProfile& profile) {
             const qor::FlashDeviceEntry* entry = Entry(set, "AT45DB081E");
             std::string error;
             return entry && set.SerialDriver().SetDevice({{0x83}, {}}, entry->serial, profile.Cpu(), error);
         },
         "Serial Flash: Program and Verify Success",
         [](size_t word, size_t count) { return "dump serial " + Hex(word, 1) + " " + Hex(count, 1); },
         WordsShown},
        {"parallel NOR",
         {"--chip", "QORB620"},
         {"nor attach 0001 227E 3Fx8000,8x1000 cfi buffer 10 at 1000000:0:10000 at 10000:10000:1F0000"},
         "QORB620",
         qor::ProgrammingTarget::Parallel,
         [fixtures](qor::FlashDriverSet& set, const qor::TargetProfile&) {
             std::string error;
             qor::FlashDriverSet parallel;
             if (!parallel.ScanTdfFolder(fixtures + "/parallel", error))
                 return false;
             const qor::FlashDeviceEntry* entry = Entry(parallel, "TopBootCfi");
             if (entry && entry->parallel)
                 set.ParallelDriver().UseDescription(*entry->parallel);
             return entry && entry->parallel;
         },
         "Parallel Flash: Program and Verify Success",
         [](size_t word, size_t count) { return "nor dump " + Hex(word, 1) + " " + Hex(count, 1); },
         WordsShown},
        {"NAND block 0",
         {"--chip", "QORC220"},
         {"nand attach pages 100"},
         "QORC220",
         qor::ProgrammingTarget::Nand,
         [](qor::FlashDriverSet&, const qor::TargetProfile&) { return true; },
         "Program and Verify Success",
         [](size_t word, size_t count) { return "nand dump " + Hex(word, 1) + " " + Hex(count, 1); },
         WordsShown},
    };
}

struct Figures {
    double connectSeconds = 0;
    double seconds = 0;
    uint64_t sent = 0;
    uint64_t received = 0;
};

bool Run(const Kind& kind, unsigned baud, const std::vector<uint16_t>& image, Figures& figures) {
    const std::string socket =
        (std::filesystem::temp_directory_path() / ("bench_flash_program_" + std::to_string(::getpid()) + ".sock"))
            .string();
    qor::bench::KyvSimLink kyvsim;
    std::vector<std::string> arguments = kind.kyvsim;
    const bool usb3 = std::string(kind.chip) != "QORC220";
    arguments.insert(arguments.end(),
                     {"--board", usb3 ? "usb3" : "cboard", "--line-rate", "auto", "--control", socket});
    if (!kyvsim.Start("bench_flash_program", arguments, PortNumber))
        return false;
    qor::test::KyvSimControlClient control(socket);
    for (const std::string& command : kind.setup) {
        if (control.Ask(command) != "ok") {
            std::fprintf(stderr, "bench_flash_program: kyvsim refused %s\n", command.c_str());
            return false;
        }
    }
    qor::MSComm& link = kyvsim.link;
    std::string error;
    qor::TargetProfile profile;
    qor::ParseTargetProfile(profile, kind.chip);
    if (kind.target == qor::ProgrammingTarget::Qspi)
        profile.kindB = qor::MemoryKind::QspiNor;
    if (kind.target == qor::ProgrammingTarget::Nand)
        profile.kindB = qor::MemoryKind::Nand;

    qor::FlashDriverSet set;
    std::string messages;
    if (!set.ScanTdfFolder(QOR_BENCH_DRIVERS, messages)) {
        std::fprintf(stderr, "bench_flash_program: %s\n", messages.c_str());
        return false;
    }
    if (!kind.select(set, profile))
        return false;
    qor::ProgramImage& loaded = set.Image();
    loaded.SetSize(static_cast<int32_t>(image.size()));
    std::copy(image.begin(), image.end(), loaded.Words().begin());
    set.ImageLoaded();
    set.SetTarget(kind.target);

    bool ok = false;
    {
        BenchFlashIf context(link, profile, baud);
        auto start = std::chrono::steady_clock::now();
        const bool connected = context.ConnectTarget();
        figures.connectSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const uint64_t sentBefore = link.Transport().BytesSent(), receivedBefore = link.Transport().BytesReceived();
        start = std::chrono::steady_clock::now();
        ok = connected && set.ProgramDevice(context, error);
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.sent = link.Transport().BytesSent() - sentBefore;
        figures.received = link.Transport().BytesReceived() - receivedBefore;
        if (!connected)
            std::fprintf(stderr, "bench_flash_program: %s: the link did not come up\n", kind.name);
        else if (!ok)
            std::fprintf(stderr, "bench_flash_program: %s: refused: %s\n", kind.name, error.c_str());
        if (ok && context.Result() != kind.success) {
            std::fprintf(stderr, "bench_flash_program: %s: %s\n", kind.name, context.Result().c_str());
            ok = false;
        }
    }
    link.Close(false);
    if (ok) {
        // Read back on the part itself, away from the link: its first, a middle and its last words.
        for (size_t word : {size_t{0}, image.size() / 2 + 77, image.size() - 4}) {
            if (control.Ask(kind.dump(word, 4)) != kind.expected(image, word, 4)) {
                std::fprintf(stderr, "bench_flash_program: %s: the part does not hold the image at word %zX\n",
                             kind.name, word);
                ok = false;
            }
        }
    }
    kyvsim.sim.Stop();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 3);
    unsigned baud = 921600;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
            baud = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_flash_program [--quick] [--baud RATE] [--runs N] [--kind NAME]\n"
                                 "  --baud RATE  the rate of the line (default 921600)\n"
                                 "  --runs N     programming runs of each kind (default 3)\n"
                                 "  --kind NAME  only the kinds whose name starts with NAME\n"
                                 "  --quick      32 KiB, one run, goals not judged\n");
            return 2;
        }
    }
    if (baud == 0) {
        std::fprintf(stderr, "bench_flash_program: --baud takes a positive number\n");
        return 2;
    }
    std::vector<uint16_t> image(options.quick ? 16 * 1024 : 256 * 1024);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint16_t>(i * 40503u + (i >> 9));
    const double bound = static_cast<double>(image.size() * 2) * BitsPerByte / baud;
    std::vector<Kind> kinds;
    for (Kind& kind : Kinds()) {
        if (std::string(kind.name).rfind(only, 0) == 0)
            kinds.push_back(std::move(kind));
    }
    std::printf("%zu KiB (%zu words) into each memory of kyvsim at %u baud: erase, program, verify\n",
                image.size() / 512, image.size(), baud);
    std::printf("line bound (the image's bytes alone): %.2f s\n", bound);
    std::printf("%-28s %4s %10s %9s %10s %10s %9s\n", "memory", "run", "link up s", "seconds", "sent", "received",
                "of line");
    std::vector<qor::bench::Series> series;
    for (const Kind& kind : kinds)
        series.emplace_back(kind.name);
    std::vector<std::function<void()>> sides;
    for (size_t k = 0; k < kinds.size(); ++k) {
        sides.push_back([&, k] {
            Figures figures;
            qor::bench::Series& s = series[k];
            s.RunWork([&] { return Run(kinds[k], baud, image, figures); });
            if (!s.ok)
                return;
            // The series times the whole run; the row and the bound use the operation alone.
            s.ms.back() = figures.seconds * 1000;
            std::printf("%-28s %4zu %10.2f %9.2f %10llu %10llu %8.1f%%\n", kinds[k].name, s.ms.size(),
                        figures.connectSeconds, figures.seconds, static_cast<unsigned long long>(figures.sent),
                        static_cast<unsigned long long>(figures.received), 100 * bound / figures.seconds);
            std::fflush(stdout);
        });
    }
    qor::bench::Alternate(options.runs, sides);
    qor::bench::PrintSeriesHeader();
    for (const qor::bench::Series& s : series)
        qor::bench::PrintSeries(s);
    qor::bench::Goals goals(options);
    for (size_t k = 0; k < kinds.size(); ++k) {
        const qor::bench::Series& s = series[k];
        goals.Require(s.ok, std::string(kinds[k].name) + ": every run programs and verifies the image");
        if (s.ok)
            std::printf("%s: fastest %.1f%% of the line\n", kinds[k].name, 100 * bound * 1000 / s.Min());
        goals.AtMost(s.ok ? s.Min() / 1000 / bound : 0, 1 / LineShareGoal,
                     std::string(kinds[k].name) + ": time over the line bound (60% of the line or more)");
    }
    return goals.ExitCode();
}

// Programming benchmark: 1 MiB written into the 16 MiB QSPI NOR flash of kyvsim (Winbond
// W25Q128, erased by its 64 KiB units, programmed by 256-byte pages and verified with the target
// driver's checksum) through the same engine the programmer dialog and qorflash run, at 921600
// baud unless told. kyvsim sits behind the QORCxxx USB board and paces every byte in both
// directions to the rate the host set (--line-rate auto), so the link can go no faster than a real
// line. The link start-up is timed apart; the operation is timed from ProgramDevice to its result.
//
// The peer is the line itself: the bound is the time the image's bytes alone take at the rate
// (10 bit times each, 8N1), and the figure is that bound over the time taken. Every run is checked:
// the result line must be "QSPI Flash: Program and Verify Success" and a few words read back
// from the simulated part must be the image's. Each run starts a fresh kyvsim; the fastest and
// the median run are printed, and the memory a run added to this process.
//
//   bench_flash_program [--quick] [--baud RATE] [--runs N]
//
// Quick mode: 64 KiB, once.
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
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned PortNumber = 13;
constexpr double BitsPerByte = 10;

// The engine's context for the run: it connects once with the fast rate, answers the question
// to configure the part with Yes, and keeps the last result line.
class BenchFlashIf : public qor::FlashDriverIf {
public:
    BenchFlashIf(qor::MSComm& link, const qor::TargetProfile& profile, unsigned baud)
        : FlashDriverIf(link, profile), baud_(baud) {}

    void SetOperationState(std::string_view text) override { result_ = text; }
    int ShowMessage(std::string_view, std::string_view, unsigned) override { return qor::FlashBox::IdYes; }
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

struct Figures {
    double connectSeconds = 0;
    double seconds = 0;
    uint64_t sent = 0;
    uint64_t received = 0;
};

std::string DumpedBytes(const std::vector<uint16_t>& image, size_t word, size_t words) {
    std::string text;
    char part[8];
    for (size_t i = word; i < word + words; ++i) {
        for (unsigned byte : {image[i] & 0xFFu, static_cast<unsigned>(image[i] >> 8)}) {
            std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", byte);
            text += part;
        }
    }
    return text;
}

bool Run(unsigned baud, const std::vector<uint16_t>& image, Figures& figures) {
    const std::string socket =
        (std::filesystem::temp_directory_path() / ("bench_flash_program_" + std::to_string(::getpid()) + ".sock"))
            .string();
    qor::bench::KyvSimLink kyvsim;
    if (!kyvsim.Start("bench_flash_program",
                      {"--scenario", std::string(QOR_BENCH_FIXTURES) + "/kyvsim/qspi16m.ini", "--board", "cboard",
                       "--line-rate", "auto", "--control", socket},
                      PortNumber))
        return false;
    qor::MSComm& link = kyvsim.link;
    std::string error;
    qor::TargetProfile profile;
    qor::ParseTargetProfile(profile, "QORC220");
    profile.kindB = qor::MemoryKind::QspiNor;

    qor::FlashDriverSet set;
    std::string messages;
    if (!set.ScanTdfFolder(std::string(QOR_BENCH_FIXTURES) + "/tdf", messages)) {
        std::fprintf(stderr, "bench_flash_program: %s\n", messages.c_str());
        return false;
    }
    set.QspiDriver().SelectDevice(set.Catalog().FindQspiDevice("Winbond:W25Q128"), false, false);
    qor::ProgramImage& loaded = set.Image();
    loaded.SetSize(static_cast<int32_t>(image.size()));
    std::copy(image.begin(), image.end(), loaded.Words().begin());
    set.ImageLoaded();
    set.SetTarget(qor::ProgrammingTarget::Qspi);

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
            std::fprintf(stderr, "bench_flash_program: the link did not come up\n");
        else if (!ok)
            std::fprintf(stderr, "bench_flash_program: refused: %s\n", error.c_str());
        if (ok && context.Result() != "QSPI Flash: Program and Verify Success") {
            std::fprintf(stderr, "bench_flash_program: %s\n", context.Result().c_str());
            ok = false;
        }
    }
    link.Close(false);
    if (ok) {
        // Read back on the part itself, away from the link: its first, a middle and its last words.
        qor::test::KyvSimControlClient control(socket);
        for (size_t word : {size_t{0}, image.size() / 2 + 77, image.size() - 4}) {
            char command[64];
            std::snprintf(command, sizeof command, "qspi dump 0 %zX 8", 2 * word);
            if (control.Ask(command) != DumpedBytes(image, word, 4)) {
                std::fprintf(stderr, "bench_flash_program: the part does not hold the image at word %zX\n", word);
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
            baud = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: bench_flash_program [--quick] [--baud RATE] [--runs N]\n"
                                 "  --baud RATE  the rate of the line (default 921600)\n"
                                 "  --runs N     programming runs (default 3)\n"
                                 "  --quick      64 KiB, one run\n");
            return 2;
        }
    }
    if (baud == 0) {
        std::fprintf(stderr, "bench_flash_program: --baud takes a positive number\n");
        return 2;
    }
    std::vector<uint16_t> image(options.quick ? 32 * 1024 : 512 * 1024);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint16_t>(i * 40503u + (i >> 9));
    const double bound = static_cast<double>(image.size() * 2) * BitsPerByte / baud;
    std::printf("%zu KiB (%zu words) into the QSPI NOR flash of kyvsim at %u baud: erase, program, verify\n",
                image.size() / 512, image.size(), baud);
    std::printf("line bound (the image's bytes alone): %.2f s\n", bound);
    std::printf("%4s %10s %9s %10s %10s %12s\n", "run", "link up s", "seconds", "sent", "received", "of bound");
    qor::bench::Series operation{"erase, program, verify"};
    for (int run = 1; run <= options.runs; ++run) {
        Figures figures;
        operation.RunWork([&] { return Run(baud, image, figures); });
        if (!operation.ok)
            continue;
        // The series times the whole run; the row and the bound use the operation alone.
        operation.ms.back() = figures.seconds * 1000;
        std::printf("%4d %10.2f %9.2f %10llu %10llu %11.1f%%\n", run, figures.connectSeconds, figures.seconds,
                    static_cast<unsigned long long>(figures.sent), static_cast<unsigned long long>(figures.received),
                    100 * bound / figures.seconds);
        std::fflush(stdout);
    }
    qor::bench::PrintSeriesHeader();
    qor::bench::PrintSeries(operation);
    if (operation.ok)
        std::printf("fastest: %.1f%% of the line bound\n", 100 * bound * 1000 / operation.Min());
    qor::bench::Goals goals(options);
    goals.Require(operation.ok, "every run programs and verifies the image");
    return goals.ExitCode();
}

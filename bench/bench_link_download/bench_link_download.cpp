// Download benchmark of the target link: a 256 KiB image (131072 words) written with verify to
// kyvsim, which paces every byte to the baud rate the link set (--line-rate auto), so the line
// can go no faster than a real one. For each rate it prints the elapsed time, the bytes on the
// line in each direction, the image's own rate and the line utilisation
//
//   (bytes of both directions x bit times per byte) / (elapsed x baud),
//
// the share of the time the (half-used) line carried a bit. The link's goal is 95% or more:
// what is lost is the turnaround between a reply and the next command.
//
// With --standalone the image is a stand-alone program loaded into a QORC242 the way the debug
// session loads it (KyvSession::LoadProgram: 128-word blocks with verify, the page step, the
// start at 0x0400), so the figures include what the session adds to the link's own transfer.
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/session/KyvSession.h"
#include "debug/target/TargetAccess.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/RecordingRunViews.h"
#include "tests/debug/support/RecordingSessionHost.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned PortNumber = 12;
constexpr size_t ImageWords = 131072;
constexpr uint32_t LoadAddress = 0x10000;
// 8N1: start bit, eight data bits, stop bit.
constexpr double BitsPerByte = 10;

struct Figures {
    double seconds = 0;
    uint64_t sent = 0;
    uint64_t received = 0;
};

// The stand-alone program file the session loads: <folder>/bench.bin beside bench.lis.
bool WriteProgram(const std::string& path, const std::vector<uint16_t>& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uint16_t word : image) {
        const char bytes[2] = {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
        out.write(bytes, 2);
    }
    out.close();
    return static_cast<bool>(out);
}

bool Download(unsigned baud, const std::vector<uint16_t>& image, Figures& figures, bool standalone,
              const std::string& listing) {
    qor::test::KyvSimProcess sim;
    std::string error;
    if (!sim.Start({"--chip", standalone ? "QORC242" : "QORB621", "--line-rate", "auto"}, error)) {
        std::fprintf(stderr, "bench_link_download: %s\n", error.c_str());
        return false;
    }
    sim.UseAsComPort(PortNumber);
    qor::ComPortOpener opener(nullptr);
    qor::ScriptedPrompt prompt;
    qor::MonotonicClock clock;
    qor::MSComm link(opener, prompt, clock);
    link.Transport().SetPortNumber(PortNumber);
    if (!link.Transport().ApplySettings(std::to_string(baud) + ",N,8,1") || !link.Transport().OpenPort(true, true)) {
        std::fprintf(stderr, "bench_link_download: cannot open the link: %s\n", link.Transport().LastError().c_str());
        return false;
    }
    qor::TargetLinkTraits traits;
    traits.familyId = qor::monitor::FamilyQorB6xx;
    link.SetTraits(traits);
    link.SetInterfaceKind(1);
    link.SetLinked(true);

    bool ok = false;
    auto start = std::chrono::steady_clock::now();
    if (standalone) {
        qor::TargetProfile profile;
        qor::ParseTargetProfile(profile, "QORC242");
        link.UseProfile(profile);
        qor::TargetAccess access(link);
        access.BindChip(profile);
        access.SetRunState(static_cast<int>(qor::RunState::Halted));
        qor::test::RecordingRunViews views;
        qor::test::RecordingSessionHost host;
        qor::KyvRunControl run(access, prompt, clock, views);
        qor::KyvSession session(access, run, prompt, views, host, nullptr);
        qor::KyvSessionSettings settings;
        settings.port = PortNumber;
        settings.profile = profile;
        settings.listingPath = listing;
        session.SetSettings(settings);
        start = std::chrono::steady_clock::now();
        ok = session.LoadProgram();
    } else {
        ok = link.WriteMemory(LoadAddress, static_cast<int>(image.size()), image.data(), true);
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.sent = link.Transport().BytesSent();
    figures.received = link.Transport().BytesReceived();
    if (!ok) {
        std::fprintf(stderr, "bench_link_download: the download at %u baud failed%s\n", baud,
                     link.VerifyMismatchAddress() != qor::UnknownValue ? " to verify" : "");
        for (const auto& shown : prompt.Messages())
            std::fprintf(stderr, "  [%s] %s\n", shown.caption.c_str(), shown.text.c_str());
    }
    link.Transport().OpenPort(false, true);
    sim.Stop();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    bool standalone = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--standalone") == 0) {
            standalone = true;
        } else {
            std::fprintf(stderr, "usage: bench_link_download [--standalone]\n"
                                 "  --standalone  load the image as a stand-alone program through the debug session\n");
            return 2;
        }
    }
    std::vector<uint16_t> image(ImageWords);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint16_t>(i * 40503u + (i >> 7));
    std::string listing;
    if (standalone) {
        std::error_code ignored;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path(ignored) / ("bench_link_download_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder, ignored);
        listing = (folder / "bench.lis").string();
        if (!WriteProgram((folder / "bench.bin").string(), image)) {
            std::fprintf(stderr, "bench_link_download: cannot write %s\n", (folder / "bench.bin").c_str());
            return 1;
        }
    }
    std::printf("256 KiB image (%zu words) %s to kyvsim --line-rate auto\n", image.size(),
                standalone ? "loaded as a stand-alone program" : "written with verify");
    std::printf("%8s %9s %10s %10s %12s %12s\n", "baud", "seconds", "sent", "received", "image B/s", "utilisation");
    bool allOk = true;
    for (unsigned baud : {115200u, 921600u}) {
        Figures figures;
        if (!Download(baud, image, figures, standalone, listing)) {
            allOk = false;
            continue;
        }
        double utilisation =
            static_cast<double>(figures.sent + figures.received) * BitsPerByte / (figures.seconds * baud);
        std::printf("%8u %9.3f %10llu %10llu %12.0f %11.1f%%\n", baud, figures.seconds,
                    static_cast<unsigned long long>(figures.sent), static_cast<unsigned long long>(figures.received),
                    static_cast<double>(image.size() * 2) / figures.seconds, 100 * utilisation);
    }
    if (standalone) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(listing).parent_path(), ignored);
    }
    return allOk ? 0 : 1;
}

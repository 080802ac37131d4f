// Download benchmark of the target link: a 256 KiB image (131072 words) written with verify to
// kyvsim, which paces every byte to the baud rate the link set (--line-rate auto) and whose
// monitor keeps only what its receive buffer holds while it answers, so the line can go no
// faster than a real one. For each rate it prints the elapsed time, the bytes on the line in each
// direction, the image's own rate, the line utilisation
//
//   (bytes of both directions x bit times per byte) / (elapsed x baud),
//
// which can pass 100% when both directions carry bits at once, and "busiest way", the share of
// the time the busier direction alone carried a bit (100% is the most any load can reach; what
// is lost is the turnaround between a reply and the next command).
//
// The modes:
//   (default)       the link's streamed download (MSComm::WriteVerifiedPieces) in the 64-word
//                   pieces of the session's image load: several pieces on the line at once, as
//                   many bytes as the monitor's receive buffer takes.
//   --half-duplex   MSComm::WriteMemory with verify: one 128-word piece at a time, each sent with
//                   the request that reads it back, the next only once its reply is in; the line
//                   carries one direction at a time.
//   --standalone    a stand-alone program loaded into a QORC242 the way the debug session loads
//                   it (KyvSession::LoadProgram: 128-word blocks streamed with verify, the page
//                   step, the start at 0x0400), so the figures include what the session adds.
//   --session       a project application loaded by the project session start
//                   (DebugSessionStart::LoadApplication: a HEX image in 64-word blocks streamed
//                   with verify, the guard words and the run to main), timed from the first block
//                   to the stop at main. Its goal: the busier way at least 95% busy.
//
// Each rate runs three times (--runs R); the row shows the fastest run, the series line below it
// the fastest and median time and the memory the host side added. --quick: a 4 KiB image at
// 921600 baud, once.
#include "bench/support/BenchHarness.h"
#include "bench/support/KyvSimLink.h"
#include "buildsys/LineDatabase.h"
#include "common/Numbers.h"
#include "common/TargetProfile.h"
#include "debug/info/CBuild.h"
#include "debug/link/MSComm.h"
#include "debug/session/DebugSessionStart.h"
#include "debug/session/KyvSession.h"
#include "debug/target/TargetAccess.h"
#include "tests/debug/support/RecordingDebugSessionHost.h"
#include "tests/debug/support/RecordingRunViews.h"
#include "tests/debug/support/RecordingSessionHost.h"

#include <algorithm>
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
constexpr uint32_t LoadAddress = 0x10000;
// The blocks of the project session's image load.
constexpr size_t SessionPieceWords = 64;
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

enum class Mode { Pieces, HalfDuplex, Standalone, Session };

// The project application the session start loads: its HEX image at 0x400 and a debug file
// whose only function is main at 0x403 in src/main.s, beside it as <folder>/bench.hex and
// bench.dbg.
bool WriteApplication(const std::string& folder, const std::vector<uint16_t>& image) {
    std::ofstream hex(folder + "bench.hex", std::ios::binary | std::ios::trunc);
    uint32_t upper = 0;
    auto record = [&](uint8_t type, uint16_t address, const uint16_t* words, size_t count) {
        uint8_t sum = static_cast<uint8_t>(2 * count + (address >> 8) + (address & 0xFF) + type);
        std::string text =
            ":" + qor::HexString2(static_cast<uint32_t>(2 * count)) + qor::HexString4(address) + qor::HexString2(type);
        for (size_t i = 0; i < count; ++i) {
            for (uint8_t byte : {static_cast<uint8_t>(words[i]), static_cast<uint8_t>(words[i] >> 8)}) {
                text += qor::HexString2(byte);
                sum = static_cast<uint8_t>(sum + byte);
            }
        }
        hex << text << qor::HexString2(static_cast<uint8_t>(-sum)) << "\r\n";
    };
    for (size_t i = 0; i < image.size(); i += 8) {
        const uint32_t byteAddress = 2 * (0x400 + static_cast<uint32_t>(i));
        if (byteAddress >> 16 != upper) {
            upper = byteAddress >> 16;
            const uint16_t segment = static_cast<uint16_t>((upper >> 8) | (upper & 0xFF) << 8);
            record(4, 0, &segment, 1);
        }
        record(0, static_cast<uint16_t>(byteAddress), image.data() + i, std::min<size_t>(8, image.size() - i));
    }
    record(1, 0, nullptr, 0);
    hex.close();
    std::error_code ignored;
    std::filesystem::create_directories(folder + "src", ignored);
    std::ofstream source(folder + "src/main.s", std::ios::trunc);
    source << "_main\tRET\r\n";
    source.close();
    std::ofstream debug(folder + "bench.dbg", std::ios::binary | std::ios::trunc);
    debug << "RODEVEVIZA DEBUG FORMAT\r\nVERSION 1.2\r\nCPU KYV\r\nFILE src|main.s\r\nFUNC main 0403 fI\r\n"
             "LINE 1 0403\r\nFUNCEND 0404\r\n";
    debug.close();
    std::ofstream map(folder + "bench.mp", std::ios::trunc);
    map << "Note: Addresses and sizes for Kyv are in words\r\n";
    map.close();
    return static_cast<bool>(hex) && static_cast<bool>(source) && static_cast<bool>(debug) && static_cast<bool>(map);
}

bool Download(unsigned baud, const std::vector<uint16_t>& image, Figures& figures, Mode mode,
              const std::string& listing) {
    const bool standalone = mode == Mode::Standalone || mode == Mode::Session;
    qor::bench::KyvSimLink kyvsim;
    if (!kyvsim.Start("bench_link_download", {"--chip", standalone ? "QORC242" : "QORB621", "--line-rate", "auto"},
                      PortNumber))
        return false;
    qor::MSComm& link = kyvsim.link;
    qor::ScriptedPrompt& prompt = kyvsim.prompt;
    qor::MonotonicClock& clock = kyvsim.clock;
    link.Transport().SetPortNumber(PortNumber);
    if (!link.Transport().ApplySettings(std::to_string(baud) + ",N,8,1") || !link.Transport().OpenPort(true, true)) {
        std::fprintf(stderr, "bench_link_download: cannot open the link: %s\n", link.Transport().LastError().c_str());
        return false;
    }
    qor::TargetLinkTraits traits;
    traits.familyId = qor::monitor::FamilyQorB6xx;
    link.Session().traits = traits;
    link.Session().interfaceKind = 1;
    link.Session().linked = true;

    bool ok = false;
    auto start = std::chrono::steady_clock::now();
    if (mode == Mode::Session) {
        qor::TargetProfile profile;
        qor::ParseTargetProfile(profile, "QORC242");
        profile.codeMapping = qor::CodeMappingIntram;
        link.UseProfile(profile);
        qor::TargetAccess access(link);
        access.BindChip(profile);
        qor::LineDatabase lines;
        qor::CBuild build(prompt, lines);
        qor::test::RecordingSessionHost bar;
        qor::test::RecordingDebugSessionHost host;
        qor::DebugSessionStart session(build, access, prompt, bar, host);
        qor::DebugSessionSettings settings;
        settings.profile = profile;
        const std::string folder = std::filesystem::path(listing).parent_path().string() + "/";
        settings.files = {folder + "bench.hex", folder};
        settings.xdataStackBottom = 0x2000;
        session.SetSettings(settings);
        if (!build.LoadDebugFile(settings.files)) {
            std::fprintf(stderr, "bench_link_download: %s\n", build.LastError().c_str());
        } else {
            start = std::chrono::steady_clock::now();
            ok = session.LoadApplication();
        }
    } else if (standalone) {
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
    } else if (mode == Mode::HalfDuplex) {
        ok = link.WriteMemory(LoadAddress, static_cast<int>(image.size()), image.data(), true);
    } else {
        std::vector<qor::MSComm::DownloadPiece> pieces;
        for (size_t at = 0; at < image.size(); at += SessionPieceWords)
            pieces.push_back({LoadAddress + static_cast<uint32_t>(at), image.data() + at,
                              std::min(SessionPieceWords, image.size() - at)});
        ok = link.WriteVerifiedPieces(pieces, {}) == pieces.size();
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
    kyvsim.sim.Stop();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 3);
    const size_t imageWords = options.quick ? 2048 : 131072;
    const std::vector<unsigned> rates =
        options.quick ? std::vector<unsigned>{921600u} : std::vector<unsigned>{115200u, 921600u};
    Mode mode = Mode::Pieces;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--half-duplex") == 0) {
            mode = Mode::HalfDuplex;
        } else if (std::strcmp(argv[i], "--standalone") == 0) {
            mode = Mode::Standalone;
        } else if (std::strcmp(argv[i], "--session") == 0) {
            mode = Mode::Session;
        } else {
            std::fprintf(stderr,
                         "usage: bench_link_download [--quick] [--runs R] [--half-duplex | --standalone | --session]\n"
                         "  (default)      the link's streamed download in 64-word pieces, several on the line\n"
                         "  --half-duplex  WriteMemory with verify, one 128-word piece at a time\n"
                         "  --standalone   load the image as a stand-alone program through the debug session\n"
                         "  --session      load the image as a project application through the session start\n");
            return 2;
        }
    }
    const bool standalone = mode == Mode::Standalone || mode == Mode::Session;
    std::vector<uint16_t> image(imageWords);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint16_t>(i * 40503u + (i >> 7));
    std::string listing;
    if (standalone) {
        std::error_code ignored;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path(ignored) / ("bench_link_download_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder, ignored);
        listing = (folder / "bench.lis").string();
        const bool written = mode == Mode::Session ? WriteApplication(folder.string() + "/", image)
                                                   : WriteProgram((folder / "bench.bin").string(), image);
        if (!written) {
            std::fprintf(stderr, "bench_link_download: cannot write %s\n", (folder / "bench.bin").c_str());
            return 1;
        }
    }
    std::printf("%zu KiB image (%zu words) %s to kyvsim --line-rate auto\n", image.size() / 512, image.size(),
                mode == Mode::Session      ? "loaded as a project application"
                : mode == Mode::Standalone ? "loaded as a stand-alone program"
                : mode == Mode::HalfDuplex ? "written with verify one piece at a time (half duplex)"
                                           : "streamed with verify in 64-word pieces");
    std::printf("%8s %9s %10s %10s %12s %12s %12s\n", "baud", "seconds", "sent", "received", "image B/s", "utilisation",
                "busiest way");
    qor::bench::Goals goals(options);
    std::vector<qor::bench::Series> series;
    for (unsigned baud : rates) {
        Figures figures;
        Figures fastest;
        qor::bench::Series runs{std::to_string(baud) + " baud"};
        for (int run = 0; run < options.runs; ++run) {
            runs.RunWork([&] { return Download(baud, image, figures, mode, listing); });
            if (run == 0 || figures.seconds < fastest.seconds)
                fastest = figures;
        }
        goals.Require(runs.ok, "the download at " + std::to_string(baud) + " baud");
        series.push_back(runs);
        if (!runs.ok)
            continue;
        const double utilisation =
            static_cast<double>(fastest.sent + fastest.received) * BitsPerByte / (fastest.seconds * baud);
        const double busiest =
            static_cast<double>(std::max(fastest.sent, fastest.received)) * BitsPerByte / (fastest.seconds * baud);
        std::printf("%8u %9.3f %10llu %10llu %12.0f %11.1f%% %11.1f%%\n", baud, fastest.seconds,
                    static_cast<unsigned long long>(fastest.sent), static_cast<unsigned long long>(fastest.received),
                    static_cast<double>(image.size() * 2) / fastest.seconds, 100 * utilisation, 100 * busiest);
        // The session's load keeps the busier way of the line at least 95% busy: the time the line
        // goes unused is at most 5% of the load's.
        if (mode == Mode::Session)
            goals.AtMost(std::max(1 - busiest, 1e-4), 0.05,
                         "time the busier way of the line goes unused at " + std::to_string(baud) + " baud");
    }
    qor::bench::PrintSeriesHeader();
    for (const qor::bench::Series& runs : series)
        qor::bench::PrintSeries(runs);
    if (standalone) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(listing).parent_path(), ignored);
    }
    return goals.ExitCode();
}

// Seeded fault runs of the verified download: each run starts kyvsim, aims one fault at one byte
// of one block command the host sends (a byte lost, sent twice or with a bit flipped, or the
// target reset as it arrives; at the opcode, address, count or data), downloads a small image
// over WriteMemory or the streamed pieces, and reads the image's region back from the target.
// It prints how the runs ended and every run that broke the rule: success only with the image
// in memory, and a reported recovery whenever the link needed one. The exit status is 1 when any
// run broke it.
//
//   bench_download_faults [--runs N] [--seed S] [--baud B] [--words N]
//
// --baud 0 runs an unpaced line with time-outs on a stepping clock (quicker); the default paces
// the line at 921600 baud, where the monitor's receive buffer fills while it answers.
#include "tests/debug/support/DownloadFaultRuns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

bool Number(const char* text, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return end != text && *end == 0;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_download_faults [--runs N] [--seed S] [--baud B] [--words N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    unsigned long runs = 500, seed = 140, baud = 921600, words = 4096;
    for (int i = 1; i < argc; ++i) {
        unsigned long* target = std::strcmp(argv[i], "--runs") == 0    ? &runs
                                : std::strcmp(argv[i], "--seed") == 0  ? &seed
                                : std::strcmp(argv[i], "--baud") == 0  ? &baud
                                : std::strcmp(argv[i], "--words") == 0 ? &words
                                                                       : nullptr;
        if (!target || i + 1 >= argc || !Number(argv[++i], *target))
            return Usage();
    }
    if (words == 0 || words > 0x10000)
        return Usage();
    std::mt19937 random(static_cast<uint32_t>(seed));
    std::map<std::string, unsigned> outcomes;
    unsigned broken = 0, cleanAfterHit = 0, wrongSuccess = 0;
    std::printf("%lu fault runs, seed %lu, %s, image of %lu words\n", runs, seed,
                baud != 0 ? (std::to_string(baud) + " baud paced").c_str() : "unpaced line", words);
    for (unsigned long run = 0; run < runs; ++run) {
        const qor::test::DownloadFault fault = qor::test::RandomFault(random, words);
        const qor::test::DownloadRunResult result =
            qor::test::RunFaultedDownload(fault, {static_cast<unsigned>(baud), static_cast<size_t>(words)});
        ++outcomes[qor::test::OutcomeName(result.outcome)];
        if (result.outcome != qor::test::DownloadOutcome::Failed && !result.memoryRight)
            ++wrongSuccess;
        if (result.outcome == qor::test::DownloadOutcome::Clean && result.faultHit)
            ++cleanAfterHit;
        const std::string verdict = qor::test::JudgeRun(result);
        if (!verdict.empty()) {
            ++broken;
            std::printf("run %lu: %s: %s (%s)\n", run, qor::test::Describe(fault).c_str(), verdict.c_str(),
                        qor::test::OutcomeName(result.outcome));
        }
        std::fflush(stdout);
    }
    for (const auto& [name, count] : outcomes)
        std::printf("%-26s %u\n", name.c_str(), count);
    std::printf("%-26s %u\n", "success, memory differs", wrongSuccess);
    std::printf("%-26s %u\n", "plain success, fault met", cleanAfterHit);
    std::printf("%-26s %u\n", "runs breaking the rule", broken);
    return broken == 0 ? 0 : 1;
}

// A scenario file for kyvsim: the personality, options and memory contents a test or a developer
// wants to start from, as INI text. Options given on the command line win over the file.
//
//   [target]
//   chip=QORC242
//   word-flash=yes        ; internal flash addressed by words (an assumption per chip family)
//   latency=2             ; milliseconds before each answer
//   line-rate=auto        ; or off
//   cache=2,40000,8000    ; QORCxxx code cache: ways, tag base, cached limit (hex)
//   [memory]              ; external memory: ADDR=WORD WORD ... (hex)
//   0200=1234 5678
//   [io]                  ; REG=VALUE (hex), likewise [iram], [fuse], [dsp] (Wyx words by
//                         ; WORD<<16|ADDRESS: per-core memory, break registers, status words)
//                         ; [reg] (the Kyv core's registers the monitor saves on a stop),
//                         ; [wyx-status] (CORE=WORD) and [wyx-break] (CORE REG=VALUE)
//   10=1234
//   [qspi]                ; KEY=VALUE as after the control command "qspi" (KyvSimQspi.h)
//   controller=100        ; likewise [spi] (KyvSimSpi.h)
//   [faults]              ; any key, the value as after the control command "fault"
//   1=late 1500
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qor::kyvsim {

struct KyvSimScenario {
    std::optional<std::string> chip;
    std::optional<bool> wordFlash;
    std::optional<double> latency;
    std::optional<bool> pace;
    std::optional<std::string> cache;
    // Control commands that preload the memories ("set-mem 0200 1234 5678").
    std::vector<std::string> preloads;
    std::vector<std::string> faults;
};

// False with "path(line): reason" when the file cannot be read or holds a line it cannot take.
bool LoadScenario(const std::string& path, KyvSimScenario& scenario, std::string& error);

} // namespace qor::kyvsim

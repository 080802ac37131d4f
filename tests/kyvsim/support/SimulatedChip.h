// A simulated chip driven in process: bytes in as the line delivers them, the replies due at
// once, control commands, and the last transcript line.
#pragma once
#include "tests/support/kyvsim/KyvSim.h"
#include "tests/support/kyvsim/KyvSimControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::kyvsim::test {

using Bytes = std::vector<uint8_t>;

// What the monitor sends when the core stops.
inline const Bytes StopReply = {0xAA, 0x55};

struct SimulatedChip {
    KyvSim sim;
    std::string last;
    explicit SimulatedChip(const char* chip) : SimulatedChip(*FindChip(chip)) {}
    explicit SimulatedChip(const KyvSimChip& chip) : sim(chip) {
        sim.SetTranscript([this](const std::string& line) { last = line.substr(line.find(' ') + 1); });
    }
    Bytes Send(const Bytes& bytes) {
        for (uint8_t byte : bytes)
            sim.Receive(byte, 0);
        return sim.TakeDue(0);
    }
    std::string Control(const std::string& line) {
        bool quit = false;
        return HandleControl(sim, line, 0, quit);
    }
};

} // namespace qor::kyvsim::test

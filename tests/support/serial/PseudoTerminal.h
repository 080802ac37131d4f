// A pseudo-terminal pair for tests of serial code: the code under test opens the slave by its
// path, the test plays the far side at the master.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::test {

class PseudoTerminal {
public:
    // Check Valid() before use.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Valid() const { return master_ >= 0 && slave_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }
    // The test's own descriptor of the slave (for tcgetattr); kept open so the pair lives.
    int Slave() const { return slave_; }

    bool WriteMaster(const std::vector<uint8_t>& bytes);
    // Reads what arrives at the master until `count` bytes are there or `timeoutMs` pass.
    std::vector<uint8_t> ReadMaster(size_t count, int timeoutMs);
    // The far side goes away: the slave sees a hang-up.
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace qor::test

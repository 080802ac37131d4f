// A simulated chip behind the link with a recording flash context over it, for the drivers'
// tests: the control commands of kyvsim, and the lines of its transcript that name a text.
#pragma once
#include "common/TargetProfile.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/programmer/support/RecordingFlashIf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

struct FlashTarget {
    LinkOnKyvSim sim;
    TargetProfile profile;
    std::unique_ptr<RecordingFlashIf> flash;
    bool ok = false;

    explicit FlashTarget(const std::string& chip) {
        EXPECT_FALSE(ParseTargetProfile(profile, chip).has_value()) << chip;
        std::string error;
        ok = sim.Start({"--chip", chip}, TargetLinkTraits{}, error);
        EXPECT_TRUE(ok) << error;
        sim.Link().UseProfile(profile);
        flash = std::make_unique<RecordingFlashIf>(sim.Link(), profile);
        // As the engine does before an operation: the window follows the chip's memory map.
        flash->Window().Attach(*flash);
        flash->Window().Select(0);
    }
    // Asks kyvsim and expects "ok".
    void Tell(const std::string& command) { EXPECT_EQ(Ask(command), "ok") << command; }
    std::string Ask(const std::string& command) { return sim.Control().Ask(command); }
    RecordingFlashIf& Flash() { return *flash; }
    MSComm& Link() { return sim.Link(); }
    // The transcript lines (so far) holding `part`.
    std::vector<std::string> Lines(std::string_view part) {
        sim.Settle();
        std::vector<std::string> lines;
        for (const std::string& line : sim.Transcript()) {
            if (line.find(part) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }
    // The whole transcript so far, one line per command.
    std::vector<std::string> Transcript() {
        sim.Settle();
        return sim.Transcript();
    }
};

} // namespace qor::test

// A simulated chip behind the link with the programming engine over it: the driver set, the
// loaded image and a recording flash context, for the engine's tests. The engine attaches the
// memory window itself, as it does for the programmer dialog.
#pragma once
#include "common/TargetProfile.h"
#include "programmer/FlashDriverSet.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/programmer/support/RecordingFlashIf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

struct EngineTarget {
    LinkOnKyvSim sim;
    TargetProfile profile;
    FlashDriverSet set;
    std::unique_ptr<RecordingFlashIf> flash;
    bool ok = false;

    // `arguments` of kyvsim (a chip or a scenario); `chip` the project's chip.
    EngineTarget(const std::string& chip, std::vector<std::string> arguments) {
        EXPECT_FALSE(ParseTargetProfile(profile, chip).has_value()) << chip;
        std::string error;
        ok = sim.Start(arguments, TargetLinkTraits{}, error);
        EXPECT_TRUE(ok) << error;
        sim.Link().UseProfile(profile);
        flash = std::make_unique<RecordingFlashIf>(sim.Link(), profile);
    }
    explicit EngineTarget(const std::string& chip) : EngineTarget(chip, {"--chip", chip}) {}

    void Tell(const std::string& command) { EXPECT_EQ(Ask(command), "ok") << command; }
    std::string Ask(const std::string& command) { return sim.Control().Ask(command); }
    RecordingFlashIf& Flash() { return *flash; }
    MSComm& Link() { return sim.Link(); }

    void Load(const std::vector<uint16_t>& words) {
        ProgramImage& image = set.Image();
        image.SetSize(static_cast<int32_t>(words.size()));
        std::copy(words.begin(), words.end(), image.Words().begin());
        set.ImageLoaded();
    }
    std::string LastResult() const {
        const std::vector<std::string> results = flash->Results();
        return results.empty() ? std::string() : results.back();
    }
    bool Succeeded() const { return IsSuccessfulFlashResult(flash->StatusCode(), flash->CustomStatus()); }
    std::vector<std::string> Transcript() {
        sim.Settle();
        return sim.Transcript();
    }
    std::vector<std::string> Lines(std::string_view part) {
        std::vector<std::string> lines;
        for (const std::string& line : Transcript()) {
            if (line.find(part) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }
};

} // namespace qor::test

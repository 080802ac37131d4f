// A simulated chip behind the link with the programming engine over it: the driver set, the
// loaded image and a recording flash context, for the engine's tests. The engine attaches the
// memory window itself, as it does for the programmer dialog.
#pragma once
#include "common/TargetProfile.h"
#include "programmer/FlashDriverSet.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/programmer/support/RecordingFlashIf.h"
#include "tests/support/FixturePath.h"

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
    // The serial flash descriptions of the fixtures, as the dialog reads its driver folder.
    void ScanSerialFlashDescriptions() {
        std::string error;
        ASSERT_TRUE(set.ScanTdfFolder(FixturePath("serialflash/tdf"), error)) << error;
    }
    // A QSPI device of those descriptions chosen for `target`; the part's quad-mode question is
    // answered Yes.
    void UseQspiDevice(const std::string& device, int target) {
        ASSERT_NO_FATAL_FAILURE(ScanSerialFlashDescriptions());
        FlashDriverQSPI& driver = target == ProgrammingTarget::MpQspi ? set.MpQspiDriver() : set.QspiDriver();
        driver.SelectDevice(set.Catalog().FindQspiDevice(device), false, target == ProgrammingTarget::MpQspi);
        Flash().AnswerMessages({FlashBox::IdYes});
    }
    // The descriptions' small serial DataFlash, as its id 0x83 detects it.
    void UseTinySerialFlash() {
        ASSERT_NO_FATAL_FAILURE(ScanSerialFlashDescriptions());
        const FlashDeviceEntry* entry = nullptr;
        for (const FlashDeviceEntry& e : set.Catalog().Entries())
            entry = !entry && e.kind == FlashDeviceKind::Serial && e.name == "AT45TINY" ? &e : entry;
        ASSERT_NE(entry, nullptr);
        std::string error;
        ASSERT_TRUE(set.SerialDriver().SetDevice({{0x83}, {}}, entry->serial, profile.Cpu(), error)) << error;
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

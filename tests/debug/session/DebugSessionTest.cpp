// The start of a project debug session against the simulated target: the app fixture project
// (image, map and debug file from our own tools) loaded in verified 64-word blocks, its guard and
// breakpoint words, the run from the start address to main; the load's size and verify
// failures; the AES key check with keys named by check values only; the QORCxxx start address;
// the cache project that would need external flash; and the Wyx program signatures.
#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/LineDatabase.h"
#include "common/Numbers.h"
#include "debug/info/CBuild.h"
#include "debug/session/DebugSessionStart.h"
#include "debug/session/KyvSession.h"
#include "debug/session/ModuleSignatures.h"
#include "debug/session/SessionKeyCheck.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "tests/debug/support/HexImageText.h"
#include "tests/debug/support/ProjectSessionOnKyvSim.h"
#include "tests/debug/support/RecordingDebugSessionHost.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace qor {
namespace {

TargetProfile QorcProfile() {
    TargetProfile profile = test::Profile("QORC242");
    // What the simulated QORC242's configuration word tells; the code runs from internal RAM.
    profile.kindA = MemoryKind::Sdram;
    profile.kindB = MemoryKind::Nor;
    profile.codeMapping = CodeMappingIntram;
    return profile;
}

// A session of the app project on a simulated chip, in a scratch copy of the project.
struct StartRig : test::ProjectSessionOnKyvSim {
    StartRig(const std::string& chip, const TargetProfile& profile)
        : ProjectSessionOnKyvSim(chip, profile, test::CopyFixtureProject("app"), "build/app.hex") {}
    // Replaces the project's image.
    void WriteImage(uint32_t base, const std::vector<uint16_t>& words) {
        test::WriteFileBytes(folder + "build/app.hex", test::HexImage(base, words));
    }
};

std::vector<uint16_t> Pattern(size_t words) {
    std::vector<uint16_t> image(words);
    for (size_t i = 0; i < words; ++i)
        image[i] = static_cast<uint16_t>(i * 7 + 0x1234);
    return image;
}

TEST(DebugSession, TheAppProjectLoadsAndRunsToMain) {
    StartRig rig("QORB620", test::Profile("QORB620"));
    ASSERT_TRUE(rig.ok);
    rig.settings.iramStackGuard = 0x50;
    rig.Apply();
    // A breakpoint on main.s line 9 (zero-based 8, address 0x405) is armed with the load.
    ASSERT_TRUE(rig.build->LoadDebugFile(rig.settings.files));
    rig.access->AddSourceBreakpoint(0x405, rig.folder + "src/main.s", 8);

    ASSERT_TRUE(rig.start->StartDebugSession()) << ::testing::PrintToString(rig.Messages());
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
    const size_t load = rig.Position("WrBlock lo=0400 hi=0000 n=21");
    const size_t guard = rig.Position("lo=2004 hi=0000 v=CDCD");
    const size_t iramGuard = rig.Position("WrIram a=50 v=CDCD");
    const size_t breakpoint = rig.Position("lo=0405 hi=0000 v=");
    const size_t go = rig.Position("start=0400 stop=0403 trap");
    const size_t end = rig.sim.Transcript().size();
    EXPECT_LT(load, breakpoint);
    EXPECT_LT(breakpoint, guard);
    EXPECT_LT(guard, iramGuard);
    EXPECT_LT(iramGuard, go);
    EXPECT_LT(go, end);
    const DebugSessionPosition& position = rig.start->Position();
    EXPECT_EQ(position.currentFile, rig.folder + "src/main.s");
    EXPECT_EQ(position.currentLine, 7);
    EXPECT_EQ(position.mainAddress, 0x403u);
    EXPECT_EQ(position.xdataGuardAddress, 0x2004u);
    EXPECT_NE(
        std::find(rig.host.calls.begin(), rig.host.calls.end(), "ShowExecutionLine " + rig.folder + "src/main.s 7"),
        rig.host.calls.end());
    EXPECT_EQ(rig.access->RunState(), static_cast<int>(RunState::Halted));
}

TEST(DebugSession, AnImageIsWrittenInVerified64WordBlocksFromItsStart) {
    StartRig rig("QORB620", test::Profile("QORB620"));
    ASSERT_TRUE(rig.ok);
    rig.WriteImage(0x400, Pattern(0x90));
    ASSERT_TRUE(rig.start->StartDebugSession()) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.Lines("WrBlock"),
              (std::vector<std::string>{"WrBlock lo=0400 hi=0000 n=64 -> AC", "WrBlock lo=0440 hi=0000 n=64 -> AC",
                                        "WrBlock lo=0480 hi=0000 n=16 -> AC"}));
    EXPECT_EQ(rig.prompt.ProgressUpper(), 0x90);
    EXPECT_EQ(rig.sim.Control().Ask("dump mem 48F"), HexString4(Pattern(0x90)[0x8F]));
}

// A data byte of the second block flips on the way: the load mends it, reads the whole image
// back once more and says that the target may be disturbed instead of "Ready".
TEST(DebugSession, ALoadThatNeededARecoveryIsNotReportedAsAPlainSuccess) {
    StartRig rig("QORB620", test::Profile("QORB620"));
    ASSERT_TRUE(rig.ok);
    const std::vector<uint16_t> image = Pattern(0x90);
    rig.WriteImage(0x400, image);
    ASSERT_EQ(rig.sim.Control().Ask("fault corrupt 01 in WrBlock 2 at 20"), "ok");
    ASSERT_TRUE(rig.start->StartDebugSession()) << ::testing::PrintToString(rig.Messages());
    EXPECT_EQ(rig.sim.Control().Ask("dump mem 440 2"), HexString4(image[0x40]) + " " + HexString4(image[0x41]));
    const std::vector<std::string>& status = rig.prompt.StatusTexts();
    const auto loading = std::find(status.begin(), status.end(), "Loading target with application program...");
    ASSERT_NE(loading, status.end());
    ASSERT_NE(loading + 1, status.end());
    EXPECT_EQ(*(loading + 1), MSComm::RecoveredLoadStatus);
    ASSERT_EQ(rig.sim.Prompt().Messages().size(), 1u);
    EXPECT_EQ(rig.sim.Prompt().Messages()[0].text, MSComm::RecoveredDownloadText);

    // Without a fault the same load ends "Ready".
    StartRig clean("QORB620", test::Profile("QORB620"));
    ASSERT_TRUE(clean.ok);
    clean.WriteImage(0x400, image);
    ASSERT_TRUE(clean.start->StartDebugSession());
    const std::vector<std::string>& plain = clean.prompt.StatusTexts();
    const auto loaded = std::find(plain.begin(), plain.end(), "Loading target with application program...");
    ASSERT_NE(loaded, plain.end());
    ASSERT_NE(loaded + 1, plain.end());
    EXPECT_EQ(*(loaded + 1), "Ready");
    EXPECT_TRUE(clean.sim.Prompt().Messages().empty());
}

// The monitor pausing inside the reply to a read-back, once for 300 ms and then again and
// again for 50 ms, costs the load nothing but the wait: the same commands as on a clean line,
// nothing sent again, no recovery, "Ready", the image in memory. Faulted runs count the
// read-backs from the first of the load's (a clean run tells how many came before).
TEST(DebugSession, AReplyThatPausesInTheMiddleDoesNotDisturbTheLoad) {
    const std::vector<uint16_t> image = Pattern(0x800); // 32 blocks
    const auto commands = [](const StartRig& rig, const std::string& name) { return rig.Lines(name + " ").size(); };

    StartRig clean("QORB620", test::Profile("QORB620"));
    ASSERT_TRUE(clean.ok);
    clean.WriteImage(0x400, image);
    ASSERT_TRUE(clean.start->StartDebugSession()) << ::testing::PrintToString(clean.Messages());
    const std::vector<std::string> transcript = clean.sim.Transcript();
    const size_t loadStart = clean.Position("WrBlock lo=0400 hi=0000 n=64");
    size_t readsBefore = 0;
    for (size_t i = 0; i < loadStart && i < transcript.size(); ++i)
        readsBefore += transcript[i].starts_with("RdBlock ") ? 1 : 0;

    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, unsigned>> pauses; // (read-back of the load from 1, ms)
    };
    std::vector<std::pair<unsigned, unsigned>> repeated;
    for (unsigned block = 2; block <= 30; block += 2)
        repeated.push_back({block, 50});
    const Case cases[] = {{"one pause of 300 ms", {{5, 300}}}, {"a pause of 50 ms in every other block", repeated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRig rig("QORB620", test::Profile("QORB620"));
        ASSERT_TRUE(rig.ok);
        rig.WriteImage(0x400, image);
        for (const auto& [block, ms] : c.pauses) {
            // A byte in the middle of the block's words.
            ASSERT_EQ(rig.sim.Control().Ask("fault late " + std::to_string(ms) + " out RdBlock " +
                                            std::to_string(readsBefore + block) + " at 64"),
                      "ok");
        }
        ASSERT_TRUE(rig.start->StartDebugSession()) << ::testing::PrintToString(rig.Messages());
        EXPECT_EQ(rig.sim.Control().Ask("faults"), "0"); // every pause was met
        EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
        EXPECT_TRUE(rig.sim.Prompt().Messages().empty());
        const std::vector<std::string>& status = rig.prompt.StatusTexts();
        const auto loading = std::find(status.begin(), status.end(), "Loading target with application program...");
        ASSERT_NE(loading, status.end());
        ASSERT_NE(loading + 1, status.end());
        EXPECT_EQ(*(loading + 1), "Ready");
        for (const char* name : {"WrBlock", "RdBlock", "WrMem", "RdMem"})
            EXPECT_EQ(commands(rig, name), commands(clean, name)) << name;
        EXPECT_EQ(rig.sim.Control().Ask("dump mem 400 2"), HexString4(image[0]) + " " + HexString4(image[1]));
        EXPECT_EQ(rig.sim.Control().Ask("dump mem BFF"), HexString4(image[0x7FF]));
    }
}

TEST(DebugSession, AnImageAbove64kIsNotLoadedOnAQorB720) {
    StartRig rig("QORB720", test::Profile("QORB720"));
    ASSERT_TRUE(rig.ok);
    rig.WriteImage(0, Pattern(0x10001));
    EXPECT_FALSE(rig.start->StartDebugSession());
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"Attempting to load above 64k"});
    EXPECT_TRUE(rig.Lines("WrBlock").empty());
    EXPECT_TRUE(rig.Lines("start=").empty());
}

TEST(DebugSession, AWordThatDoesNotKeepItsValueNamesTheWholeAddress) {
    StartRig rig("QORC242", QorcProfile());
    ASSERT_TRUE(rig.ok);
    rig.WriteImage(0x12300, Pattern(0x80));
    ASSERT_EQ(rig.sim.Control().Ask("set-dropped 12340 1"), "ok");
    EXPECT_FALSE(rig.start->StartDebugSession());
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"Load error at address: 0001:2340"});
    EXPECT_TRUE(rig.Lines("start=").empty());
}

// The chip's first free session (1) holds this key in fuses 8 to 15.
const SessionKey ChipKey = {0xC0DE, 0xF00D, 0x1BAD, 0xB002, 0xDEAD, 0xBEEF, 0xCAFE, 0x0D15};
const SessionKey OtherKey = {0x0A1B, 0x2C3D, 0x4E5F, 0x6071, 0x8293, 0xA4B5, 0xC6D7, 0xE8F9};

std::string IoDump(const SessionKey& key) {
    std::string text;
    for (uint16_t word : key)
        text += (text.empty() ? "" : " ") + HexString4(word);
    return text;
}

TEST(DebugSession, TheSessionKeyIsCheckedAndNeverShown) {
    struct Case {
        const char* name;
        SessionKey project;
        bool secured;
        int answer;
        bool asked;
        SessionKey loaded;
    };
    const Case cases[] = {
        {"matching", ChipKey, false, PromptNo, false, ChipKey},
        {"mismatch, Yes takes the project key", OtherKey, false, PromptYes, true, OtherKey},
        {"mismatch, No keeps the programmed key", OtherKey, false, PromptNo, true, ChipKey},
        {"mismatch of a secured binary", OtherKey, true, PromptOk, true, ChipKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRig rig("QORC242", QorcProfile());
        ASSERT_TRUE(rig.ok);
        ASSERT_EQ(rig.sim.Control().Ask("set-fuse 0 0000"), "ok");
        for (size_t i = 0; i < ChipKey.size(); ++i)
            ASSERT_EQ(rig.sim.Control().Ask("set-fuse " + HexString2(static_cast<uint32_t>(8 + i)) + " " +
                                            HexString4(ChipKey[i])),
                      "ok");
        rig.settings.aesKey = c.project;
        rig.settings.securedBinary = c.secured;
        rig.Apply();
        rig.prompt.Answer(c.answer);
        ASSERT_TRUE(rig.start->StartDebugSession()) << ::testing::PrintToString(rig.Messages());
        EXPECT_EQ(rig.sim.Control().Ask("dump io 50 8"), IoDump(c.loaded));
        ASSERT_EQ(rig.prompt.Messages().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const auto& box = rig.prompt.Messages()[0];
            EXPECT_EQ(box.caption, "AES Key Mismatch");
            EXPECT_EQ(box.text, SessionKeyMismatchText(ChipKey, c.project, c.secured));
            EXPECT_NE(box.text.find(SessionKeyFingerprint(ChipKey)), std::string::npos);
            EXPECT_EQ(box.text.find(SessionKeyFingerprint(c.project)) != std::string::npos, !c.secured);
        }
        // No word of either key in a box, the status line or the link capture.
        std::string shown;
        for (const auto& box : rig.prompt.Messages())
            shown += box.text + "\n";
        for (const std::string& status : rig.prompt.StatusTexts())
            shown += status + "\n";
        const test::LinkCaptureContents capture = rig.sim.Capture();
        const std::string line = test::HexBytes(capture.hostBytes) + " | " + test::HexBytes(capture.targetBytes);
        for (const SessionKey* key : {&ChipKey, &OtherKey}) {
            for (uint16_t word : *key) {
                const std::string hex = HexString4(word);
                std::string lower = hex;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char ch) { return std::tolower(ch); });
                EXPECT_EQ(shown.find(hex), std::string::npos) << hex;
                EXPECT_EQ(shown.find(lower), std::string::npos) << lower;
                EXPECT_EQ(line.find(HexString2(word & 0xFF) + " " + HexString2(word >> 8)), std::string::npos) << hex;
            }
        }
    }
}

TEST(DebugSession, AQorcApplicationStartsAtItsStartAddress) {
    struct Case {
        int mode;
        uint32_t modeAddress;
        uint32_t start;
    };
    for (const Case& c : {Case{0, 0x500, 0x20400}, Case{2, 0x300, 0x20400}, Case{2, 0x500, 0x500}}) {
        DebugSessionSettings settings;
        settings.profile = QorcProfile();
        settings.qorcStartAddress = 0x20400;
        settings.startMode = c.mode;
        settings.startModeAddress = c.modeAddress;
        EXPECT_EQ(SessionStartAddress(settings), c.start) << c.mode << " " << c.modeAddress;
    }
}

class NoFlashCatalog : public QspiCatalogIf {
public:
    std::string GetDriverFolder() const override { return "/drivers"; }
    bool ScanTdfFolder(const std::string&, std::string&) override { return true; }
    std::shared_ptr<const QspiDeviceDescription> GetQspiDriverParameters(const BoardQspiSettings&,
                                                                         std::string& error) override {
        error = "no device";
        return nullptr;
    }
    QspiControllerWords ComputeQspiControllerSettings(const QspiDeviceDescription&, bool, bool) const override {
        return {};
    }
};

TEST(DebugSession, ACacheProjectInExternalFlashIsNotLoaded) {
    StartRig rig("QORC242", QorcProfile());
    ASSERT_TRUE(rig.ok);
    NoFlashCatalog catalog;
    rig.settings.profile.codeMapping = CodeMappingCache;
    rig.Apply();
    EXPECT_FALSE(rig.start->StartDebugSession());
    rig.settings.boardName = "DemoBoard";
    rig.settings.qspiCatalog = &catalog;
    rig.Apply();
    EXPECT_FALSE(rig.start->StartDebugSession());
    EXPECT_EQ(rig.Messages(),
              (std::vector<std::string>{
                  "Debugging of QORCxxx CACHE Project requires proper Board Selection in Settings Dialog",
                  "External flash programming is not available in this build"}));
    EXPECT_TRUE(rig.Lines("WrBlock").empty());
    EXPECT_EQ(std::count(rig.host.calls.begin(), rig.host.calls.end(), "InitTarget"), 0);
}

TEST(DebugSession, WyxProgramsAreRegisteredWithTheirSignatures) {
    const struct {
        uint32_t value;
        ModuleSignature expected;
    } cases[] = {{2 * 16777216u + 0x123, {2, 0x123}}, {3 * 65536u + 0x1234, {3, 0x1234}}, {0x4567, {0, 0x4567}}};
    for (const auto& c : cases) {
        const ModuleSignature found = ModuleSignatureOf(c.value);
        EXPECT_EQ(found.bank, c.expected.bank) << std::hex << c.value;
        EXPECT_EQ(found.signature, c.expected.signature) << std::hex << c.value;
    }

    const std::string folder = test::ScratchFolder("signatures");
    test::WriteFileBytes(folder + "filter.wyx", "; filter\r\n");
    ProgramSymbolDirectory directory;
    ProgramModuleRef filter = directory.AddModule(folder + "filter.wyx", 0, 0, false, true, "FILTER", 0x408, 8);
    filter.AddSymbol("$SIGNATURE", static_cast<int32_t>(2 * 16777216u + 0x123), 0, 0);
    directory.AddModule(folder + "gone.wyx", 4, 0, false, true, "GONE", 0x410, 4);
    directory.AddModule(folder + "main.s", 8, 0, false, false, "", -1, 0);
    ScriptedPrompt prompt;
    test::RecordingDebugSessionHost host;
    wyx::WyxBreakpointStore store;
    CheckModuleSignatures(directory, store, prompt, host, nullptr);
    CheckModuleSignatures(directory, store, prompt, host, nullptr);
    ASSERT_EQ(store.Programs().size(), 1u);
    const wyx::WyxProgram& program = *store.Programs().front();
    EXPECT_EQ(program.Name(), "FILTER");
    EXPECT_EQ(program.bank, 2);
    EXPECT_EQ(program.signature, 0x123u);
    EXPECT_EQ(program.start, 0x408u);
    EXPECT_EQ(program.length, 8);
    // The missing source is told once per file.
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "Warning: " + folder + "gone.wyx not found\nDebugging of this module disabled");
}

// A project's build keeps each source's symbols apart: its Wyx programs are those its debug
// information names, with their load addresses and image ends.
TEST(DebugSession, AProjectsWyxProgramsComeFromItsDebugInformation) {
    const std::string folder = test::CopyFixtureProject("app");
    ScriptedPrompt prompt;
    LineDatabase lines;
    CBuild build(prompt, lines);
    ASSERT_TRUE(build.LoadDebugFile({folder + "build/app.hex", folder}));
    test::RecordingDebugSessionHost host;
    wyx::WyxBreakpointStore store;
    CheckDebugInfoSignatures(build.Info(), store, prompt, host, nullptr);
    ASSERT_EQ(store.Programs().size(), 1u);
    const wyx::WyxProgram& program = *store.Programs().front();
    EXPECT_EQ(program.Name(), "FILTER");
    EXPECT_EQ(program.sourceFile, folder + "src/filter.wyx");
    EXPECT_EQ(program.start, 0x408u);
    EXPECT_EQ(program.length, 8);
    // Its source has no $SIGNATURE: no bank, and the user is told.
    EXPECT_EQ(program.bank, -1);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "Warning: FILTER has no $signature\nDebugging of this program may not be possible");
    // Registered again (a new session, a new build), it is not told again.
    wyx::WyxBreakpointStore again;
    CheckDebugInfoSignatures(build.Info(), again, prompt, host, nullptr);
    EXPECT_EQ(again.Programs().size(), 1u);
    EXPECT_EQ(prompt.Messages().size(), 1u);

    // Without its source the program is not registered, and that is told once.
    std::filesystem::remove(folder + "src/filter.wyx");
    wyx::WyxBreakpointStore fresh;
    CheckDebugInfoSignatures(build.Info(), fresh, prompt, host, nullptr);
    CheckDebugInfoSignatures(build.Info(), fresh, prompt, host, nullptr);
    EXPECT_TRUE(fresh.Programs().empty());
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[1].text,
              "Warning: " + folder + "src/filter.wyx not found\nDebugging of this module disabled");
}

} // namespace
} // namespace qor

// The tools of a halted target against the simulated chip: the trap configuration (its project
// file lines and the trap registers it programs), the firmware verification of the ROM regions,
// and the algorithm memory of the signal-processing unit.
#include "buildsys/MapFileReader.h"
#include "buildsys/ProgramImage.h"
#include "common/Numbers.h"
#include "debug/target/AlgorithmMemory.h"
#include "debug/target/FirmwareVerification.h"
#include "debug/target/TrapDialogModel.h"
#include "debug/target/TrapSettings.h"
#include "tests/debug/support/DemoProjectRig.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace qor {
namespace {

using Lines = std::vector<std::string>;
using test::HaltedTarget;

// ---- Traps ----------------------------------------------------------------------------------

TEST(HaltedTargetTools, TrapLinesReadAndWriteBack) {
    TrapSettings traps;
    EXPECT_FALSE(traps.TrapTexts().has_value()); // all off, no address: no section
    ASSERT_TRUE(traps.SetTrap(TrapSettings::IoPort, "2,0,3F,1234,FFFF"));
    EXPECT_EQ((traps[TrapSettings::IoPort]), (TrapEntry{2, 0, 0x3F, 0x1234, 0xFFFF}));
    const auto texts = traps.TrapTexts();
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ((*texts)[TrapSettings::IoPort], "2,0,3F,1234,FFFF");
    EXPECT_EQ((*texts)[TrapSettings::Bus], "0,0,0,0,0");

    struct Case {
        const char* text;
        bool read;
        TrapEntry entry;
    };
    const TrapEntry before{1, 2, 3, 4, 5};
    const Case cases[] = {
        {"3,8,0x12345678,ab,Cd", true, {3, 8, 0x12345678, 0xAB, 0xCD}},
        {"1, 4, 3FF,7FFFF,7FFFF trailing", true, {1, 4, 0x3FF, 0x7FFFF, 0x7FFFF}},
        {"2,0,3F,1234", false, before},      // four fields
        {"2,0,3F,,FFFF", false, before},     // an empty one
        {"x,0,3F,1234,FFFF", false, before}, // kind not decimal
        {"2;0;3F;1234;FFFF", false, before},
        {"2,0,123456789,0,0", false, before}, // beyond 32 bits
        {"", false, before},
    };
    for (const Case& c : cases) {
        TrapEntry entry = before;
        EXPECT_EQ(entry.Parse(c.text), c.read) << c.text;
        EXPECT_EQ(entry, c.entry) << c.text;
    }
    EXPECT_FALSE(traps.SetTrap(3, "1,0,0,0,0"));
    // An address alone makes the section needed.
    TrapSettings addressOnly;
    addressOnly[TrapSettings::Iram].address = 0x10;
    EXPECT_TRUE(addressOnly.TrapTexts().has_value());
}

// The frame's debugger state as far as the traps go: the settings behind it.
class TrapDebuggerState : public KeptDebuggerState {
public:
    bool SetTrap(int entry, const std::string& text) override { return traps.SetTrap(entry, text); }
    std::optional<std::array<std::string, 3>> TrapTexts() const override { return traps.TrapTexts(); }
    TrapSettings traps;
};

TEST(HaltedTargetTools, TheTrapSectionRoundTripsThroughTheProjectFile) {
    test::DemoProjectRig demo;
    // The file holds the I/O port trap first; the bus trap's line has four fields only.
    demo.SetSection("TRAP", "<default>", {"2,0,3F,1234,FFFF", "1,2,400,FFFF", "3,4,3FF,7FFFF,7FFFF"});
    KeptBreakpoints breakpoints;
    TrapDebuggerState debugger;
    debugger.traps[TrapSettings::Bus] = {1, 1, 1, 1, 1};
    ProjectServices services = demo.Services(breakpoints, debugger);
    ASSERT_TRUE(demo.Load(services));
    EXPECT_EQ((debugger.traps[TrapSettings::IoPort]), (TrapEntry{2, 0, 0x3F, 0x1234, 0xFFFF}));
    EXPECT_EQ((debugger.traps[TrapSettings::Bus]), (TrapEntry{1, 1, 1, 1, 1}));
    EXPECT_EQ((debugger.traps[TrapSettings::Iram]), (TrapEntry{3, 4, 0x3FF, 0x7FFFF, 0x7FFFF}));
    ASSERT_TRUE(demo.Save(services));
    EXPECT_EQ(demo.Section("TRAP", "<default>"), (Lines{"2,0,3F,1234,FFFF", "1,1,1,1,1", "3,4,3FF,7FFFF,7FFFF"}));

    // All off and no addresses: the section goes.
    debugger.traps.Clear();
    ASSERT_TRUE(demo.Save(services));
    EXPECT_EQ(demo.Section("TRAP", "<default>"), std::nullopt);
}

TEST(HaltedTargetTools, TheTrapWindowShowsFixedDigitsAndRefusesFieldsThatDoNotParse) {
    TrapSettings traps;
    traps[TrapSettings::IoPort] = {2, 0, 0x3F, 0x1234, 0xFFFF};
    traps[TrapSettings::Bus] = {1, 8, 0xABC, 0, 0x1};
    traps[TrapSettings::Iram] = {3, 6, 0x3FF, 0x7FFFF, 0x12};
    TrapDialogModel window(traps);
    EXPECT_EQ(window.fields[0].address, "3F");
    EXPECT_EQ(window.fields[0].mask, "FFFF");
    EXPECT_EQ(window.fields[1].address, "00000ABC");
    EXPECT_EQ(window.fields[1].range, 8);
    EXPECT_EQ(window.fields[2].value, "7FFFF");
    EXPECT_EQ(window.fields[2].mask, "00012");
    EXPECT_EQ(TrapDialogModel::RangeTexts(TrapDialogModel::Groups()[2]).back(), "64");

    // Unchanged fields save the same settings; "0x" and digits beyond the field's width are
    // taken as the field takes them.
    TrapSettings saved;
    int bad = 0;
    ASSERT_TRUE(window.Save(saved, bad));
    EXPECT_EQ(saved.entries, traps.entries);
    window.fields[0].address = "0x4A7";
    window.fields[0].type = 0;
    ASSERT_TRUE(window.Save(saved, bad));
    EXPECT_EQ((saved[TrapSettings::IoPort]), (TrapEntry{0, 0, 0x4A, 0x1234, 0xFFFF}));

    for (const auto& [text, group] : std::vector<std::pair<std::string, int>>{{"", 1}, {"G1", 2}}) {
        TrapDialogModel edited(traps);
        edited.fields[static_cast<size_t>(group)].mask = text;
        TrapSettings kept = traps;
        EXPECT_FALSE(edited.Save(kept, bad)) << text;
        EXPECT_EQ(bad, group == 1 ? 1666 : 1676) << text;
        EXPECT_EQ(kept.entries, traps.entries) << text;
    }
}

// The I/O register writes of the transcript, "reg=value".
Lines IoWrites(HaltedTarget& t) {
    t.sim.Settle();
    Lines writes;
    for (const std::string& line : t.sim.Transcript()) {
        if (line.rfind("WrIo r=", 0) == 0)
            writes.push_back(line.substr(7, 2) + "=" + line.substr(12, 4));
    }
    return writes;
}

TEST(HaltedTargetTools, ApplyWithAllTrapsOffClearsTheirEnableBitsOnly) {
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-io A8 FFFF"), "ok");
    TrapSettings traps;
    ASSERT_TRUE(traps.Apply(t.Access()));
    EXPECT_EQ(IoWrites(t), Lines{"A8=927F"});
    EXPECT_EQ(t.Dump("io A8"), "927F");
}

TEST(HaltedTargetTools, ApplyProgramsEveryTrapThatIsOn) {
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-io A8 0001"), "ok");
    TrapSettings traps;
    traps[TrapSettings::IoPort] = {2, 0, 0x13F, 0x1234, 0xFFFF};
    traps[TrapSettings::Bus] = {1, 3, 0x12345678, 0xAAAA, 0x5555};
    traps[TrapSettings::Iram] = {3, 6, 0x7FF, 0x7FFFF, 0x2FFFF};
    ASSERT_TRUE(traps.Apply(t.Access()));
    EXPECT_EQ(IoWrites(t), (Lines{
                               "B1=003F", "B2=FFFF", "B3=1234",                       // port (8 bits), mask, value
                               "B4=5678", "B5=1234", "B6=5555", "B7=AAAA", "B8=0007", // bus, range 2^3 - 1
                               "BC=FFFF", // range 63 in bits 10-15, address 0x3FF
                               "BD=FFFF", "BE=FFFF",
                               "BF=003A", // value bits 16-18 (7) in bits 3-5, mask bits 16-18 (2)
                               "A8=2981", // 0x0001 kept, I/O 2 << 10, bus 1 << 13, IRAM 3 << 7
                           }));
}

TEST(HaltedTargetTools, ApplyNeedsAHaltedQorcChipAndKnownValues) {
    {
        HaltedTarget t("QORB621");
        ASSERT_TRUE(t.ok);
        TrapSettings traps;
        traps[TrapSettings::IoPort].kind = 1;
        t.sim.Settle();
        const size_t before = t.sim.Transcript().size();
        EXPECT_FALSE(traps.Apply(t.Access()));
        t.sim.Settle();
        EXPECT_EQ(t.sim.Transcript().size(), before);
    }
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    TrapSettings traps;
    traps[TrapSettings::IoPort] = {1, 0, 0x10, 0, 0};
    traps[TrapSettings::Bus] = {2, 0, UnknownValue, 0, 0}; // a field that did not parse
    t.Access().SetRunState(3);
    EXPECT_FALSE(traps.Apply(t.Access()));
    EXPECT_TRUE(IoWrites(t).empty());
    t.Access().SetRunState(ITargetAccess::RunStateHalted);
    ASSERT_EQ(t.Ask("set-io A8 0000"), "ok");
    ASSERT_TRUE(traps.Apply(t.Access()));
    // The bus trap is left off; the unknown value reaches no register.
    EXPECT_EQ(IoWrites(t), (Lines{"B1=0010", "B2=0000", "B3=0000", "A8=0400"}));
}

// ---- Firmware verification ------------------------------------------------------------------

// A map that has only its area rows: (name, start, size) each.
std::string WriteMap(const std::vector<std::tuple<std::string, uint32_t, uint32_t>>& areas) {
    std::string text = "Note: areas only\n\n";
    for (const auto& [name, start, size] : areas) {
        text += "Area               Addr   Size   Decimal Units (Attributes)\n";
        text += "----------------   ----   ----   ------- ----- ------------\n";
        text += "   " + name + "   " + HexToString(start) + "   " + HexToString(size) + "   " + std::to_string(size) +
                " words (CON,REL,ROM)\n\n";
    }
    const std::string path = test::ScratchFolder() + "app.mp";
    test::WriteFileBytes(path, text);
    return path;
}

class RecordingVerifyView : public FirmwareVerifyViewIf {
public:
    void SetProgress(size_t row, const std::string& text) override { progress[row].push_back(text); }
    void ClearLog() override { log.clear(); }
    void AddLogLine(const std::string& line) override { log.push_back(line); }
    std::map<size_t, Lines> progress;
    Lines log;
};

// Target access that notes the pieces it is asked to read.
class PieceRecorder : public TargetAccess {
public:
    using TargetAccess::TargetAccess;
    bool ReadMemoryBlock(uint32_t address, int count, uint16_t* words) override {
        pieces.push_back(count);
        return TargetAccess::ReadMemoryBlock(address, count, words);
    }
    std::vector<int> pieces;
};

TEST(HaltedTargetTools, RegionsComeFromTheCodeAreasInStartOrder) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(WriteMap({{"text", 0x400, 0x100},
                                   {"text1", 0x100, 0x20},
                                   {"const", 0x100, 0x10},
                                   {"data", 0x8000, 0x100},
                                   {"cnstu", 0x900, 0}})));
    FirmwareVerification verify;
    verify.Fill(map);
    const std::vector<RomRegionRow> rows = verify.Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Equal starts keep the map's order of area kinds: text before const.
    EXPECT_EQ(rows[0].segment, "text1");
    EXPECT_EQ(rows[1].segment, "const");
    EXPECT_EQ(rows[2].segment, "text");
    EXPECT_EQ(rows[2].start, "00400");
    EXPECT_EQ(rows[2].end, "00500");
    EXPECT_EQ(rows[2].size, "0100");
    EXPECT_EQ(rows[2].progress, "-");
}

TEST(HaltedTargetTools, VerifyReadsInPiecesAndLogsEveryDifference) {
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    PieceRecorder access(t.Link());
    access.BindChip(test::Profile("QORC242"));
    access.SetRunState(ITargetAccess::RunStateHalted);
    MapFileReader map;
    ASSERT_TRUE(map.Read(WriteMap({{"text", 0x100, 5000}, {"const", 0x2000, 0x10}})));
    FirmwareVerification verify;
    verify.Fill(map);

    // The image covers the text region with what the simulated memory holds (0xFFFF, as the
    // image's own words); the const region lies half outside it, where 0xFFFF is expected.
    ProgramImage image;
    image.SetSize(0x2008);
    for (uint32_t a = 0x2000; a < 0x2008; ++a) {
        image.WordAt(a) = 0x1111;
        ASSERT_EQ(t.Ask("set-mem " + HexToString(a) + " 1111"), "ok");
    }
    ASSERT_EQ(t.Ask("set-mem 900 1234"), "ok");
    ASSERT_EQ(t.Ask("set-mem 1487 BEEF"), "ok"); // the region's last word
    ASSERT_EQ(t.Ask("set-mem 200A 0"), "ok");    // outside the image

    RecordingVerifyView view;
    EXPECT_FALSE(verify.Verify(access, image, view));
    EXPECT_EQ(access.pieces, (std::vector<int>{2048, 2048, 904, 16}));
    EXPECT_EQ(view.progress[0], (Lines{"0%", "40%", "81%", "100%", "2 Error(s)"}));
    EXPECT_EQ(view.progress[1], (Lines{"0%", "100%", "1 Error(s)"}));
    EXPECT_EQ(view.log, (Lines{
                            "00900 [text]: Read 1234 expected FFFF",
                            "01487 [text]: Read BEEF expected FFFF",
                            "text: 2 Error(s)",
                            "0200A [const]: Read 0000 expected FFFF",
                            "const: 1 Error(s)",
                        }));
}

TEST(HaltedTargetTools, AFailedReadIsReportedAndNeverMatches) {
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    MapFileReader map;
    ASSERT_TRUE(map.Read(WriteMap({{"text", 0x100, 0x40}})));
    FirmwareVerification verify;
    verify.Fill(map);
    // The image and the memory agree: only the failed read can make a difference.
    ProgramImage image;
    image.SetSize(0x140);
    ASSERT_EQ(t.Ask("fault dead"), "ok");
    RecordingVerifyView view;
    EXPECT_FALSE(verify.Verify(t.Access(), image, view));
    EXPECT_EQ(view.log, (Lines{"00100 [text]: read failed", "text: 1 Error(s)"}));
}

TEST(HaltedTargetTools, AMapWithoutCodeAreasOnlyClearsTheLog) {
    MapFileReader map;
    ASSERT_TRUE(map.Read(WriteMap({{"data", 0x8000, 0x100}})));
    FirmwareVerification verify;
    verify.Fill(map);
    EXPECT_TRUE(verify.Rows().empty());
    HaltedTarget t("QORC242");
    ASSERT_TRUE(t.ok);
    ProgramImage image;
    RecordingVerifyView view;
    view.log = {"old"};
    EXPECT_TRUE(verify.Verify(t.Access(), image, view));
    EXPECT_TRUE(view.log.empty());
}

// ---- Algorithm memory -----------------------------------------------------------------------

TEST(HaltedTargetTools, AlgorithmMemoryShowsAndWritesTheUnitsWords) {
    HaltedTarget t("QORA430");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-dsp 7F0 1234"), "ok"); // 2032: algorithm 31, word 0
    ASSERT_EQ(t.Ask("set-dsp 7FF ABCD"), "ok"); // 2047: its last word
    AlgorithmMemory algorithms(t.Access(), 4);
    EXPECT_EQ(algorithms.AlgorithmText(), "04");

    EXPECT_TRUE(algorithms.SelectAlgorithm("1F"));
    EXPECT_EQ(algorithms.AlgorithmText(), "1F");
    const auto words = algorithms.WordTexts();
    EXPECT_EQ(words[0], "00001234");
    EXPECT_EQ(words[15], "0000ABCD");
    EXPECT_EQ(algorithms.IndexOf(0), 2032);
    EXPECT_EQ(algorithms.IndexOf(15), 2047);
    // 0x20 is algorithm 32, which does not exist; neither does text that is no number.
    for (const char* text : {"20", "zz", ""}) {
        EXPECT_FALSE(algorithms.SelectAlgorithm(text)) << text;
        EXPECT_EQ(algorithms.Algorithm(), 31) << text;
    }

    t.sim.Settle();
    const size_t before = t.sim.Transcript().size();
    EXPECT_FALSE(algorithms.CommitWord(3, "12G4"));
    EXPECT_FALSE(algorithms.CommitWord(3, ""));
    t.sim.Settle();
    EXPECT_EQ(t.sim.Transcript().size(), before); // nothing written
    EXPECT_TRUE(algorithms.CommitWord(3, "0x5678"));
    t.sim.Settle();
    EXPECT_EQ(t.sim.Transcript().back(), "WDsp a=07F3 v=005678 -> AC");
    EXPECT_EQ(algorithms.WordTexts()[3], "00005678");
}

} // namespace
} // namespace qor

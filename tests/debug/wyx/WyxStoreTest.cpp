// The Wyx breakpoint store: programs and their breakpoints, the markers that follow them, arming
// and restoring breakpoints in the simulated target's Wyx cores, the core slots' states and
// register reads, and the breakpoints' round trip through the project file.
#include "common/Numbers.h"
#include "debug/info/DebugInfo.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxAccumulator.h"
#include "debug/wyx/WyxBreakpointMarkers.h"
#include "debug/wyx/WyxBreakpointStore.h"
#include "debug/wyx/WyxCoreCombo.h"
#include "debug/wyx/WyxProjectBreakpoints.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/DemoProjectRig.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"

#include <gtest/gtest.h>

namespace qor::wyx {
namespace {

using Lines = std::vector<std::string>;

const std::string AlgoSource = "/p/src/algo.wyx";
const std::string AlgoListing = "/p/build/app.lst";

// Open documents that count the markers put, so that a second marker on one line shows.
struct CountingDocuments : test::RecordingDocuments {
    int added = 0;
    void AddMarker(const std::string& path, int line, int key, int marker) override {
        ++added;
        RecordingDocuments::AddMarker(path, line, key, marker);
    }
    // Markers are keyed by the breakpoint's address, and -1 means that the document has no marker
    // for it.
    int MarkerLine(const std::string& path, int key) const { return FindMarkerLine(path, key, WyxBreakpointMarker); }
};

// The store keeps a pointer to the documents. They are declared before it and so are destroyed
// after it; keep that order.
struct StoreWithDocuments {
    CountingDocuments documents;
    WyxBreakpointStore store;

    StoreWithDocuments() {
        documents.Add(AlgoSource);
        // The listing flag decides which line a marker takes: this document shows the breakpoint's
        // listing line, the source file its source line.
        documents.Add(AlgoListing).info.appListing = true;
        documents.Add("/p/src/main.s");
        store.SetDocuments(&documents);
        store.SetProgram("ALGO", AlgoSource, 0x400, 0x30, 0, 0x1234);
    }
    // The program is looked up at each call, in lower case because names match regardless of case.
    // The result is not checked, so do not call this after the store is cleared.
    WyxProgram& Algo() { return *store.FindProgram("algo"); }
};

StringList Files(std::initializer_list<std::string> names) {
    StringList list;
    for (const std::string& name : names)
        list.Append(name);
    return list;
}

// ---- Programs and breakpoints without a target ---------------------------------------------

TEST(WyxStore, ProgramsAreFoundByNameFileAndSignature) {
    WyxBreakpointStore store;
    // SetProgram answers true for a new program and false when it updates one that is already
    // registered.
    EXPECT_TRUE(store.SetProgram("ALGO", AlgoSource, 0x400, 0x30, -1, 0x1234));
    EXPECT_TRUE(store.SetProgram("Filter", "/p/src/filter.wyx", 0x500, 0x20, 1, 0x1234));
    // A second registration updates the program in place and keeps its index.
    EXPECT_FALSE(store.SetProgram("filter", "/p/src/filter2.wyx", 0x600, 0x22, 1, 0x77));
    ASSERT_EQ(store.Programs().size(), 2u);
    const WyxProgram* filter = store.FindProgram("FILTER");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Index(), 1);
    EXPECT_EQ(filter->start, 0x600u);
    EXPECT_EQ(store.FindProgramByFile("/p/src/filter2.wyx"), filter);
    EXPECT_EQ(store.FindProgramByFile("/p/src/filter.wyx"), nullptr);
    // ALGO has the signature's value but no bank: it has no signature.
    EXPECT_EQ(store.FindProgramByNumber(0x1234), nullptr);
    // Both programs began with 0x1234. The update gave Filter 0x77, which left ALGO as the sole
    // holder of the old value, and its bank of -1 keeps it from being found.
    EXPECT_EQ(store.FindProgramByNumber(0x77), filter);
    EXPECT_EQ(store.FindProgram("nosuch"), nullptr);
}

TEST(WyxStore, AddingTwiceGivesOneBreakpointAndOneMarkerEach) {
    StoreWithDocuments s;
    WyxBreakpoint* first = s.Algo().AddBreakpoint(Files({AlgoSource}), 7, 42, 0x10);
    WyxBreakpoint* second = s.Algo().AddBreakpoint(Files({"/p/src/other.wyx"}), 8, 43, 0x10);
    // The address alone identifies a breakpoint. The second call names another file and other
    // lines, yet it returns the first breakpoint unchanged and puts no further marker.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->sourceLine, 7);
    ASSERT_EQ(s.Algo().Breakpoints().size(), 1u);
    // One marker in the source and one in the listing, none in the Kyv source.
    EXPECT_EQ(s.documents.added, 2);
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x10), 7);
    EXPECT_EQ(s.documents.MarkerLine(AlgoListing, 0x10), 42);
    EXPECT_EQ(s.documents.MarkerLine("/p/src/main.s", 0x10), -1);
}

TEST(WyxStore, BreakpointsStayInAddressOrderAndToggleOff) {
    StoreWithDocuments s;
    for (int32_t address : {0x20, 0x05, 0x12})
        EXPECT_TRUE(s.store.ToggleBreakpoint("ALGO", Files({AlgoSource}), address, address, address + 100));
    std::vector<int32_t> addresses;
    for (const WyxBreakpoint& b : s.Algo().Breakpoints())
        addresses.push_back(b.address);
    EXPECT_EQ(addresses, (std::vector<int32_t>{0x05, 0x12, 0x20}));
    // Switching a breakpoint off needs just the program and the address; the empty file list and
    // the zero lines play no part.
    EXPECT_TRUE(s.store.ToggleBreakpoint("algo", {}, 0x12, 0, 0));
    EXPECT_EQ(s.Algo().Breakpoints().size(), 2u);
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x12), -1);
    EXPECT_EQ(s.documents.MarkerLine(AlgoListing, 0x12), -1);
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x20), 0x20);
    // An unknown program changes nothing.
    EXPECT_FALSE(s.store.ToggleBreakpoint("nosuch", {}, 0x30, 1, 1));
    // Lookup by core goes through the program attached to the slot, so the breakpoint at 0x05 is
    // not found although the program has it.
    EXPECT_EQ(s.store.FindCoreBreakpoint(0, 0x05), nullptr); // no core runs ALGO
    // Slots run from 0 to 15, so 16 is one past the end and must give null.
    EXPECT_EQ(s.store.FindCoreBreakpoint(16, 0x05), nullptr);
}

TEST(WyxStore, AnEmptyFileListTakesTheProgramsFile) {
    StoreWithDocuments s;
    WyxBreakpoint* b = s.Algo().AddBreakpoint({}, 3, 9, 0x08);
    // The program's file is entered in the breakpoint itself, so the project record made from it
    // below names the file as well.
    EXPECT_EQ(b->files.Items(), Lines{AlgoSource});
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x08), 3);
    const std::vector<qor::WyxBreakpoint> records = ProjectWyxBreakpoints(s.store);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].files, Lines{AlgoSource});
}

TEST(WyxStore, KeepMarksDecideWhichBreakpointsSurvive) {
    StoreWithDocuments s;
    s.Algo().AddBreakpoint({}, 1, 11, 0x01);
    s.Algo().AddBreakpoint({}, 2, 12, 0x02);
    s.Algo().AddBreakpoint({}, 3, 13, 0x03);
    // The marks work in three steps: clear them all, set those to be kept, then delete the rest.
    // The deletion returns how many went, here two of three.
    s.Algo().ClearKeepMarks();
    s.Algo().FindBreakpoint(0x02)->keep = true;
    EXPECT_EQ(s.Algo().DeleteUnkeptBreakpoints(), 2);
    ASSERT_EQ(s.Algo().Breakpoints().size(), 1u);
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x01), -1);
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x02), 2);
    // This removes breakpoints and markers but leaves the programs registered, while Clear further
    // down drops the programs too.
    s.store.RemoveAllBreakpoints();
    EXPECT_TRUE(s.Algo().Breakpoints().empty());
    EXPECT_EQ(s.documents.MarkerLine(AlgoListing, 0x02), -1);
    EXPECT_EQ(s.store.Programs().size(), 1u);
    s.store.Clear();
    EXPECT_TRUE(s.store.Programs().empty());
}

// ---- Core slots -----------------------------------------------------------------------------

TEST(WyxStore, SlotsAreNumberedFromCore63Down) {
    WyxBreakpointStore store;
    EXPECT_EQ(store.Slot(0).Core(), 63);
    EXPECT_EQ(store.Slot(15).Core(), 48);
    EXPECT_EQ(store.Slot(3).State(), WyxCoreSlot::Unexamined);
    // A slot has no program counter until its registers have been read, and UnknownValue stands
    // for that.
    EXPECT_EQ(store.Slot(3).registers.pc, UnknownValue);
}

TEST(WyxStore, SetStateRules) {
    // The table holds two groups of states. 0, -1 and 5 drop an attached program, and the answer
    // is true when the state changed. 1 to 4 need a program: without one the state stays as it
    // was. Their answer is false even when the state does change, as from 1 to 2. Asking for 1
    // while in 4 leaves 4.
    struct Case {
        bool program; // a program attached before
        int before;   // the state before
        int state;    // asked for
        bool answer;
        bool attached; // still a program after
        int after;
    };
    const Case cases[] = {
        {true, 1, 0, true, false, 0},   {false, 0, 0, false, false, 0},    {false, 5, 0, true, false, 0},
        {true, 4, -1, true, false, -1}, {false, -1, -1, false, false, -1}, {true, 4, 5, true, false, 5},
        {false, 5, 5, false, false, 5}, {false, 0, 5, true, false, 5},     {true, 4, 1, false, true, 4},
        {false, 0, 1, false, false, 0}, {true, 1, 2, false, true, 2},      {true, 1, 3, false, true, 3},
        {true, 2, 4, false, true, 4},   {false, 0, 2, false, false, 0},    {false, 5, 4, false, false, 5},
    };
    WyxBreakpointStore store;
    store.SetProgram("ALGO", AlgoSource, 0x400, 0x30, -1, 0);
    WyxProgram* algo = store.FindProgram("ALGO");
    for (const Case& c : cases) {
        WyxCoreSlot slot(63);
        if (c.program)
            slot.AttachProgram(algo, nullptr);
        slot.SetState(c.before);
        // The starting state is reached through the function under test, so it is checked before
        // the rule itself is judged.
        ASSERT_EQ(slot.State(), c.before);
        const std::string label = "program " + std::to_string(c.program) + ", state " + std::to_string(c.before) +
                                  " -> " + std::to_string(c.state);
        EXPECT_EQ(slot.SetState(c.state), c.answer) << label;
        EXPECT_EQ(slot.Program() != nullptr, c.attached) << label;
        EXPECT_EQ(slot.State(), c.after) << label;
    }
}

TEST(WyxStore, SelectionIndexAndDetaching) {
    WyxBreakpointStore store;
    store.SetProgram("A", "", 0, 0, -1, 0);
    store.SetProgram("B", "", 0, 0, -1, 0);
    WyxCoreSlot& slot = store.Slot(2);
    slot.SetState(WyxCoreSlot::NoProgram); // as the session start leaves every slot
    EXPECT_EQ(slot.SelectionIndex(), 0);
    slot.SetState(WyxCoreSlot::UnknownProgram);
    EXPECT_EQ(slot.SelectionIndex(), 1);
    EXPECT_TRUE(slot.AttachProgram(store.FindProgram("B"), nullptr));
    // The first two entries are taken by "no program" and "unknown program", so a program's entry
    // is its index plus 2: B has index 1 and gives 3.
    EXPECT_EQ(slot.SelectionIndex(), 3);
    EXPECT_EQ(slot.State(), WyxCoreSlot::Attached);
    // Detaching a program that was only attached reports no change of a running core.
    EXPECT_FALSE(slot.AttachProgram(nullptr, nullptr));
    slot.AttachProgram(store.FindProgram("A"), nullptr);
    slot.SetState(WyxCoreSlot::AtBreak);
    // The slot was at a break this time, so detaching answers true, unlike the detaching above.
    EXPECT_TRUE(slot.AttachProgram(nullptr, nullptr));
    EXPECT_EQ(slot.State(), 0);
    slot.AttachProgram(store.FindProgram("A"), nullptr);
    // ClearState leaves the program attached; Reset removes it.
    slot.ClearState();
    EXPECT_EQ(slot.Program(), store.FindProgram("A"));
    slot.Reset();
    EXPECT_EQ(slot.Program(), nullptr);
}

class RecordingCombo : public WyxCoreComboIf {
public:
    int EntryCount() const override { return entries; }
    void ClearEntries() override {
        entries = 0;
        calls.push_back("clear");
    }
    // Added entries are counted but not logged, which keeps the expected call lists down to clear,
    // select and redraw.
    void AddEmptyEntry() override { ++entries; }
    void SelectEntry(int index) override { calls.push_back("select " + std::to_string(index)); }
    void RedrawEntries() override { calls.push_back("redraw"); }
    int entries = 0;
    Lines calls;
};

TEST(WyxStore, TheCoreComboTakesTheChipsCoreCount) {
    RecordingCombo combo;
    // The core count is in the low part of the chip value: 0x100 | 16 gives 16 entries, and 0x100
    // alone gives none.
    FillWyxCoreCombo(combo, 0x100 | 16);
    EXPECT_EQ(combo.entries, 16);
    EXPECT_EQ(combo.calls, (Lines{"clear", "select 0"}));
    combo.calls.clear();
    // The count already matches, so the entries are just redrawn. Clearing and refilling would put
    // the selection back to entry 0.
    FillWyxCoreCombo(combo, 16);
    EXPECT_EQ(combo.calls, Lines{"redraw"});
    combo.calls.clear();
    // A chip without Wyx cores empties it.
    FillWyxCoreCombo(combo, 0x100);
    EXPECT_EQ(combo.entries, 0);
    // No entry is selected, since none is left to select.
    EXPECT_EQ(combo.calls, Lines{"clear"});
}

// ---- Accumulators ---------------------------------------------------------------------------

TEST(WyxStore, AccumulatorWireFormsRoundTrip) {
    struct Case {
        // An extended value is 56 bits wide, aligned to the left over the three words: high holds
        // bits 55-32, middle bits 31-8, and the top byte of low bits 7-0. So 000001, 234567,
        // 890000 reads as 0x123456789.
        AccumulatorWire wire;
        bool extended;
        int64_t value;
    };
    const Case cases[] = {
        {{0x000001, 0x234567, 0x890000}, true, 0x0000000123456789},
        {{0x800000, 0x000000, 0x000000}, true, -(int64_t{1} << 55)},
        {{0xFFFFFF, 0xFFFFFF, 0xFF0000}, true, -1},
        // 32 bits wide: bits 55-24 of the 56.
        {{0x123456, 0x780000, 0x000000}, false, 0x12345678},
        {{0xFFFFFF, 0xFF0000, 0x000000}, false, -1},
        {{0x800000, 0x000000, 0x000000}, false, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccumulatorFromWire(c.wire, c.extended), c.value) << c.value;
        // The round trip is exact because the bits below the value are zero in each wire form of
        // the table.
        const AccumulatorWire back = AccumulatorToWire(c.value, c.extended);
        EXPECT_EQ(back.high, c.wire.high) << c.value;
        EXPECT_EQ(back.middle, c.wire.middle) << c.value;
        EXPECT_EQ(back.low, c.wire.low) << c.value;
    }
    // Bit 23 is the sign of a 24-bit value: it is set in 0xFFFFFF, which gives -1, and clear in
    // 0x7FFFFF, which stays as it is.
    EXPECT_EQ(SignExtend(0xFFFFFF, 24), -1);
    EXPECT_EQ(SignExtend(0x7FFFFF, 24), 0x7FFFFF);
}

// ---- On the simulated target ----------------------------------------------------------------

// Core 63's memory word at `address` as kyvsim's set-dsp and dump name it.
std::string CoreWord(int core, int address) {
    // The core goes into the upper half and the address into the lower, so core 63 and 0x10 give
    // "83F0010". An address of 0x10000 or more would run into the core number.
    return HexMinWidth(static_cast<uint32_t>((0x800 + core) << 16 | address), 1);
}

Lines WyxTraffic(const Lines& transcript) {
    Lines traffic;
    for (const std::string& line : transcript) {
        // Only lines that begin with a core memory read, a core memory write or a planted break
        // are kept, so other exchanges with the target do not disturb the comparisons.
        if (line.rfind("RDsp", 0) == 0 || line.rfind("WDsp", 0) == 0 || line.rfind("SetDspBrk", 0) == 0)
            traffic.push_back(line);
    }
    return traffic;
}

// The constructor registers the program but opens no session; a test attaches slots and calls
// SetSession itself. The target is declared first, so it outlives the store that is given a
// pointer to its access. A constructor cannot end a test, so each test checks target.ok first.
struct StoreOnTarget {
    test::HaltedTarget target{"QORC242"};
    CountingDocuments documents;
    WyxBreakpointStore store;

    StoreOnTarget() {
        documents.Add(AlgoSource);
        store.SetDocuments(&documents);
        store.SetProgram("ALGO", AlgoSource, 0x400, 0x30, 0, 0x1234);
    }
    WyxProgram& Algo() { return *store.FindProgram("ALGO"); }
    // The traffic since the last call.
    Lines Traffic() {
        target.sim.Settle();
        Lines all = WyxTraffic(target.sim.Transcript());
        Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }

private:
    // This counts lines of the filtered traffic, not of the whole transcript, and must be used as
    // an index into the filtered list only.
    size_t seen_ = 0;
};

TEST(WyxStore, TogglingTwiceArmsAndRestoresTheCoreWord) {
    StoreOnTarget s;
    ASSERT_TRUE(s.target.ok);
    ASSERT_EQ(s.target.Ask("set-dsp " + CoreWord(63, 0x10) + " ABCDEF"), "ok");
    s.store.Slot(0).AttachProgram(&s.Algo(), &s.target.Access());
    s.store.SetSession(&s.target.Access());
    // The result is dropped on purpose: it moves the mark past the traffic of the setup, so that
    // the next call returns what the toggle caused.
    s.Traffic();

    ASSERT_TRUE(s.store.ToggleBreakpoint("ALGO", Files({AlgoSource}), 0x10, 4, 40));
    // The first read fetches the word to save. The second checks that the core holds that word,
    // and only then is the break planted. Bytes travel lowest first, so EF CD AB is 0xABCDEF.
    EXPECT_EQ(s.Traffic(), (Lines{
                               "RDsp a=0010 b=083F -> EF CD AB",
                               "RDsp a=0010 b=083F -> EF CD AB",
                               "SetDspBrk a=0010 b=3F -> EF CD AB",
                           }));
    EXPECT_EQ(s.Algo().FindBreakpoint(0x10)->savedWord, 0xABCDEFu);
    // This is the word a core holds where a break is planted; the next toggle reads it back as 01
    // 08 50.
    EXPECT_EQ(s.target.Dump("dsp " + CoreWord(63, 0x10)), "500801");
    EXPECT_EQ(s.store.FindCoreBreakpoint(0, 0x10), s.Algo().FindBreakpoint(0x10));
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x10), 4);

    ASSERT_TRUE(s.store.ToggleBreakpoint("ALGO", Files({AlgoSource}), 0x10, 4, 40));
    // Restoring reads before it writes. The saved word goes back because the core still holds the
    // break word.
    EXPECT_EQ(s.Traffic(), (Lines{
                               "RDsp a=0010 b=083F -> 01 08 50",
                               "WDsp a=0010 b=083F v=ABCDEF -> AC",
                           }));
    EXPECT_EQ(s.target.Dump("dsp " + CoreWord(63, 0x10)), "ABCDEF");
    EXPECT_TRUE(s.Algo().Breakpoints().empty());
    EXPECT_EQ(s.documents.MarkerLine(AlgoSource, 0x10), -1);
}

TEST(WyxStore, RestoringLeavesACoreWordThatIsNoLongerTheBreak) {
    StoreOnTarget s;
    ASSERT_TRUE(s.target.ok);
    ASSERT_EQ(s.target.Ask("set-dsp " + CoreWord(63, 0x10) + " ABCDEF"), "ok");
    s.store.Slot(0).AttachProgram(&s.Algo(), &s.target.Access());
    s.store.SetSession(&s.target.Access());
    s.store.ToggleBreakpoint("ALGO", {}, 0x10, 4, 40);
    // The program was loaded into the core again since: its word stays.
    ASSERT_EQ(s.target.Ask("set-dsp " + CoreWord(63, 0x10) + " 123456"), "ok");
    s.Traffic();
    s.store.ToggleBreakpoint("ALGO", {}, 0x10, 4, 40);
    // The read finds 0x123456 instead of the break word, so no write follows. Writing the saved
    // 0xABCDEF would damage the program loaded since.
    EXPECT_EQ(s.Traffic(), Lines{"RDsp a=0010 b=083F -> 56 34 12"});
    EXPECT_EQ(s.target.Dump("dsp " + CoreWord(63, 0x10)), "123456");
}

TEST(WyxStore, ANewBreakpointIsArmedOnlyInCoresThatHoldTheSavedWord) {
    StoreOnTarget s;
    ASSERT_TRUE(s.target.ok);
    ASSERT_EQ(s.target.Ask("set-dsp " + CoreWord(63, 0x20) + " 111111"), "ok");
    // Slot 2 is core 61. It runs the same program but holds a different word at 0x20, so the two
    // cores disagree about what belongs there.
    ASSERT_EQ(s.target.Ask("set-dsp " + CoreWord(61, 0x20) + " 222222"), "ok");
    s.store.Slot(0).AttachProgram(&s.Algo(), &s.target.Access());
    s.store.Slot(2).AttachProgram(&s.Algo(), &s.target.Access());
    s.store.SetSession(&s.target.Access());
    s.Traffic();
    s.store.ToggleBreakpoint("ALGO", {}, 0x20, 1, 1);
    // The saved word comes from core 63, the first slot with the program. Core 63 is then compared
    // and armed, while core 61 is read, found to hold 222222 and left alone.
    EXPECT_EQ(s.Traffic(), (Lines{
                               "RDsp a=0020 b=083F -> 11 11 11",
                               "RDsp a=0020 b=083F -> 11 11 11",
                               "SetDspBrk a=0020 b=3F -> 11 11 11",
                               "RDsp a=0020 b=083D -> 22 22 22",
                           }));
    EXPECT_EQ(s.target.Dump("dsp " + CoreWord(61, 0x20)), "222222");
}

TEST(WyxStore, AttachingArmsTheProgramsBreakpointsAndOutsideASessionNothingMoves) {
    StoreOnTarget s;
    ASSERT_TRUE(s.target.ok);
    ASSERT_EQ(s.target.Ask("set-dsp " + CoreWord(50, 0x05) + " 0A0B0C"), "ok");
    ASSERT_EQ(s.target.Ask("set-dsp " + CoreWord(50, 0x07) + " 0D0E0F"), "ok");
    s.Traffic();
    // Recorded only: no session.
    s.Algo().AddBreakpoint({}, 1, 1, 0x07);
    // The breakpoint at 0x07 was added before this one at 0x05, yet the traffic below arms 0x05
    // first, because the program keeps its breakpoints in address order.
    s.Algo().AddBreakpoint({}, 2, 2, 0x05);
    s.store.Slot(13).AttachProgram(&s.Algo(), nullptr);
    EXPECT_TRUE(s.Traffic().empty());
    // Nothing has been read from a core yet, so there is no saved word.
    EXPECT_EQ(s.Algo().FindBreakpoint(0x05)->savedWord, 0u);

    // The slot already has this program, but attaching it again with access to the target is what
    // arms the breakpoints. Each one takes a single read, which also supplies the saved word.
    ASSERT_TRUE(s.store.Slot(13).AttachProgram(&s.Algo(), &s.target.Access()));
    EXPECT_EQ(s.Traffic(), (Lines{
                               "RDsp a=0005 b=0832 -> 0C 0B 0A",
                               "SetDspBrk a=0005 b=32 -> 0C 0B 0A",
                               "RDsp a=0007 b=0832 -> 0F 0E 0D",
                               "SetDspBrk a=0007 b=32 -> 0F 0E 0D",
                           }));
    EXPECT_EQ(s.Algo().FindBreakpoint(0x05)->savedWord, 0x0A0B0Cu);
    // Attached again over its own breaks: the saved words stay the program's.
    s.store.Slot(13).AttachProgram(&s.Algo(), &s.target.Access());
    // The core now returns the break word at 0x07. If that were saved, the original word would be
    // lost and switching the breakpoint off would write a break back.
    EXPECT_EQ(s.Algo().FindBreakpoint(0x07)->savedWord, 0x0D0E0Fu);
    EXPECT_EQ(s.Traffic().size(), 2u); // the two reads, no break planted twice
}

TEST(WyxStore, ReadRegistersOfAQorcCoreAssemblesTheAccumulators) {
    for (bool extended : {true, false}) {
        test::HaltedTarget t("QORC242");
        ASSERT_TRUE(t.ok);
        const int core = 62;
        const std::string c = HexToString(core); // kyvsim takes hex
        // Bank 1: entries 8-15.
        ASSERT_EQ(t.Ask("set-wyx-status " + c + " 0500"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " E0 012345"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " F8 000ABC"), "ok");
        // Bit 0x100 of this core memory word switches the accumulators to their extended width.
        // The same word is expected in statusB.
        ASSERT_EQ(t.Ask("set-dsp " + CoreWord(core, 0x1FFC) + (extended ? " 000100" : " 000000")), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " C9 123400"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " D9 FEDCBA"), "ok");
        // With bank 1, register 6 is entry 14, hence DE. Its high, middle and low words are read
        // at DE, 8DE and 10DE.
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " DE 800001"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " 8DE 234567"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " 10DE 89ABCD"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " DF 000000"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break " + c + " 8DF 000100"), "ok");

        WyxCoreSlot slot(static_cast<uint8_t>(core));
        ASSERT_TRUE(slot.ReadRegisters(t.Access()));
        const WyxRegisters& r = slot.registers;
        EXPECT_EQ(r.bank, 1u);
        // The program counter is the upper 16 bits of the 24-bit word: 0x012345 gives 0x0123. x[1]
        // is cut in the same way, from 0x123400 to 0x1234.
        EXPECT_EQ(r.pc, 0x0123u);
        EXPECT_EQ(r.statusA, 0x000ABCu);
        EXPECT_EQ(r.statusB, extended ? 0x100u : 0u);
        EXPECT_EQ(r.x[1], 0x1234u);
        // r[1] is a plain 24-bit register and gets no sign extension, so 0xFEDCBA stays positive.
        EXPECT_EQ(r.r[1], 0xFEDCBA);
        if (extended) {
            // 0x80000123456789 as 56 bits: negative.
            EXPECT_EQ(r.r[6], SignExtend(0x80000123456789, 56));
            // The middle word 000100 holds bits 31-8, so the value is 0x100 << 8. In the narrow
            // form only its top byte counts, which is zero, and the result is 0.
            EXPECT_EQ(r.r[7], 0x10000);
        } else {
            EXPECT_EQ(r.r[6], static_cast<int32_t>(0x80000123));
            EXPECT_EQ(r.r[7], 0);
        }
        // Reading the registers does not look up lines; that is left to FindSourceLine.
        EXPECT_EQ(r.listingLine, static_cast<int32_t>(UnknownValue));
    }
}

TEST(WyxStore, ReadRegistersOfOtherChipsHasNoStatusAndPlainAccumulators) {
    test::HaltedTarget t("QORB621");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-wyx-status 3F 0000"), "ok");
    // With bank 0, register 6 is entry 6, hence D6 instead of DE.
    ASSERT_EQ(t.Ask("set-wyx-break 3F D6 800001"), "ok");
    WyxCoreSlot slot(63);
    ASSERT_TRUE(slot.ReadRegisters(t.Access()));
    EXPECT_EQ(slot.registers.bank, 0u);
    EXPECT_EQ(slot.registers.statusA, 0u);
    EXPECT_EQ(slot.registers.statusB, 0u);
    // One 24-bit word makes the whole value here, with no sign extension although bit 23 is set.
    EXPECT_EQ(slot.registers.r[6], 0x800001);
    t.sim.Settle();
    // A read of core memory would show as a line starting with "RDsp a=". None may occur, as this
    // chip is not asked for the second status word.
    for (const std::string& line : t.sim.Transcript())
        EXPECT_NE(line.rfind("RDsp a=", 0), 0u) << line;
}

TEST(WyxStore, FindSourceLineMapsTheProgramCounterThroughTheDebugInformation) {
    DebugInfo info;
    ASSERT_TRUE(info.SelectFile("|p|src|algo.wyx"));
    ASSERT_NE(info.AddWyxProgram("ALGO", 0x400, nullptr, false), nullptr);
    info.AddLine(0x410, 12);
    info.EndFunction(0x42F);
    WyxBreakpointStore store;
    store.SetProgram("ALGO", "\\p\\src\\algo.wyx", 0x400, 0x30, -1, 0);
    store.SetProgram("OTHER", "\\p\\src\\other.wyx", 0x300, 0x30, -1, 0);
    WyxCoreSlot slot(63);
    slot.AttachProgram(store.FindProgram("ALGO"), nullptr);
    slot.registers.pc = 0x10;
    slot.FindSourceLine({nullptr, &info, nullptr});
    // The debug information counts lines from 1 and the slot from 0, so 12 becomes 11.
    EXPECT_EQ(slot.registers.sourceLine, 11);
    EXPECT_EQ(slot.registers.sourceFile, "\\p\\src\\algo.wyx");
    // The same word seen from a program that starts elsewhere is not its line.
    WyxCoreSlot other(62);
    other.AttachProgram(store.FindProgram("OTHER"), nullptr);
    other.registers.pc = 0x110;
    other.registers.sourceLine = 5; // of an earlier break
    other.FindSourceLine({nullptr, &info, nullptr});
    EXPECT_EQ(other.registers.sourceLine, static_cast<int32_t>(UnknownValue));
}

// ---- The project file -----------------------------------------------------------------------

// The frame's breakpoint service as far as the Wyx breakpoints go: the store behind it.
class StoreBreakpoints : public KeptBreakpoints {
public:
    explicit StoreBreakpoints(WyxBreakpointStore& store) : store_(store) {}
    // Clearing drops the programs along with their breakpoints. A project load therefore has to
    // clear before LoadDebugInfo registers the programs, and add breakpoints after it.
    void ClearWyx() override { store_.Clear(); }
    bool AddWyx(const qor::WyxBreakpoint& breakpoint) override {
        std::string message;
        // A failed add does not have to come with a message, so the result and the text are kept
        // apart.
        const bool added = AddProjectWyxBreakpoint(store_, breakpoint, message);
        if (!message.empty())
            messages.push_back(message);
        return added;
    }
    std::vector<qor::WyxBreakpoint> Wyx() const override { return ProjectWyxBreakpoints(store_); }
    Lines messages;

private:
    WyxBreakpointStore& store_;
};

// Loading the debug information registers the Wyx programs.
class RegisteringDebugger : public KeptDebuggerState {
public:
    RegisteringDebugger(WyxBreakpointStore& store, std::string source) : store_(store), source_(std::move(source)) {}
    void LoadDebugInfo() override { store_.SetProgram("ALGO", source_, 0x400, 0x30, -1, 0); }

private:
    WyxBreakpointStore& store_;
    std::string source_;
};

TEST(WyxStore, TheSectionRoundTripsThroughTheProjectFile) {
    test::DemoProjectRig demo;
    // The fields are the program, its files joined by "&", the address in decimal, the source line
    // and the listing line, each closed by a semicolon.
    demo.SetSection("WYXBREAKPOINTS", "",
                    {
                        "ALGO;src\\algo.wyx&inc\\macros.inc;16;7;42;",
                        "ALGO;src\\algo.wyx;32;8;",  // the listing line is missing
                        "GONE;src\\gone.wyx;1;2;3;", // no such program any more
                        "ALGO;;48;9;50;",            // no file: the program's
                    });
    WyxBreakpointStore store;
    StoreBreakpoints breakpoints(store);
    RegisteringDebugger debugger(store, demo.dir + "src/algo.wyx");
    ProjectServices services = demo.Services(breakpoints, debugger);
    ASSERT_TRUE(demo.Load(services));

    const WyxProgram& algo = *store.FindProgram("ALGO");
    ASSERT_EQ(algo.Breakpoints().size(), 2u);
    const WyxBreakpoint& first = algo.Breakpoints().front();
    EXPECT_EQ(first.address, 16);
    EXPECT_EQ(first.sourceLine, 7);
    EXPECT_EQ(first.listingLine, 42);
    ASSERT_EQ(first.files.Size(), 2u);
    // The file's relative names with backslashes come back as full paths with forward slashes, and
    // saving turns them round again.
    EXPECT_TRUE(first.files.Items()[0].ends_with("src/algo.wyx")) << first.files.Items()[0];
    EXPECT_TRUE(first.files.Items()[1].ends_with("inc/macros.inc")) << first.files.Items()[1];
    // Two of the four lines are rejected, but only one of them produces a message.
    EXPECT_EQ(breakpoints.messages.size(), 1u);

    ASSERT_TRUE(demo.Save(services));
    // The rejected lines are gone after saving. The line that had no file now names the program's
    // file, because that was filled in when the breakpoint was added.
    EXPECT_EQ(demo.Section("WYXBREAKPOINTS", ""),
              (Lines{"ALGO;src\\algo.wyx&inc\\macros.inc;16;7;42;", "ALGO;src\\algo.wyx;48;9;50;"}));

    // StringList's own text form agrees with the file's.
    std::string joined;
    first.files.ToText(joined, demo.dir);
    EXPECT_EQ(joined, "src\\algo.wyx&inc\\macros.inc");
    EXPECT_EQ(StringList::FromText(joined, demo.dir), first.files);
}

TEST(WyxStore, StringListRefusesOverlongNamesAndSkipsEmptyPieces) {
    StringList list;
    // The limit is inclusive: a name of exactly MaxElementLength is taken, one character more is
    // refused and leaves the list as it was.
    EXPECT_FALSE(list.Append(std::string(StringList::MaxElementLength + 1, 'a')));
    EXPECT_TRUE(list.Append(std::string(StringList::MaxElementLength, 'a')));
    EXPECT_EQ(list.Size(), 1u);
    // The new text replaces the long name already in the list. The pieces between "&&" and after
    // the last "&" are empty and add nothing.
    EXPECT_TRUE(list.SetFromText("a.wyx&&b.wyx&", "/p/"));
    EXPECT_EQ(list.Items(), (Lines{"/p/a.wyx", "/p/b.wyx"}));
    // Empty text is valid input: it succeeds and leaves an empty list.
    EXPECT_TRUE(list.SetFromText("", "/p/"));
    EXPECT_TRUE(list.Empty());
}

} // namespace
} // namespace qor::wyx

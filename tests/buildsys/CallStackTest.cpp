// The call stack of the halted Kyv core over a fake target (register file, IRAM and XDATA word
// arrays), a program image built in code and a map fixture: the frames the searches find on
// both stacks, the bounded walk, the rows of the list, switching to a selected frame and back,
// and the stack checks after a halt.
#include "buildsys/CallStack.h"
#include "buildsys/MapFileReader.h"
#include "buildsys/ProgramImage.h"
#include "common/UnknownValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

class FakeTarget : public CallStackTargetIf {
public:
    uint32_t CoreRegister(int index) override {
        auto found = registers.find(index);
        return found == registers.end() ? UnknownValue : found->second;
    }
    bool WriteCoreRegister(int index, uint32_t value) override {
        registers[index] = value;
        log.push_back("reg " + std::to_string(index) + "=" + std::to_string(value));
        return true;
    }
    uint32_t IramWord(uint32_t index) override {
        ++singleReads;
        return Iram(index);
    }
    void IramWords(uint32_t start, uint32_t count, uint32_t* words) override {
        blockReads.push_back(start);
        for (uint32_t i = 0; i < count; ++i)
            words[i] = Iram(start + i);
    }
    bool WriteIramWord(uint32_t index, uint16_t value) override {
        log.push_back("iram " + std::to_string(index) + "=" + std::to_string(value));
        iram.at(index) = value;
        return true;
    }
    uint32_t XdataWord(uint32_t address) override {
        auto found = xdata.find(address);
        return found == xdata.end() ? 0 : found->second;
    }
    bool WriteXdataWord(uint32_t address, uint16_t value) override {
        log.push_back("xdata " + std::to_string(address) + "=" + std::to_string(value));
        xdata[address] = value;
        return true;
    }

    std::map<int, uint32_t> registers;
    std::vector<uint16_t> iram = std::vector<uint16_t>(0x400, 0);
    std::map<uint32_t, uint16_t> xdata;
    Lines log;
    // Each a wait for the line on a real target.
    int singleReads = 0;
    std::vector<uint32_t> blockReads;

private:
    uint32_t Iram(uint32_t index) const { return index < iram.size() ? iram[index] : UnknownValue; }
};

struct FakeFunction {
    std::string name;
    uint32_t low = 0;
    uint32_t high = 0;
    std::string file;
    int32_t parameterWords = 0;
};

class FakeSymbols : public CallStackSymbolsIf {
public:
    std::string FunctionNameAt(uint32_t address) override {
        for (const FakeFunction& f : functions)
            if (address >= f.low && address <= f.high)
                return f.name;
        return {};
    }
    std::string FunctionDefinition(const std::string& name, uint32_t& entry, int32_t& parameterWords) override {
        for (const FakeFunction& f : functions)
            if (f.name == name) {
                entry = f.low;
                parameterWords = f.parameterWords;
                return f.file;
            }
        return {};
    }
    int32_t LineOfAddress(uint32_t address) override {
        auto found = lines.find(address);
        return found == lines.end() ? -1 : found->second;
    }

    std::vector<FakeFunction> functions;
    std::map<uint32_t, int32_t> lines;
};

class CallStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Read(QOR_FIXTURES_DIR "/callstack/app.mp"));
        program.SetSize(0x10000);
        for (uint32_t a = 0; a < 0x10000; ++a)
            program.WordAt(a) = 0;
        setup.iramLimit = 0x400;
        setup.xdataTop = 0x8000;
        setup.xdataSize = 0x400;
        target.registers = {{core_reg::Ip, 0x1005},
                            {core_reg::Sp, 0x40},
                            {core_reg::Bp, 0x7F00},
                            {core_reg::Xsph, 0},
                            {core_reg::Xspl, 0x7F00}};
    }
    // A call at r - 2 of the given form: its two words.
    void Call(uint32_t r, uint16_t first, uint16_t second) {
        program.WordAt(r - 2) = first;
        program.WordAt(r - 1) = second;
    }
    void XdataFrame(uint32_t fp, uint16_t head, uint16_t returnAddress) {
        target.xdata[fp] = head;
        target.xdata[fp + 1] = returnAddress;
    }
    CallStackFrameList Unwind() { return CallStackUnwinder(target, symbols, map, program, setup).Unwind(); }
    std::vector<CallStackRow> Rows(const CallStackFrameList& frames) { return CallStackRows(frames, "/work/proj/"); }

    FakeTarget target;
    FakeSymbols symbols;
    MapFileReader map;
    ProgramImage program;
    CallStackSetup setup;
};

TEST_F(CallStackTest, ACFunctionCalledFromAnotherGivesTwoXdataFrames) {
    symbols.functions = {{"inner", 0x1000, 0x100F, "/work/proj/src/inner.c"},
                         {"outer", 0x2000, 0x203F, "/work/proj/src/outer.c"}};
    symbols.lines = {{0x1005, 12}, {0x200E, 30}};
    Call(0x2010, 0xC24C, 0x1000); // outer calls inner
    XdataFrame(0x7F00, 0x7F20, 0x2010);
    Call(0x3004, 0xC24C, 0x2000); // code without scope calls outer
    XdataFrame(0x7F20, 0x7F40, 0x3004);

    const CallStackFrameList frames = Unwind();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].kind, CallFrameKind::XdataNamed);
    EXPECT_EQ(frames[1].instructionAddress, 0x200E);
    EXPECT_EQ(Rows(frames), (std::vector<CallStackRow>{{"X:7F00", "01005", "src\\inner.c(12)", "inner()"},
                                                       {"X:7F20", "0200E", "src\\outer.c(30)", "outer()"}}));
}

TEST_F(CallStackTest, AWrapperGivesItsIramFrameAndItsCallersFrame) {
    // _put$$ takes two stacked words; its C caller loads them through register 1 and calls it.
    symbols.functions = {{"_put$$", 0x1000, 0x100F, "/work/proj/src/put.s", 2}};
    symbols.lines = {{0x1005, 7}};
    target.iram[0x41] = 0x100; // a word at or below 0x200 is never a return
    target.iram[0x45] = 0x2105;
    Call(0x2105, 0xD0CF, 0x1000);
    program.WordAt(0x2100) = 0x810D;
    program.WordAt(0x2101) = 0xC091;
    program.WordAt(0x2102) = 0xC092;
    Call(0x3006, 0xC24C, 0x2100);
    XdataFrame(0x7F00, 0x7F10, 0x3006);

    const CallStackFrameList frames = Unwind();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].kind, CallFrameKind::IramNamed);
    EXPECT_EQ(frames[1].kind, CallFrameKind::WrapperCaller);
    EXPECT_EQ(Rows(frames), (std::vector<CallStackRow>{{"I:0040", "01005", "src\\put.s(7)", "_put$$()"},
                                                       {"X:7F00", "02103", "", "_put$$(WRAPPER)"}}));
}

TEST_F(CallStackTest, MapSymbolsAndTheScopeLessSearchesFindTheRest) {
    // scan_loop (an assembler symbol of the map) was called through IRAM by code without scope,
    // which a C function without debug information called through XDATA.
    target.registers[core_reg::Ip] = 0x4085;
    target.iram[0x50] = 0x5003;
    Call(0x5003, 0xD0CF, 0x4080);
    Call(0x6002, 0x0000, 0xE600 | ((0x5001 - 0x6002) & 0xFF)); // not a relative call: too far
    target.iram[0x60] = 0x6002;
    XdataFrame(0x7F00, 0x7F08, 0x7002);
    Call(0x7002, 0xC24C, 0x5001);

    const CallStackFrameList frames = Unwind();
    ASSERT_EQ(frames.size(), 2u) << Rows(frames).back().function;
    const auto rows = Rows(frames);
    EXPECT_EQ(rows[0], (CallStackRow{"I:0040", "04085", "start.o:start.s", "scan_loop"}));
    EXPECT_EQ(rows[1], (CallStackRow{"X:7F00", "05001", "", "No scope, recovered from XSTACK"}));
}

TEST_F(CallStackTest, AWalkReadsTheInternalRamInBlocksEachOnce) {
    // Three searches run from SP to the end of the internal RAM; the target is asked for each
    // block of it once.
    setup.iramLimit = 0x1000;
    target.iram.resize(setup.iramLimit);
    target.registers[core_reg::Ip] = 0x4085;
    target.iram[0x50] = 0x5003;
    Call(0x5003, 0xD0CF, 0x4080);
    XdataFrame(0x7F00, 0x7F08, 0x7002);
    Call(0x7002, 0xC24C, 0x5001);
    XdataFrame(0x7F08, 0x7F10, 0x8002);
    Call(0x8002, 0xC24C, 0x7000);

    const auto rows = Rows(Unwind());
    ASSERT_EQ(rows.size(), 3u) << rows.back().function;
    EXPECT_EQ(rows[1], (CallStackRow{"X:7F00", "05001", "", "No scope, recovered from XSTACK"}));
    EXPECT_EQ(rows[2], (CallStackRow{"X:7F08", "07000", "", "No scope, recovered from XSTACK"}));
    EXPECT_EQ(target.singleReads, 0);
    std::vector<uint32_t> blocks = target.blockReads;
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end()) << ::testing::PrintToString(blocks);
    EXPECT_EQ(blocks.size(), setup.iramLimit / CallStackUnwinder::IramBlockWords - 1) << "every block from SP's on";

    // A walk after the core ran reads the stack again.
    target.blockReads.clear();
    Unwind();
    EXPECT_FALSE(target.blockReads.empty());
}

TEST_F(CallStackTest, StacksOutOfBoundsAndAssemblerProjectsGiveOneErrorFrame) {
    struct Case {
        const char* what;
        uint32_t sp;
        uint32_t bp;
        bool assembler;
        const char* text;
    };
    const Case cases[] = {
        {"SP 31", 31, 0x7F00, false, "Stack out of bounds!"},
        {"SP above the IRAM", 0x401, 0x7F00, false, "Stack out of bounds!"},
        {"FP below the stack", 0x40, 0x7BFF, false, "Stack out of bounds!"},
        {"FP at the top", 0x40, 0x8000, false, "Stack out of bounds!"},
        {"assembler project", 0x40, 0x7F00, true, "Assembler Project not supported"},
    };
    for (const Case& c : cases) {
        target.registers[core_reg::Sp] = c.sp;
        target.registers[core_reg::Bp] = c.bp;
        setup.assemblerProject = c.assembler;
        const auto rows = Rows(Unwind());
        ASSERT_EQ(rows.size(), 1u) << c.what;
        EXPECT_EQ(rows[0], (CallStackRow{"", "01005", "", c.text})) << c.what;
    }
    target.registers.erase(core_reg::Ip);
    EXPECT_TRUE(Unwind().empty());
}

TEST_F(CallStackTest, TheWalkIsBounded) {
    // A named frame that links to itself is shown once, then the walk stops.
    symbols.functions = {{"recurse", 0x1000, 0x100F, "/work/proj/src/r.c"}};
    Call(0x1008, 0xC24C, 0x1000);
    XdataFrame(0x7F00, 0x7F00, 0x1008);
    auto rows = Rows(Unwind());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].function, "recurse");
    EXPECT_EQ(rows[1].function, "Call stack walk stopped: the frame pointer did not move on");

    // Ten thousand return-looking words on a Cxxx XDATA stack, frames of two words each.
    setup.cxxx = true;
    setup.xdataTop = 0x10000;
    setup.xdataSize = 0x8000;
    symbols.functions.clear();
    target.registers[core_reg::Ip] = 0x1001;
    target.registers[core_reg::Bp] = 0x8000;
    program.WordAt(0x1000) = 0xF8C6; // a one-word call: any target
    for (uint32_t fp = 0x8000; fp < 0x8000 + 10000; fp += 2)
        XdataFrame(fp, 0x0002, 0x1001);
    rows = Rows(Unwind());
    ASSERT_EQ(rows.size(), CallStackUnwinder::MaxFrames + 1);
    EXPECT_EQ(rows[1], (CallStackRow{"X:8002", "01000", "", "No scope, recovered from XSTACK"}));
    EXPECT_EQ(rows.back().function, "Call stack walk stopped after 256 frames");
}

TEST_F(CallStackTest, CxxxCallFormsCarryTheHighAddressBits) {
    setup.cxxx = true;
    program.SetSize(0x40000);
    CallStackUnwinder unwinder(target, symbols, map, program, setup);
    // Return address 0x31000: bits 16-18 come from the frame's head word.
    XdataFrame(0x7F00, 0x6000 | 0x10, 0x1000);
    Call(0x31000, 0xD7C9, 0x2345);
    auto found = unwinder.FindXdataReturn(0x12345, 0x7F00, false);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->callSite, 0x30FFEu);
    EXPECT_EQ(found->callerFramePointer, 0x7F10u);
    EXPECT_FALSE(unwinder.FindXdataReturn(0x2345, 0x7F00, false).has_value());

    // A long IRAM call to another function counts when it starts a map symbol.
    target.iram[0x42] = 0x3002;
    Call(0x3002, 0xD6C8, 0x4080);
    auto iram = unwinder.FindIramReturn(0x1234, 0x40, false);
    ASSERT_TRUE(iram.has_value());
    EXPECT_EQ(iram->callSite, 0x3000u);
    EXPECT_EQ(iram->nextIndex, 0x43u);
    EXPECT_FALSE(iram->direct);
    EXPECT_FALSE(unwinder.FindIramReturn(0x1234, 0x40, true).has_value());
    // A relative call reaches 127 words on; a register call any target.
    Call(0x3002, 0x0000, 0xE67F);
    EXPECT_TRUE(unwinder.FindIramReturn(0x3002 + 0x7F, 0x40, true).has_value());
    EXPECT_FALSE(unwinder.FindIramReturn(0x3002 + 0x80, 0x40, true).has_value());
    Call(0x3002, 0x0000, 0xC54B);
    EXPECT_TRUE(unwinder.FindIramReturn(0x9999, 0x40, true).has_value());
}

TEST_F(CallStackTest, ACxxxCallerIsNotFoundAgainInStaleCopiesOfItsReturn) {
    // _boot, which nothing called, called scan_loop (LCALL at 4010); internal RAM above the stack
    // holds the same return address twice more (stale words, or memory that repeats). The call
    // _boot stands on goes to scan_loop, so it is not the call that made a frame of _boot: the
    // walk ends after scan_loop instead of showing _boot once per copy.
    setup.cxxx = true;
    target.registers[core_reg::Ip] = 0x4085;
    Call(0x4012, 0xD6C8, 0x4080);
    for (uint32_t index : {0x50u, 0x90u, 0x190u})
        target.iram[index] = 0x4012;

    const auto rows = Rows(Unwind());
    ASSERT_EQ(rows.size(), 1u) << rows.back().function;
    EXPECT_EQ(rows[0], (CallStackRow{"I:0040", "04085", "start.o:start.s", "scan_loop"}));
}

TEST(CallStackRows, ModulePathsKeepTheirLastFolderAndFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\\b\\c\\dir\\file", "...\\dir\\file"},
        {"b\\c\\dir\\file", "...\\dir\\file"},
        {"c\\dir\\file", "c\\dir\\file"},
        {"dir\\file", "dir\\file"},
        {"file", "file"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(ShortenModulePath(path), shown) << path;
    CallStackFrameList frames = {{CallFrameKind::XdataNamed, "/work/proj/a/b/c/dir/file", "f", 0x7F00, 0x100, 12}};
    EXPECT_EQ(CallStackRows(frames, "/work/proj/")[0].module, "...\\dir\\file(12)");
}

TEST(CallStackSelection, AnotherFrameWritesBpAndIpAndTheTopFrameRestoresThem) {
    FakeTarget target;
    target.registers = {{core_reg::Bp, 0x7F00}, {core_reg::Ip, 0x1005}};
    CallStackFrameList frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back({CallFrameKind::XdataNamed, "m" + std::to_string(i) + ".c", "f" + std::to_string(i),
                          0x17F00 + 0x10 * i, 0x1000 + 0x100 * i, 10 + i});
    frames.push_back({CallFrameKind::XdataNoScope, "", "", 0x7F50, 0x1500, -1});
    CallStackSelection selection;
    selection.current = {"m0.c", "f0", 10};

    EXPECT_FALSE(selection.Select(4, frames, target)); // no line
    EXPECT_FALSE(selection.FrameSelected());
    ASSERT_TRUE(selection.Select(3, frames, target));
    EXPECT_TRUE(selection.FrameSelected());
    EXPECT_EQ(selection.current, (CallStackPosition{"m3.c", "f3", 13}));
    ASSERT_TRUE(selection.Select(2, frames, target));
    EXPECT_EQ(target.log, (Lines{"reg 18=32560", "reg 19=4864", "reg 18=32544", "reg 19=4608"}));

    target.log.clear();
    ASSERT_TRUE(selection.Select(0, frames, target));
    EXPECT_EQ(target.log, (Lines{"reg 18=32512", "reg 19=4101"}));
    EXPECT_EQ(selection.current, (CallStackPosition{"m0.c", "f0", 10}));
    EXPECT_FALSE(selection.FrameSelected());
    EXPECT_FALSE(selection.RestoreTopFrame(target)); // nothing saved any more
}

TEST(StackChecks, OutOfRangeOnceGuardWordsEveryHalt) {
    FakeTarget target;
    target.registers = {{core_reg::Xsph, 0}, {core_reg::Xspl, 0x7F00}};
    StackGuards guards{0x8000, 0x400, 0x7C00, 0x30, true};
    target.xdata[0x7C00] = StackGuardWord;
    target.iram.resize(0x8100, 0);
    target.iram[0x8030] = StackGuardWord;
    StackChecks checks;
    EXPECT_EQ(checks.AfterHalt(target, guards), Lines{});

    target.registers[core_reg::Xspl] = 0x7BFF;
    target.xdata[0x7C00] = 0x1234;
    target.iram[0x8030] = 0;
    EXPECT_EQ(checks.AfterHalt(target, guards),
              (Lines{"XDATA Stack Out Of Range!", "XDATA Stack Overflow", "IRAM Stack Overflow"}));
    EXPECT_EQ(target.log, (Lines{"xdata 31744=52685", "iram 32816=52685"}));
    EXPECT_EQ(checks.AfterHalt(target, guards), Lines{}); // still out, guards written back
    target.xdata[0x7C00] = 0;
    EXPECT_EQ(checks.AfterHalt(target, guards), Lines{"XDATA Stack Overflow"});
    // Back in range (the top itself counts), then out again: a new excursion warns again.
    target.registers[core_reg::Xspl] = 0x8000;
    EXPECT_EQ(checks.AfterHalt(target, guards), Lines{});
    target.registers[core_reg::Xsph] = 1;
    EXPECT_EQ(checks.AfterHalt(target, guards), Lines{"XDATA Stack Out Of Range!"});
}

// A program without an XDATA stack (no C code) leaves its pointer wherever the reset put it:
// never a warning; the guard words are still watched.
TEST(StackChecks, WithoutAnXdataStackOnlyTheGuardsAreChecked) {
    FakeTarget target;
    target.registers = {{core_reg::Xsph, 0}, {core_reg::Xspl, 0}};
    StackGuards guards{0x8000, 0x400, 0x7C00, 0, false, false};
    target.xdata[0x7C00] = 0x1234;
    StackChecks checks;
    EXPECT_EQ(checks.AfterHalt(target, guards), Lines{"XDATA Stack Overflow"});
    EXPECT_EQ(checks.AfterHalt(target, guards), Lines{});
}

} // namespace
} // namespace qor

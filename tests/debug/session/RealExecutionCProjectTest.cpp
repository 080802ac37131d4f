// The source-level debugger against a C project that qorbuild builds (the stand-in C compiler,
// the optimiser, kyvasm and kyvbind) and the simulated core runs, with nothing scripted: steps
// over and into by source line, the local of main that each call's result changes, the call
// stack of a real call chain with its bounds check, step out to the caller and run to a cursor
// in a called function.
#include "buildsys/ProgramImage.h"
#include "common/ChipClasses.h"
#include "debug/info/CStep.h"
#include "debug/session/CBuildProgramLines.h"
#include "debug/session/CallStackRunHooks.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/target/CallStackModel.h"
#include "debug/target/CallStackSources.h"
#include "debug/target/CoreRegisters.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debug/support/ListingDoubles.h"
#include "tests/debug/support/ProjectSessionOnKyvSim.h"
#include "tests/debug/support/SourceRunDoubles.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qor {
namespace {

// The lines (0-based) of the fixture's sources that the tests stop on.
namespace main_c {
constexpr int32_t TotalIsOne = 7;         // total = 1;
constexpr int32_t TotalIsTwice = 8;       // total = twice(21);
constexpr int32_t TotalIsQuad = 9;        // total = quad(total);
constexpr int32_t TotalIsTwiceAgain = 10; // total = twice(total);
} // namespace main_c
namespace calc_c {
constexpr int32_t TwiceAdds = 6;   // r = add(v, v);
constexpr int32_t TwiceEnds = 8;   // }
constexpr int32_t QuadFirst = 13;  // q = twice(v);
constexpr int32_t QuadSecond = 14; // q = twice(q);
constexpr int32_t QuadEnds = 16;   // }
} // namespace calc_c

// The project is built once for every test of this file; each session runs on that build.
const std::string& BuiltProject() {
    static const std::string folder = [] {
        const std::string built = test::CopyFixtureProject("capp");
        test::ProgramRequest request;
        request.argv = {QORBUILD_PROGRAM, "capp.dcp"};
        request.workingFolder = built;
        request.timeout = std::chrono::seconds(600); // sanitized tools on a loaded machine
        const test::ProgramResult result = test::RunProgram(request);
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        return built;
    }();
    return folder;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A project session of the built program on a simulated QORB630 (a chip with the stack
// instructions that compiled C uses), with the build pane's source-level run control over it: the
// program's lines from the loaded debug file, the listing queries and the call stack unwound
// from the program image.
struct CRig : test::ProjectSessionOnKyvSim {
    static constexpr uint32_t StackWords = 0x400; // the project's XDATA stack size

    test::FakeDebugBar debugBar;
    test::ScriptedChooser chooser;
    test::RecordingDocuments documents;
    test::RecordingStepViews stepViews;
    std::unique_ptr<CStep> listing;
    std::unique_ptr<CBuildProgramLines> programLines;
    std::unique_ptr<CBuildCallStackSymbols> symbols;
    CallStackModel callStack;
    CallStackSetup stackSetup;
    ProgramImage image;
    std::unique_ptr<CallStackRunHooks> stack;
    std::unique_ptr<KyvSourceRunControl> source;

    CRig() : ProjectSessionOnKyvSim("QORB630", test::Profile("QORB630"), BuiltProject(), "build/capp.hex") {
        if (!ok)
            return;
        listing = std::make_unique<CStep>(lines, CStepServices{*build, debugBar, chooser, documents});
        CBuildDebuggerServices services;
        services.listing = listing.get();
        services.breakpoints = &access->Breakpoints();
        services.target = access.get();
        build->SetDebuggerServices(services);
        build->SetListingTableReader(listing.get());
        std::string error;
        ok = build->LoadDebugFile(settings.files) && image.LoadHexFile(folder + "build/capp.hex", error);
        EXPECT_TRUE(ok) << error;
        if (!ok)
            return;
        // The stack hangs below the end the link gave it.
        const uint32_t top = build->Map().XdataStackStart();
        settings.xdataStackByTopAndSize = true;
        settings.xdataStackTop = top;
        settings.xdataStackSize = StackWords;
        Apply();
        stackSetup.iramLimit = settings.profile.GetInternalRamSize().usable;
        stackSetup.xdataTop = top;
        stackSetup.xdataSize = StackWords;

        KyvRunSetup runSetup;
        runSetup.chip = FindChipClass("QORB630");
        runSetup.projectMode = true;
        run->SetSetup(runSetup);
        run->SetRunWait(5000);
        programLines = std::make_unique<CBuildProgramLines>(*build, *listing);
        symbols = std::make_unique<CBuildCallStackSymbols>(*build);
        stack = std::make_unique<CallStackRunHooks>(
            callStack, *access, prompt,
            [this] { callStack.Rebuild(*access, *symbols, build->Map(), image, stackSetup); },
            [this] { return Guards(); });
        source = std::make_unique<KyvSourceRunControl>(*run, *access, prompt, *programLines, stepViews, *stack);
        run->SetProjectRun(source.get());

        ok = Start();
        EXPECT_TRUE(ok) << ::testing::PrintToString(Messages());
        if (ok)
            source->SetCurrentPosition(start->Position().currentFile, start->Position().currentLine);
    }
    StackGuards Guards() const {
        StackGuards guards;
        guards.xdataTop = settings.xdataStackTop;
        guards.xdataSize = settings.xdataStackSize;
        guards.xdataGuardAddress = start->Position().xdataGuardAddress;
        return guards;
    }
    uint32_t Register(int index) {
        access->ResetRegisterCache(false);
        return access->GetCoreRegister(index);
    }
    // The local in the frame of the function the core stands in (the compiler's BP-1), as a
    // watch on it reads it.
    uint32_t Local() {
        const uint32_t frame = Register(CoreRegister::XSPH) << 16 | Register(CoreRegister::BP);
        return access->ReadMemoryWord(frame - 1);
    }
    // The stop position: the source file's name and the 0-based line.
    std::string Position() const {
        const std::string& file = source->CurrentFile();
        const size_t slash = file.find_last_of("/\\");
        return (slash == std::string::npos ? file : file.substr(slash + 1)) + ":" +
               std::to_string(source->CurrentLine());
    }
    // The frames of the halted core: function names, or the error text.
    std::vector<std::string> Frames() {
        stack->FrameCount();
        std::vector<std::string> names;
        for (const CallStackFrame& frame : callStack.Frames())
            names.push_back(frame.function);
        return names;
    }
    // The first code address of a 0-based source line.
    uint32_t LineAddress(const std::string& name, int32_t line) {
        const std::optional<uint32_t> address = programLines->FirstAddressOfLine(folder + "src/" + name, line, false);
        EXPECT_TRUE(address) << name << ":" << line;
        return address.value_or(0);
    }
};

std::string At(const char* file, int32_t line) {
    return std::string(file) + ":" + std::to_string(line);
}

TEST(RealExecutionCProject, StepsOverAndIntoByLineWhileMainsLocalTakesEachResult) {
    CRig rig;
    ASSERT_TRUE(rig.ok);
    EXPECT_TRUE(EndsWith(rig.source->CurrentFile(), "main.c")) << rig.source->CurrentFile();
    // Over the lines of main: each call runs whole, and the local holds what it returned.
    while (rig.source->CurrentLine() < main_c::TotalIsOne)
        ASSERT_TRUE(rig.source->KyvStepLine(true)) << rig.Position();
    EXPECT_EQ(rig.Position(), At("main.c", main_c::TotalIsOne));
    ASSERT_TRUE(rig.source->KyvStepLine(true));
    EXPECT_EQ(rig.Position(), At("main.c", main_c::TotalIsTwice));
    EXPECT_EQ(rig.Local(), 1u);
    ASSERT_TRUE(rig.source->KyvStepLine(true));
    EXPECT_EQ(rig.Position(), At("main.c", main_c::TotalIsQuad));
    EXPECT_EQ(rig.Local(), 42u);
    // Into quad, through its first line, into twice and over the assembler adder.
    ASSERT_TRUE(rig.source->KyvStepLine(false));
    EXPECT_EQ(rig.Position(), At("calc.c", calc_c::QuadFirst));
    ASSERT_TRUE(rig.source->KyvStepLine(false));
    EXPECT_EQ(rig.Position(), At("calc.c", calc_c::TwiceAdds));
    ASSERT_TRUE(rig.source->KyvStepLine(true));
    EXPECT_EQ(rig.Position(), At("calc.c", calc_c::TwiceEnds));
    EXPECT_EQ(rig.Local(), 84u);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
}

TEST(RealExecutionCProject, TheCallStackFollowsTheCallChainAndItsBoundsCheckTellsOnlyWhatIsTrue) {
    CRig rig;
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(rig.Frames(), (std::vector<std::string>{"main"}));
    // In twice, called by quad, called by main.
    ASSERT_TRUE(rig.source->OnKyvRunToCursor(rig.folder + "src/calc.c", calc_c::QuadSecond, false));
    ASSERT_TRUE(rig.source->KyvStepLine(false));
    ASSERT_EQ(rig.Position(), At("calc.c", calc_c::TwiceAdds));
    ASSERT_EQ(rig.Frames(), (std::vector<std::string>{"twice", "quad", "main"}));
    const CallStackFrameList& frames = rig.callStack.Frames();
    for (const CallStackFrame& frame : frames) {
        EXPECT_EQ(frame.kind, CallFrameKind::XdataNamed) << frame.function;
        EXPECT_TRUE(EndsWith(frame.module, "calc.c") || EndsWith(frame.module, "main.c")) << frame.module;
        EXPECT_GT(frame.line, 0) << frame.function;
    }
    // Each caller's frame lies above its callee's, and stands on the line of its call.
    EXPECT_LT(frames[0].stackValue, frames[1].stackValue);
    EXPECT_LT(frames[1].stackValue, frames[2].stackValue);
    EXPECT_EQ(frames[1].line - 1, calc_c::QuadSecond);
    EXPECT_EQ(frames[2].line - 1, main_c::TotalIsQuad);
    const std::vector<CallStackRow> rows = rig.callStack.Rows(rig.folder);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].function, "twice()");
    EXPECT_EQ(rows[0].stack.rfind("X:", 0), 0u) << rows[0].stack;

    // Into the adder, which has no lines: the map names its frame.
    ASSERT_TRUE(
        rig.source->KyvRunToAddress(rig.build->Map().FindSymbolByName(MapMemoryClass::Code, "_add")->address, true));
    EXPECT_EQ(rig.Frames(), (std::vector<std::string>{"_add", "twice", "quad", "main"}));

    // A frame pointer the program never had, above the stack's top: only then the check tells.
    const uint32_t bp = rig.Register(CoreRegister::BP);
    ASSERT_TRUE(rig.access->WriteCoreRegister(CoreRegister::BP, (rig.settings.xdataStackTop + 1) & 0xFFFF));
    EXPECT_EQ(rig.Frames(), (std::vector<std::string>{"Stack out of bounds!"}));
    ASSERT_TRUE(rig.access->WriteCoreRegister(CoreRegister::BP, bp));
    EXPECT_EQ(rig.Frames().size(), 4u);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
}

TEST(RealExecutionCProject, StepOutRunsBackIntoTheCallerAndGoesOnFromThere) {
    CRig rig;
    ASSERT_TRUE(rig.ok);
    ASSERT_TRUE(rig.source->OnKyvRunToCursor(rig.folder + "src/calc.c", calc_c::TwiceAdds, false));
    ASSERT_EQ(rig.Frames(), (std::vector<std::string>{"twice", "main"}));
    // Out of twice called from main alone: there is no caller's caller to go back through.
    rig.source->OnKyvStepOut();
    EXPECT_EQ(rig.Position(), At("calc.c", calc_c::TwiceAdds));

    // Twice called by quad: step out runs back into quad and finishes the line of the call, whose
    // result is stored before the next line stops.
    ASSERT_TRUE(rig.source->OnKyvRunToCursor(rig.folder + "src/calc.c", calc_c::QuadFirst, false));
    ASSERT_TRUE(rig.source->KyvStepLine(false));
    ASSERT_EQ(rig.Frames(), (std::vector<std::string>{"twice", "quad", "main"}));
    rig.source->OnKyvStepOut();
    EXPECT_EQ(rig.Position(), At("calc.c", calc_c::QuadSecond));
    EXPECT_EQ(rig.Register(CoreRegister::IP), rig.LineAddress("calc.c", calc_c::QuadSecond));
    EXPECT_EQ(rig.Local(), 84u);
    EXPECT_EQ(rig.Frames(), (std::vector<std::string>{"quad", "main"}));
    // With quad called by main alone, the steps go on by line.
    ASSERT_TRUE(rig.source->KyvStepLine(true));
    EXPECT_EQ(rig.Position(), At("calc.c", calc_c::QuadEnds));
    EXPECT_EQ(rig.Local(), 168u);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
}

TEST(RealExecutionCProject, RunToCursorCrossesCallsIntoTheFunctionWhereTheCursorIs) {
    CRig rig;
    ASSERT_TRUE(rig.ok);
    // From main into quad, two calls deep: the core runs main's first calls on the way.
    const uint32_t target = rig.LineAddress("calc.c", calc_c::QuadEnds);
    ASSERT_TRUE(rig.source->OnKyvRunToCursor(rig.folder + "src/calc.c", calc_c::QuadEnds, false));
    EXPECT_EQ(rig.Register(CoreRegister::IP), target);
    EXPECT_EQ(rig.Position(), At("calc.c", calc_c::QuadEnds));
    EXPECT_EQ(rig.Local(), 168u);
    EXPECT_EQ(rig.Frames(), (std::vector<std::string>{"quad", "main"}));
    // Back out to main's next line, in the caller's file.
    ASSERT_TRUE(rig.source->OnKyvRunToCursor(rig.folder + "src/main.c", main_c::TotalIsTwiceAgain, false));
    EXPECT_EQ(rig.Position(), At("main.c", main_c::TotalIsTwiceAgain));
    EXPECT_EQ(rig.Local(), 168u);
    EXPECT_EQ(rig.Frames(), (std::vector<std::string>{"main"}));
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
}

} // namespace
} // namespace qor

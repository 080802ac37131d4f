// Wyx pass 1 on its own: built from a link, a line array, a symbol table and a reporter, with
// the debug-record settings of an including assembly, so no assembler is built.
#include "asm/wyx/passes/WyxPass1.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxInstructionIndex.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "support/WyxNoIncluder.h"
#include "support/WyxSymbolTableLink.h"
#include "test_wyx_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

struct WyxPass1Bench {
    explicit WyxPass1Bench(std::vector<std::string> source) {
        instructions.LoadInstructionTable(0x1000);
        link.table = &symbols;
        symbols.Clear();
        lines.lines = std::move(source);
        lines.sourceFile = "/work/src/prog.wyx";
        link.state.passIndex = 0;
    }
    void Run() {
        pass1.Reset();
        for (int32_t i = 0; i < static_cast<int32_t>(lines.lines.size()); ++i)
            pass1.Line(i);
        pass1.End();
    }

    WyxSymbolTableLink link;
    WyxNoIncluder includer;
    WyxInstructionIndex instructions;
    WyxSymbolTable symbols{link, link, includer, instructions};
    WyxLineArray lines;
    HeadlessBuildEnvironment environment;
    std::string outputFolder = "/work/src/";
    int32_t macroDebugLevel = 0;
    bool trial = false;
    WyxDiagnostics diagnostics{WyxReportHost{lines, environment, link.state, outputFolder, macroDebugLevel, trial}};
    bool debugRecords = true;
    int32_t debugNumber = 7;
    int32_t debugBase = 0x10;
    std::string programName = "PROG";
    uint32_t signature = 0;
    int32_t statementEnd = 0;
    WyxPass1 pass1{WyxPass1Host{link, lines, symbols, diagnostics, debugRecords, debugNumber, debugBase, programName,
                                signature, statementEnd}};
};

TEST(WyxPass1, LabelsTakeTheLocationAndTheDebugRecordsCarryTheImageBase) {
    WyxPass1Bench bench({Marked("\tDS\t3", "F\"/work/src/prog.wyx\"S(1)"), Marked("HERE\tDD\t1,2", "S(2)")});
    bench.Run();

    WyxValue here;
    ASSERT_TRUE(bench.symbols.Lookup(WyxSourceLocation{}, "HERE", here));
    EXPECT_EQ(here.value.IntValue(), 3);
    EXPECT_EQ(bench.link.state.locationCounter, 5);
    EXPECT_EQ(bench.statementEnd, 5);
    EXPECT_EQ(bench.diagnostics.ErrorCount(), 0);
    const std::vector<std::string> records(bench.pass1.DebugRecords().begin(), bench.pass1.DebugRecords().end());
    // The line record and the label's size count from the image's word address in the Kyv code.
    EXPECT_EQ(records, (std::vector<std::string>{"7 .dbfile /work/src/prog.wyx", "7 .dbfunc e PROG: 16 fv",
                                                 "7 .dbline 2 13", "7 .dbsym e HERE HERE A[2:2]kD"}));
}

TEST(WyxPass1, AnUnresolvedCountIsReportedAtItsOwnLine) {
    WyxPass1Bench bench({Marked("\tNOP", "F\"/work/src/prog.wyx\"S(1)"), Marked("\tDS\tNOPE", "S(2)")});
    bench.lines.index = 0; // a stale current line must not decide where the report goes
    bench.Run();
    EXPECT_EQ(bench.diagnostics.ErrorCount(), 1);
    EXPECT_EQ(GetMarkerItem(bench.lines.lines[1], 'E').rfind("!E prog.wyx(2): ", 0), 0u);
}

} // namespace
} // namespace qor

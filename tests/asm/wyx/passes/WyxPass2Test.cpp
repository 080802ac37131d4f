// Wyx pass 2 on its own: its words go to a recording emitter instead of the image output, so
// neither the assembler nor the image is built, and what the pass hands on is seen word by word.
#include "asm/wyx/passes/WyxPass2.h"

#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxInstructionIndex.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/front/WyxWordEmitter.h"
#include "support/WyxNoIncluder.h"
#include "support/WyxSymbolTableLink.h"
#include "test_wyx_link.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qor {
namespace {

struct EmittedWord {
    int32_t lineIndex;
    int32_t address;
    uint32_t value;
    bool highForm;

    bool operator==(const EmittedWord&) const = default;
};

void PrintTo(const EmittedWord& w, std::ostream* os) {
    *os << "line " << w.lineIndex << " @" << w.address << " = 0x" << std::hex << w.value << std::dec
        << (w.highForm ? " high" : "");
}

class RecordingEmitter : public WyxWordEmitter {
public:
    void EmitWord(const WyxSourceLocation& where, int32_t wordAddress, uint32_t value, const std::string&, int32_t,
                  bool highForm) override {
        words.push_back({where.lineIndex, wordAddress, value, highForm});
        written.insert(wordAddress);
    }
    bool IsWritten(int32_t wordAddress) const override { return written.count(wordAddress) != 0; }

    std::vector<EmittedWord> words;
    std::set<int32_t> written;
};

struct WyxPass2Bench {
    explicit WyxPass2Bench(std::vector<std::string> source) {
        instructions.LoadInstructionTable(0x1000);
        link.table = &symbols;
        symbols.Clear();
        lines.lines = std::move(source);
        lines.sourceFile = "/work/src/prog.wyx";
        link.state.passIndex = 1;
    }
    void Run() {
        pass2.Begin(0);
        for (int32_t i = 0; i < static_cast<int32_t>(lines.lines.size()); ++i)
            pass2.Line(i);
    }

    WyxSymbolTableLink link;
    WyxNoIncluder includer;
    WyxInstructionIndex instructions;
    WyxSymbolTable symbols{link, link, includer, instructions};
    WyxLineArray lines;
    HeadlessBuildEnvironment environment;
    ProgramSymbolDirectory directory;
    RecordingEmitter emitter;
    std::string outputFolder = "/work/src/";
    std::string programName = "PROG";
    uint32_t signature = 0;
    int32_t macroDebugLevel = 0;
    bool trial = false;
    int32_t statementEnd = 0;
    WyxDiagnostics diagnostics{WyxReportHost{lines, environment, link.state, outputFolder, macroDebugLevel, trial}};
    WyxPass2 pass2{WyxPass2Host{link, lines, symbols, diagnostics, emitter, instructions, directory, programName,
                                signature, macroDebugLevel, trial, statementEnd}};
};

TEST(WyxPass2, EachWordGoesToTheEmitterWithItsAddressAndStatement) {
    WyxPass2Bench bench({Marked("\tDD\t1,2", "F\"/work/src/prog.wyx\"S(1)"), Marked("\tORG\t0x20", "S(2)"),
                         Marked("\tDW\t0x1234", "S(3)"), Marked("\tDS\t3,0x10,2", "S(4)")});
    bench.Run();

    EXPECT_EQ(bench.diagnostics.ErrorCount(), 0);
    // A DW word is 16 bits in the high part of the word and takes the high form of the object
    // line; a fill steps by its increment.
    EXPECT_EQ(bench.emitter.words, (std::vector<EmittedWord>{{0, 0, 1, false},
                                                             {0, 1, 2, false},
                                                             {2, 0x20, 0x123400, true},
                                                             {3, 0x21, 0x10, false},
                                                             {3, 0x22, 0x12, false},
                                                             {3, 0x23, 0x14, false}}));
    EXPECT_EQ(bench.link.state.locationCounter, 0x24);
    EXPECT_EQ(bench.statementEnd, 0x24);
}

TEST(WyxPass2, AFillOverWordsTheEmitterHoldsIsReportedAsOverlap) {
    WyxPass2Bench bench(
        {Marked("\tDD\t7,8", "F\"/work/src/prog.wyx\"S(1)"), Marked("\tORG\t1", "S(2)"), Marked("\tDS\t2,0", "S(3)")});
    bench.Run();

    EXPECT_EQ(bench.diagnostics.WarningCount(), 1);
    EXPECT_NE(GetMarkerItem(bench.lines.lines[2], 'E').find("prog.wyx(3): Data overlap"), std::string::npos)
        << Printable(bench.lines.lines[2]);
    // The fill is still given: the later word stands, as the image keeps it.
    ASSERT_EQ(bench.emitter.words.size(), 4u);
    EXPECT_EQ(bench.emitter.words[2], (EmittedWord{2, 1, 0, false}));
}

TEST(WyxPass2, AFillPastTheProgramRamStopsAtTheFirstWordOutside) {
    WyxPass2Bench bench({Marked("\tORG\t2046", "F\"/work/src/prog.wyx\"S(1)"), Marked("\tDS\t5,1,1", "S(2)")});
    bench.Run();

    // 2046 and 2047 are in the RAM; 2048 is handed on once for the emitter to refuse, then the
    // fill stops.
    ASSERT_EQ(bench.emitter.words.size(), 3u);
    EXPECT_EQ(bench.emitter.words.back().address, 2048);
}

} // namespace
} // namespace qor

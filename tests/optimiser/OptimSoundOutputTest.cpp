// Shapes of compiler output and hand-written C-support code that the optimiser once turned into
// wrong code or into text the assembler refuses, each run through every level and both scopes of
// register following: the output assembles and behaves like the input on the test bench.
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

struct Setting {
    int level;
    int scope; // -1: the level's
};

// Every level, the custom level with every pass on, and the other scope where it differs.
const std::vector<Setting> Settings = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}, {2, 1}, {4, 0}};

std::string Named(const std::string& name, const Setting& setting) {
    return name + " level " + std::to_string(setting.level) +
           (setting.scope < 0 ? "" : " scope " + std::to_string(setting.scope));
}

void ExpectSoundEverywhere(const std::string& name, const Lines& input) {
    for (const Setting& setting : Settings) {
        PassRunSettings settings;
        settings.level = setting.level;
        settings.scope = setting.scope;
        const PassRun run = RunSteps(input, settings);
        for (const std::string& line : run.diagnostics)
            EXPECT_TRUE(line.starts_with("Optimizing ")) << Named(name, setting) << ": " << line;
        ExpectSound(Named(name, setting), input, run.output);
    }
}

bool Holds(const Lines& lines, const std::string& text) {
    return std::ranges::find(lines, text) != lines.end();
}

// A value that one path loads and the other keeps, joined at an "X" label: the constant of one
// path is no constant behind the join. Hand-written joins and the compiler's own.
TEST(OptimSoundOutput, AJoinKeepsTheValuesOfBothPaths) {
    for (const char* join : {"XL2", "XX7", "L2"})
        ExpectSoundEverywhere(std::string("join ") + join,
                              CompilerText({"LXS R1,BP+2", "LI R4,1", "TSTI R1,1", std::string("JZ ") + join, "LI R4,2",
                                            join, "LI R5,1", "ADD R5,R4", "LW R0,R5", "XRET"},
                                           {}));
}

// k + __rdt0(): the expansion leaves 0 or 1 in R0 on two paths that join at its own label; the
// lines it protects stay and the sum takes whichever value the timer gave.
TEST(OptimSoundOutput, AnIntrinsicsValueInArithmeticKeepsBothPaths) {
    for (const char* intrinsic : {"__rdt0", "__rdt1", "__rdtr0"}) {
        const Lines input =
            CompilerText({"XCALL " + std::string(intrinsic), "LXS R4,BP+2", "ADD R4,R0", "LW R0,R4", "XRET"},
                         {"\tEXTRN\t" + std::string(intrinsic)});
        ExpectSoundEverywhere(intrinsic, input);
        if (!std::string(intrinsic).starts_with("__rdtr")) {
            for (const int level : {3, 4}) {
                PassRunSettings settings;
                settings.level = level;
                EXPECT_TRUE(Holds(RunSteps(input, settings).body, "LI R0,1")) << intrinsic << " " << level;
            }
        }
    }
}

// Byte registers stay where only a word register is refused: a char counted down in a byte
// register does not become DJNZ, a char tested against 0 does not become JRZ or JRNZ, and a byte
// decremented by an ADI of -1 does not become SBI (which has no byte form).
TEST(OptimSoundOutput, ByteRegistersStayInTheFormsThatTakeThem) {
    const Lines loopBody = {"LI R1,_a0", "LX R5,DP0+R1", "ADI R5,3", "STX R5,DP0+R1"};
    for (const char* test : {"", "CPI R4L,0"}) {
        Lines body = {"LI R4L,3", "L1"};
        body.insert(body.end(), loopBody.begin(), loopBody.end());
        body.push_back("ADI R4L,-1");
        if (*test)
            body.push_back(test);
        body.insert(body.end(), {"JNZ L1", "LI R0,0", "XRET"});
        ExpectSoundEverywhere(std::string("byte counter ") + test, CompilerText(body, {"\tEXTRN\t_a0"}));
    }
    for (const char* jump : {"JZ", "JNZ"})
        for (const char* byte : {"R4L", "R5H"})
            ExpectSoundEverywhere(
                std::string(jump) + " on " + byte,
                CompilerText({"LXS R4,BP+2", "LXS R5,BP+3", "LI R0,1", std::string("CPI ") + byte + ",0",
                              std::string(jump) + " L2", "LI R0,2", "L2", "XRET"}));
}

// A switch through a table of case labels that nothing but the table names: every word of the
// table keeps its label, whatever the table's line looks like.
TEST(OptimSoundOutput, CaseLabelsThatOnlyATableNamesStay) {
    const Lines head = {"\tPUBLIC\t_sw",
                        "\t.area\ttext",
                        "\t.dbfile\tsw.c",
                        "\t.dbfunc e sw _sw fI",
                        "_sw",
                        "; int x -> BP+2",
                        "\t.dbline\t3",
                        "\tLXS\tR4,BP+2",
                        "\tANI\tR4,1",
                        "\tLI\tR2,L20",
                        "\tADD\tR2,R4",
                        "\tLX\tR2,DP1+R2",
                        "\tRJMP\tR2",
                        "L21",
                        "\tLI\tR0,5",
                        "\tSJMP\tL23",
                        "L22",
                        "\tLI\tR0,7",
                        "L23",
                        "\tXRET",
                        "\t.dbend"};
    const std::vector<std::pair<const char*, Lines>> tables = {
        {"one word a line", {"L20\tDW\tL21", "\tDW\tL22"}},
        {"several words a line", {"L20\tDW\tL21,L22"}},
        {"an offset word", {"L20\tDW\tL21+0", "\tDW\tL22"}},
        {"its label above it", {"L20", "\tDW\tL21", "\tDW\tL22"}},
    };
    for (const auto& [name, table] : tables) {
        Lines input = head;
        input.insert(input.end(), table.begin(), table.end());
        ExpectSoundEverywhere(name, input);
    }
}

} // namespace
} // namespace qor::test

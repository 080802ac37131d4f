// The steps a run takes from inside its statements (segment and area switches, deferred
// symbol values, the jump fixer's look at each line) reach the installed steps, so a test's
// steps see every call the assembler's own would.
#include "support/KyvAssembly.h"
#include "support/ScriptedAsm16.h"

#include "asm/kyv/front/KyvPassPosition.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Passes every call on to the assembler's own steps and notes the ones statements make.
class WatchingSteps : public KyvRunSteps {
public:
    using KyvRunSteps::KyvRunSteps;
    std::vector<std::string> calls;
    int linesOffered = 0;

    void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) override {
        calls.push_back(Pass() + "switch " + Name(from) + ">" + Name(to));
        KyvRunSteps::SwitchSegment(from, to);
    }
    bool EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& value,
                            uint32_t& flags) override {
        calls.push_back(Pass() + "evaluate " + text);
        return KyvRunSteps::EvaluateExpression(at, text, value, flags);
    }
    bool FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement) override {
        ++linesOffered;
        return KyvRunSteps::FixJumpLine(line, statement);
    }
    // Every line is offered, also where the assembler's own fixer has nothing to fix.
    bool FixesJumps() override { return true; }

private:
    std::string Pass() { return Assembler().Parts().data.position.passIndex == 0 ? "1 " : "2 "; }
    static std::string Name(const SegmentTarget& target) {
        return target.segment >= 0 ? std::to_string(target.segment) : target.area;
    }
};

TEST(KyvRunSteps, StatementsCallTheInstalledSteps) {
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        std::vector<std::string> calls;
    } cases[] = {
        // Pass 1 sizes the SEGMENT statements, pass 2 writes them and ends the segment at END;
        // the deferred value of A is asked for when pass 2 places it.
        {"segments.asm",
         {"\tSEGMENT XDATA", "\tDS 1", "\tSEGMENT CODE", "A\tEQU\tB+1", "B\tEQU\t2", "\tDW\tA"},
         {"1 switch 0>2", "1 switch 2>0", "2 switch 0>2", "2 switch 2>0", "2 evaluate B+1", "2 switch 0>"}},
        // A relocatable source: the frame's own switches into text, the areas the segments
        // became, and the area END leaves, in both passes.
        {"areas.s",
         {"\tSEGMENT XDATA", "buf\tDS 4", "\tSEGMENT CODE", "\tDW buf"},
         {"1 switch >cst", "1 switch cst>text", "1 switch text>bss", "1 switch bss>text", "1 switch text>",
          "2 switch >fixd", "2 switch fixd>text", "2 switch text>bss", "2 switch bss>text", "2 switch text>"}},
    };
    // A chip with the extended stack copies the lines no feature acts on without the full path.
    for (const char* chip : {"QOR_GENERIC", "QORA420"})
        for (const Case& c : cases) {
            AsmBench bench(chip);
            std::unique_ptr<CAsm16> a = bench.MakePlain(c.name);
            WatchingSteps& steps = Install<WatchingSteps>(*a);
            AsmSourcefile source;
            for (const char* line : c.lines)
                source.AddLine(line);
            source.AddLine("\tEND");
            a->Build(source);
            const KyvAssembly results = ResultsOf(*a);
            EXPECT_EQ(results.errors, 0) << c.name << " " << chip << "\n" << results.AllDiagnostics();
            EXPECT_EQ(steps.calls, c.calls) << c.name << " " << chip;
            EXPECT_EQ(steps.linesOffered, static_cast<int>(c.lines.size()) + 1) << c.name << " " << chip;
        }
}

} // namespace
} // namespace qor::test

// The merge of a constant load into the immediate form of its one use, as a pass on functions
// built by hand: the lines, their register facts, and a context that says which registers code
// after the use still reads.
#include "optimiser/CompareImmediate.h"

#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// The text a line's fields give: "MNEMONIC op1,op2".
std::string TextOf(const Line& line) {
    // An emptied line has no opcode and so gives no text, which is how the test later tells it
    // from a line that is still there.
    if (line.opcode == OpNone)
        return {};
    std::string text(OpcodeMnemonic(line.opcode));
    if (!line.operand1.empty())
        text += " " + line.operand1;
    if (!line.operand2.empty())
        text += "," + line.operand2;
    return text;
}

// Stands in for the services a pass gets from its surroundings. Register need comes from the case,
// rebuilding and emptying work on the line itself, and a few questions get one fixed answer. The
// remaining overrides fail the test when called, so a merge that starts to use another service is
// noticed at once.
class FakeContext final : public PassContext {
public:
    FakeContext(const OptimOptions& options, RegisterMask needed) : PassContext(options, false), needed_(needed) {}
    // The line number is ignored: a register in the mask counts as needed at every line. With
    // RegisterBit(4), R4 is still wanted after the CMP, so its load has to stay.
    bool IsRegisterNeeded(int, int reg, bool) override { return (needed_ & RegisterBit(reg)) != 0; }
    void RebuildLine(Line& line) override { line.text = TextOf(line); }
    void EmptyLine(Line& line) override {
        // The line is blanked but keeps its place in the function, so the indexes of the lines
        // behind it stay valid while the pass walks on.
        line = Line{};
        line.text.clear();
    }
    // The merge only rewrites and empties lines, and reports nothing.
    void InsertInstruction(int&, int, const std::string&, const std::string&, bool) override {
        // ADD_FAILURE records the failure without leaving the function, so the overrides below
        // that return a value still have to hand one back.
        ADD_FAILURE() << "a line inserted";
    }
    Line MakeInstruction(int, int, const std::string&, const std::string&, bool) override {
        ADD_FAILURE() << "a line made";
        return {};
    }
    void InsertLines(std::vector<PendingLine>&) override { ADD_FAILURE() << "lines inserted"; }
    void InsertLabel(int&, const std::string& name) override { ADD_FAILURE() << "a label inserted: " << name; }
    void ParseLine(Line&) override { ADD_FAILURE() << "a line parsed"; }
    void RemoveUnusedLabels() override { ADD_FAILURE() << "labels removed"; }
    std::string NewLabel(const std::string& prefix) override {
        ADD_FAILURE() << "a label made";
        return prefix;
    }
    void StartWaitingFrameBaseLoads() override { ADD_FAILURE() << "frame base loads waiting"; }
    void NoteWaitingFrameBaseLoad(int) override { ADD_FAILURE() << "a frame base load waiting"; }
    void EndWaitingFrameBaseLoads() override { ADD_FAILURE() << "frame base loads waiting"; }
    void LabelsMoved() override { ADD_FAILURE() << "labels moved"; }
    void ReportError(int, const std::string& text) override { ADD_FAILURE() << "an error reported: " << text; }
    // The strictest answer: the flags count as read behind every line. The merges the cases expect
    // have to happen even so.
    bool IsCarryUsed(int) override { return true; }
    int RegionOfLine(int) override { return 0; }
    // The cases jump to L1 but hold no label lines, so no name is ever found.
    int LabelIndex(const std::string&) override { return -1; }
    bool GetJumpTargets(int, std::vector<std::string>*, bool) override { return false; }
    void AddReference(const std::string& name) override { ADD_FAILURE() << "a reference to " << name; }
    void ReportWarning(int, const std::string& text) override { ADD_FAILURE() << "a warning reported: " << text; }
    void MarkPooled(std::string_view labelText) override { ADD_FAILURE() << "a label pooled: " << labelText; }
    void MarkLocked(std::string_view labelText) override { ADD_FAILURE() << "a label locked: " << labelText; }
    std::string NewTempName() override {
        ADD_FAILURE() << "a name made";
        return "XX1";
    }
    bool Compact() override {
        ADD_FAILURE() << "lines compacted";
        return false;
    }
    void RefreshLabelLines() override { ADD_FAILURE() << "labels refreshed"; }
    int DollarTargetLine(int) const override {
        ADD_FAILURE() << "a relative jump followed";
        return -1;
    }
    void StartRegionValues(int) override { ADD_FAILURE() << "register values asked for"; }
    int FollowLine(int, int*, int) override {
        ADD_FAILURE() << "a line followed";
        return -1;
    }
    int FindFreeRegister(int, int, const std::array<int, 8>&) override {
        ADD_FAILURE() << "a free register asked for";
        return -1;
    }
    bool GetRegion(int, int&, int&, int&) override {
        ADD_FAILURE() << "a region asked for";
        return false;
    }
    void CollectPoppedRegisters(int, std::array<int, 8>& regs) override {
        ADD_FAILURE() << "popped registers asked for";
        // The array belongs to the caller, so it gets known contents even though the test has
        // already failed.
        regs.fill(0);
    }

private:
    RegisterMask needed_;
};

// Instruction lines "MNEMONIC op1,op2" (no labels), as the loader would parse them.
void Fill(Function& function, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        Line line;
        const size_t blank = text.find(' ');
        line.opcode = LookupOpcode(text.substr(0, blank));
        // Without a blank, as in XRET, find gives npos, and npos + 1 wraps round to 0: the
        // mnemonic itself would become the operand. The comma below needs the same guard, or the
        // L1 of "JZ L1" would be both operands.
        const std::string operands = blank == std::string::npos ? std::string() : text.substr(blank + 1);
        const size_t comma = operands.find(',');
        line.operand1 = operands.substr(0, comma);
        line.operand2 = comma == std::string::npos ? std::string() : operands.substr(comma + 1);
        // The text is kept exactly as the case spells it, so a line the pass leaves alone compares
        // equal. A rewritten line gets its text from TextOf, which writes the same form.
        line.text = text;
        function.lines.push_back(line);
    }
}

// One function before and after the pass. Because an empty after stands for no change, a case
// cannot ask for a function whose lines are all gone.
struct CompareImmediateCase {
    const char* what;
    std::vector<std::string> before;
    // Empty: unchanged.
    std::vector<std::string> after;
    // Registers code after the use reads.
    RegisterMask needed = 0;
};

TEST(CompareImmediate, TheConstantGoesIntoItsOneUse) {
    // The merging cases show the load emptied and its use rewritten: LI R4,5 and CMP R0,R4 leave
    // CPI R0,5. With two loads of R4 the nearer one, 6, goes into the compare, and LI R4,5 stays
    // although nothing reads it any more. The refused cases each break one condition, such as a
    // second reader of R4 or a jump that depends on the operand order.
    const std::vector<CompareImmediateCase> cases = {
        {"compare", {"LI R4,5", "CMP R0,R4", "XRET"}, {"CPI R0,5", "XRET"}},
        {"addition", {"LI R4,5", "ADD R0,R4", "XRET"}, {"ADI R0,5", "XRET"}},
        {"and", {"LI R5,255", "AND R0,R5", "XRET"}, {"ANI R0,255", "XRET"}},
        {"or", {"LI R6,_s", "OR R0,R6", "XRET"}, {"ORI R0,_s", "XRET"}},
        {"the last of two loads", {"LI R4,5", "LI R4,6", "CMP R0,R4", "XRET"}, {"LI R4,5", "CPI R0,6", "XRET"}},
        // Equality does not care which side the constant is on; the order of a JC would.
        {"constant on the left of an equality test",
         {"LI R4,5", "CMP R4,R0", "JZ L1", "LI R0,1", "XRET"},
         {"CPI R0,5", "JZ L1", "LI R0,1", "XRET"}},
        {"constant on the left of an order test", {"LI R4,5", "CMP R4,R0", "JC L1", "LI R0,1", "XRET"}, {}},
        {"a subtraction has no immediate form here", {"LI R4,5", "SUB R0,R4", "XRET"}, {}},
        {"two uses", {"LI R4,5", "CMP R0,R4", "ADD R5,R4", "XRET"}, {}},
        {"R1-R3 hold register variables", {"LI R2,5", "CMP R0,R2", "XRET"}, {}},
        {"the register is read after the use", {"LI R4,5", "CMP R0,R4", "XRET"}, {}, RegisterBit(4)},
        {"a call takes it as a parameter", {"LI R4,5", "CMP R0,R4", "$XCALL _h$R4$R0R1R2R3R5R6R7", "XRET"}, {}},
    };
    const OptimOptions options;
    for (const CompareImmediateCase& c : cases) {
        // Function, values, facts and context are made anew for each case, so nothing learned
        // about a register carries over to the next. The facts get the function by pointer while
        // it is still empty, and Fill then adds the lines to that same object.
        Function function;
        Function* current = &function;
        RegisterValueTable values;
        RegisterFacts facts(current, values);
        FakeContext context(options, c.needed);
        Fill(function, c.before);
        const bool changed = MergeCompareImmediate(function, facts, context);
        // Emptied lines are still in the function, as the merge does not compact it, so they are
        // left out before comparing.
        std::vector<std::string> after;
        for (const Line& line : function.lines)
            if (!line.text.empty())
                after.push_back(line.text);
        EXPECT_EQ(after, c.after.empty() ? c.before : c.after) << c.what;
        EXPECT_EQ(changed, !c.after.empty()) << c.what;
        // The return value and the modified mark must agree, and a refused merge must leave both
        // false.
        EXPECT_EQ(function.modified, !c.after.empty()) << c.what;
    }
}

} // namespace
} // namespace qor

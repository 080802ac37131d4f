// A pass that is a free function run on a function built by hand: the lines from short texts,
// and a context whose liveness answers the test sets, so that a table of small cases shows a
// pass's rules one by one. Lines are written without their leading blank: "LI R0,5" is an
// instruction, a text without a blank ("L1") a label line.
#pragma once
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterUse.h"
#include "optimiser/RegisterValueTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

// The text a line's fields give: its label, or "MNEMONIC op1,op2" with a jump's target shown once.
inline std::string HandBuiltText(const Line& line) {
    if (line.label)
        return line.label->name;
    if (line.opcode == OpNone)
        return {};
    std::string text(OpcodeMnemonic(line.opcode));
    if (!line.operand1.empty())
        text += " " + line.operand1;
    if (!line.operand2.empty())
        text += "," + line.operand2;
    if (!line.operand3.empty() && line.operand3 != line.operand1 && line.operand3 != line.operand2)
        text += "," + line.operand3;
    return text;
}

// The text and its fields from the line's label, opcode and operands; what the register facts
// kept of the line is forgotten, as the optimiser's own rebuild does.
inline void SetHandBuiltText(Line& line) {
    line.ForgetFacts();
    line.text = HandBuiltText(line);
    if (line.label || line.text.empty()) {
        line.CutText();
        return;
    }
    // An instruction's text is cut as the compiler writes it, behind a blank.
    const std::string written = " " + line.text;
    line.SetFields(SplitLineViews(written), written.data() + 1);
}

// The line's text in compiler form (" LI R0,5", or "L1" for a label line) parsed as the loader
// parses it: a jump's target in operand 3, a label line carrying its function's atom; the text
// then without its leading blank.
inline void ParseHandBuiltLine(Function& function, Line& line) {
    const LineFields fields = SplitLine(line.text);
    if (!fields.label.empty()) {
        line.label = &function.FindOrAddLabel(fields.label);
        ++line.label->referenceCount;
        line.opcode = OpNone;
    } else {
        line.label = nullptr;
        line.opcode = LookupOpcode(fields.mnemonic);
        line.operand1 = fields.operand1;
        line.operand2 = fields.operand2;
        line.operand3 = fields.operand3;
        if (IsJumpOpcode(line.opcode) && line.operand3.empty())
            line.operand3 = !line.operand2.empty() ? line.operand2 : line.operand1;
    }
    SetHandBuiltText(line);
}

// The lines of the texts appended to the function.
inline void AppendLines(Function& function, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        Line line;
        const bool label = text.find(' ') == std::string::npos && LookupOpcode(text) == OpNone;
        line.text = label ? text : " " + text;
        ParseHandBuiltLine(function, line);
        if (line.label)
            line.label->definingLine = static_cast<int>(function.lines.size());
        function.lines.push_back(line);
    }
}

// The texts of the lines that are not empty.
inline std::vector<std::string> HandBuiltTexts(const Function& function) {
    std::vector<std::string> texts;
    for (const Line& line : function.lines)
        if (!line.text.empty())
            texts.push_back(line.text);
    return texts;
}

// The context of a hand-built function. Liveness is what the test says: the registers in
// `needed` are read after every line, the flags are read when `carryUsed` is set, and every "$"
// jump lands on `dollarLanding`. Labels are found on the lines as they stand; lines are inserted
// at once; reports are collected.
class HandBuiltContext final : public PassContext {
public:
    HandBuiltContext(Function& function, const OptimOptions& options, bool cxxx = false)
        : PassContext(options, cxxx), function_(function) {}

    RegisterMask needed = 0;
    bool carryUsed = false;
    // The line every "$" jump lands on; -1: it cannot be told.
    int dollarLanding = -1;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> references;
    std::vector<std::string> locked;
    std::vector<std::string> pooled;
    // The lines a load of the frame base was last said to wait in front of.
    std::vector<int> waitingFrameBaseLoads;

    bool IsRegisterNeeded(int, int reg, bool) override { return (needed & RegisterBit(reg)) != 0; }
    bool IsCarryUsed(int) override { return carryUsed; }
    int RegionOfLine(int) override { return 0; }
    int LabelIndex(const std::string& name) override {
        for (size_t i = 0; i < function_.lines.size(); ++i)
            if (function_.lines[i].label && function_.lines[i].label->name == name)
                return static_cast<int>(i);
        return -1;
    }
    bool GetJumpTargets(int, std::vector<std::string>*, bool) override { return false; }
    int DollarTargetLine(int) const override { return dollarLanding; }
    void ParseLine(Line& line) override { ParseHandBuiltLine(function_, line); }
    void RebuildLine(Line& line) override { SetHandBuiltText(line); }
    void EmptyLine(Line& line) override { line = Line{}; }
    void InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                           bool isProtected) override {
        function_.lines.insert(function_.lines.begin() + index,
                               MakeInstruction(index, opcode, operand1, operand2, isProtected));
        ++index;
    }
    Line MakeInstruction(int, int opcode, const std::string& operand1, const std::string& operand2,
                         bool isProtected) override {
        Line line;
        line.opcode = opcode;
        line.operand1 = operand1;
        line.operand2 = operand2;
        line.isProtected = isProtected;
        RebuildLine(line);
        return line;
    }
    void InsertLines(std::vector<PendingLine>& pending) override {
        for (auto at = pending.rbegin(); at != pending.rend(); ++at)
            function_.lines.insert(function_.lines.begin() + at->before, at->line);
    }
    void InsertLabel(int& index, const std::string& name) override {
        Line line;
        line.label = &function_.FindOrAddLabel(name);
        ++line.label->referenceCount;
        SetHandBuiltText(line);
        function_.lines.insert(function_.lines.begin() + index, line);
        ++index;
    }
    bool Compact() override {
        return std::erase_if(function_.lines, [](const Line& line) { return line.text.empty(); }) != 0;
    }
    // Labels no operand names go, public ones ("_f") stay.
    void RemoveUnusedLabels() override {
        for (Line& line : function_.lines)
            if (line.label && !line.label->name.starts_with('_') && !Named(line.label->name))
                line = Line{};
    }
    std::string NewLabel(const std::string& prefix) override {
        return (prefix.empty() ? std::string("LL") : prefix) + std::to_string(++names_);
    }
    // The liveness is the test's: the waiting loads are only recorded.
    void StartWaitingFrameBaseLoads() override { waitingFrameBaseLoads.clear(); }
    void NoteWaitingFrameBaseLoad(int index) override { waitingFrameBaseLoads.push_back(index); }
    void EndWaitingFrameBaseLoads() override {}
    // Labels are found on the lines as they stand.
    void LabelsMoved() override {}
    void ReportError(int, const std::string& text) override { errors.push_back(text); }
    void ReportWarning(int, const std::string& text) override { warnings.push_back(text); }
    void AddReference(const std::string& name) override { references.push_back(name); }
    void MarkLocked(std::string_view label) override { locked.emplace_back(label); }
    void MarkPooled(std::string_view label) override { pooled.emplace_back(label); }
    std::string NewTempName() override { return "XX" + std::to_string(++names_); }
    // Each label's defining line from the lines as they stand.
    void RefreshLabelLines() override {
        for (size_t i = 0; i < function_.lines.size(); ++i)
            if (Line& line = function_.lines[i]; line.label)
                line.label->definingLine = static_cast<int>(i);
    }
    // The rig follows no register values: no line is rewritten.
    void StartRegionValues(int) override {}
    int FollowLine(int, int*, int) override { return -1; }
    // No register is taken to be free.
    int FindFreeRegister(int, int, const std::array<int, 8>&) override { return -1; }
    // No POP is taken to follow.
    void CollectPoppedRegisters(int, std::array<int, 8>& regs) override { regs.fill(0); }
    // A region starts at each label that does not begin with "X" and runs to the next one (or the
    // last line); numbered in the order asked from line 0 on.
    bool GetRegion(int index, int& region, int& first, int& last) override {
        if (index == 0)
            regionsAsked_ = 0;
        const std::vector<Line>& lines = function_.lines;
        if (index < 0 || static_cast<size_t>(index) >= lines.size() || !StartsRegion(lines[static_cast<size_t>(index)]))
            return false;
        region = regionsAsked_++;
        first = index + 1;
        last = static_cast<int>(lines.size()) - 1;
        for (size_t at = static_cast<size_t>(first); at < lines.size(); ++at)
            if (StartsRegion(lines[at])) {
                last = static_cast<int>(at);
                break;
            }
        return true;
    }

private:
    bool Named(const std::string& name) const {
        return std::ranges::any_of(function_.lines, [&](const Line& line) {
            return line.operand1 == name || line.operand2 == name || line.operand3 == name;
        });
    }

    Function& function_;
    int names_ = 0;
    int regionsAsked_ = 0;
};

// A hand-built function with the facts and the context a pass takes.
struct HandBuiltFunction {
    explicit HandBuiltFunction(const std::vector<std::string>& texts, bool cxxx = false)
        : context(function, options, cxxx) {
        AppendLines(function, texts);
    }
    HandBuiltFunction(const HandBuiltFunction&) = delete;
    HandBuiltFunction& operator=(const HandBuiltFunction&) = delete;

    OptimOptions options;
    Function function;
    Function* current = &function;
    RegisterValueTable values;
    RegisterFacts facts{current, values};
    HandBuiltContext context;
};

} // namespace qor::test

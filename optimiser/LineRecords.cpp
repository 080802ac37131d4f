// Line records of the current function: parsing a text into label, opcode and operands, and
// composing the text again after a step changed them.
#include "optimiser/COptim.h"

#include "common/Numbers.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

namespace qor {

namespace {

void ReleaseLabel(Line& line) {
    if (line.label) {
        --line.label->referenceCount;
        line.label = nullptr;
    }
}

bool KeepsAttribute(int opcode) {
    return opcode == OpLX || opcode == OpSTX || opcode == OpPseudoLX || opcode == OpPseudoSTX || opcode == OpLXS ||
           opcode == OpSTXS;
}

// "SBI R,n" subtracts what "ADI R,-n" adds. A sum of numbers is negated as a whole; a single
// symbol gets a sign; anything else keeps its subtraction.
bool NegateOperand(std::string& operand) {
    int32_t value = 0;
    if (EvalNumber(operand, value)) {
        operand = IntToString(static_cast<int32_t>(0u - static_cast<uint32_t>(value)));
        return true;
    }
    if (operand.empty() || operand.find_first_of("+-") != std::string::npos)
        return false;
    operand = "-" + operand;
    return true;
}

// "R4+1", the second register of a pair, as "R5".
void NextRegisterOfPair(std::string& operand) {
    if (operand.size() == 4 && operand[0] == 'R' && operand[1] >= '0' && operand[1] <= '6' && operand.ends_with("+1"))
        operand = std::string("R") + static_cast<char>(operand[1] + 1);
}

} // namespace

void COptim::ParseLine(Line& line) {
    line.parsed = SplitLine(line.text);
    const LineFields& fields = line.parsed;
    if (!fields.label.empty()) {
        LabelAtom& atom = current->FindOrAddLabel(fields.label);
        if (line.label != &atom) {
            ForgetLabelLines();
            ReleaseLabel(line);
            ++atom.referenceCount;
            line.label = &atom;
        }
        line.opcode = OpNone;
        line.unknownInstruction = false;
        RebuildLine(line);
        return;
    }
    ReleaseLabel(line);
    line.opcode = LookupOpcode(fields.mnemonic);
    line.unknownInstruction = line.opcode == OpNone && !fields.mnemonic.empty();
    if (line.unknownInstruction)
        ReportAtPosition(false, line.sourcePosition, "Unknown Opcode in Optimizer: " + fields.mnemonic);
    line.operand1 = fields.operand1;
    line.operand2 = fields.operand2;
    line.operand3 = fields.operand3;
    if (line.opcode == OpSBI || line.opcode == OpPseudoLWBPSBI) {
        std::string negated = line.operand2;
        if (NegateOperand(negated)) {
            line.operand2 = negated;
            line.opcode = line.opcode == OpSBI ? OpADI : OpPseudoLWBPADI;
        }
    }
    if (IsJumpOpcode(line.opcode)) {
        if (line.operand3.empty())
            line.operand3 = !line.operand2.empty() ? line.operand2 : line.operand1;
    } else if (line.opcode == OpXPUSH) {
        NextRegisterOfPair(line.operand1);
    }
    RebuildLine(line);
}

void COptim::ParseLineAt(int index) {
    ParseLine(current->lines[index]);
}

void COptim::RebuildLine(Line& line) {
    if (jumpLandings_) {
        // A line not yet in the function is being inserted, which moves every line after it.
        const std::vector<Line>& lines = current->lines;
        const bool inFunction = !lines.empty() && &line >= lines.data() && &line < lines.data() + lines.size();
        ForgetLoadAnalysis(inFunction ? static_cast<int>(&line - lines.data()) : -1);
    }
    if (line.label) {
        line.text = line.label->name;
        line.opcode = OpNone;
        line.unknownInstruction = false;
        line.operand1.clear();
        line.operand2.clear();
        line.operand3.clear();
        line.attribute = 0;
    } else if (line.opcode == OpNone) {
        // An instruction the table does not know stays as the compiler wrote it.
        if (!line.unknownInstruction) {
            line.operand1.clear();
            line.operand2.clear();
            line.operand3.clear();
            line.attribute = 0;
            line.text.clear();
        }
    } else {
        if (!KeepsAttribute(line.opcode))
            line.attribute = 0;
        const bool jump = IsJumpOpcode(line.opcode);
        if (jump) {
            if (line.opcode == OpJRZ || line.opcode == OpJRNZ || line.opcode == OpDJNZ)
                line.operand3 = line.operand2;
            else if (line.opcode != OpJBZ && line.opcode != OpJBNZ)
                line.operand3 = line.operand1;
        }
        // A jump's target already shown as operand 1 or 2 is not written a second time.
        const bool repeatsTarget = jump && (line.operand3 == line.operand1 || line.operand3 == line.operand2);
        const std::string& third = repeatsTarget ? std::string() : line.operand3;
        line.text = " " + std::string(OpcodeMnemonic(line.opcode));
        if (!line.operand1.empty())
            line.text += " " + line.operand1;
        if (!line.operand2.empty())
            line.text += "," + line.operand2;
        if (!third.empty())
            line.text += "," + third;
    }
    line.parsed = SplitLine(line.text);
}

void COptim::EmptyLine(Line& line) {
    if (line.label)
        ForgetLabelLines();
    ReleaseLabel(line);
    line.opcode = OpNone;
    line.unknownInstruction = false;
    RebuildLine(line);
}

namespace {

int PositionBefore(const Function& function, int index) {
    if (index < static_cast<int>(function.lines.size()))
        return function.lines[index].sourcePosition;
    return function.lines.empty() ? 0 : function.lines.back().sourcePosition;
}

} // namespace

Line COptim::MakeInstruction(int index, int opcode, const std::string& operand1, const std::string& operand2,
                             bool isProtected) {
    Line line;
    line.sourcePosition = PositionBefore(*current, index);
    line.isProtected = isProtected;
    line.opcode = opcode;
    line.operand1 = operand1;
    line.operand2 = operand2;
    RebuildLine(line);
    return line;
}

void COptim::InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                               bool isProtected) {
    current->lines.insert(current->lines.begin() + index,
                          MakeInstruction(index, opcode, operand1, operand2, isProtected));
    NoteInsertedLine(index);
    current->modified = true;
    ++index;
}

void COptim::InsertLines(std::vector<PendingLine>& pending) {
    if (pending.empty())
        return;
    std::vector<Line>& lines = current->lines;
    std::vector<Line> merged;
    merged.reserve(lines.size() + pending.size());
    size_t next = 0;
    for (size_t i = 0; i <= lines.size(); ++i) {
        for (; next < pending.size() && static_cast<size_t>(pending[next].before) == i; ++next)
            merged.push_back(std::move(pending[next].line));
        if (i < lines.size())
            merged.push_back(std::move(lines[i]));
    }
    lines = std::move(merged);
    pending.clear();
    current->modified = true;
}

void COptim::InsertLabel(int& index, const std::string& name) {
    Line line;
    line.sourcePosition = PositionBefore(*current, index);
    // A name no line has used yet still gets its atom: the label must not vanish.
    ForgetLabelLines();
    LabelAtom& atom = current->FindOrAddLabel(name);
    atom.definingLine = index;
    ++atom.referenceCount;
    line.label = &atom;
    RebuildLine(line);
    current->lines.insert(current->lines.begin() + index, std::move(line));
    current->modified = true;
    ++index;
}

int COptim::FunctionSize(const Function& function) {
    int size = 0;
    for (const Line& line : function.lines) {
        const LineFields fields = SplitLine(line.text);
        // The callee word behind an emulated XCALL is code too.
        size += fields.mnemonic == "DW"
                    ? 1
                    : InstructionSize(LookupOpcode(fields.mnemonic), fields.operand1, fields.operand2);
    }
    return size;
}

} // namespace qor

// Parsing and composing line records of the current function, and inserting lines, with the
// indexes of the function kept up to date.
#include "optimiser/LineEdits.h"

#include "common/Numbers.h"
#include "optimiser/JumpLandingCache.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegionMap.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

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

// A split of the composed text finds these fields, unless an operand holds a comma of its own or
// the first is missing before another (the text alone then tells where a field ends).
bool SplitFinds(const LineFieldViews& fields) {
    // A few characters each: looked at by hand rather than by a search call.
    const auto plain = [](std::string_view operand) { return std::ranges::find(operand, ',') == operand.end(); };
    return fields.operand1.empty()
               ? fields.operand2.empty() && fields.operand3.empty()
               : plain(fields.operand1) && (fields.operand2.empty() ? fields.operand3.empty() : plain(fields.operand2));
}

// The fields of a text ComposeInstruction wrote from them, as views into that text: blank, mnemonic,
// then each operand there is behind its separator.
LineFieldViews ComposedFields(std::string_view text, const LineFieldViews& fields) {
    size_t at = 2 + fields.mnemonic.size();
    const auto place = [&](std::string_view field) {
        if (field.empty())
            return std::string_view();
        const std::string_view placed = text.substr(at, field.size());
        at += field.size() + 1;
        return placed;
    };
    LineFieldViews placed;
    placed.mnemonic = text.substr(1, fields.mnemonic.size());
    placed.operand1 = place(fields.operand1);
    placed.operand2 = place(fields.operand2);
    placed.operand3 = place(fields.operand3);
    return placed;
}

#ifndef NDEBUG
// The fields kept are those a split of the text finds.
void CheckFieldsSplit(const Line& line) {
    const LineFieldViews split = SplitLineViews(line.text);
    if (line.ParsedLabel() != split.label || line.ParsedMnemonic() != split.mnemonic ||
        line.Field(LineField::Operand1) != split.operand1 || line.Field(LineField::Operand2) != split.operand2 ||
        line.Field(LineField::Operand3) != split.operand3)
        std::abort();
}
#endif

int PositionBefore(const Function& function, int index) {
    if (index < static_cast<int>(function.lines.size()))
        return function.lines[index].sourcePosition;
    return function.lines.empty() ? 0 : function.lines.back().sourcePosition;
}

} // namespace

bool LineEdits::ParseLine(Line& line) {
    return ParseLine(line, SplitLineViews(line.text), line.text.data());
}

bool LineEdits::ParseLine(Line& line, const LineFieldViews& fields, const char* cutFrom) {
    return ParseLine(line, fields, cutFrom, fields.label.empty() ? LookupOpcode(fields.mnemonic) : OpNone);
}

bool LineEdits::ParseLine(Line& line, const LineFieldViews& fields, const char* cutFrom, int opcode) {
#ifndef NDEBUG
    // The caller's look-up stands for the one made here otherwise.
    if (fields.label.empty() && opcode != LookupOpcode(fields.mnemonic))
        std::abort();
#endif
    line.SetFields(fields, cutFrom);
    if (!fields.label.empty()) {
        TakeLabel(line, std::string(fields.label));
        line.opcode = OpNone;
        line.unknownInstruction = false;
        Rebuild(line, true);
        return false;
    }
    ReleaseLabel(line);
    ReadOperands(line, opcode);
    Rebuild(line, true);
    return line.unknownInstruction;
}

void LineEdits::TakeLabel(Line& line, const std::string& name) {
    LabelAtom& atom = function_->FindOrAddLabel(name);
    if (line.label == &atom)
        return;
    landings_.ForgetLabelLines();
    ReleaseLabel(line);
    ++atom.referenceCount;
    line.label = &atom;
}

void LineEdits::ReadOperands(Line& line, int opcode) {
    line.opcode = opcode;
    line.unknownInstruction = line.opcode == OpNone && !line.ParsedMnemonic().empty();
    line.operand1 = line.Field(LineField::Operand1);
    line.operand2 = line.Field(LineField::Operand2);
    line.operand3 = line.Field(LineField::Operand3);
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
}

void LineEdits::NoteChange(const Line& line) {
    if (!landings_.IsOpen())
        return;
    // A line not yet in the function is being inserted, which moves every line after it.
    const std::vector<Line>& lines = function_->lines;
    const bool inFunction = !lines.empty() && &line >= lines.data() && &line < lines.data() + lines.size();
    landings_.ForgetLoadAnalysis(inFunction ? static_cast<int>(&line - lines.data()) : -1);
}

void LineEdits::RebuildLine(Line& line) {
    Rebuild(line, false);
}

void LineEdits::Rebuild(Line& line, bool splitOfText) {
    NoteChange(line);
    line.ForgetFacts();
    bool changed = true;
    if (line.label) {
        changed = line.text != line.label->name;
        if (changed)
            line.text = line.label->name;
        line.opcode = OpNone;
        line.unknownInstruction = false;
        line.operand1.clear();
        line.operand2.clear();
        line.operand3.clear();
        line.attribute = 0;
    } else if (line.opcode == OpNone) {
        // An instruction the table does not know stays as the compiler wrote it.
        changed = !line.unknownInstruction && !line.text.empty();
        if (!line.unknownInstruction) {
            line.operand1.clear();
            line.operand2.clear();
            line.operand3.clear();
            line.attribute = 0;
            line.text.clear();
        }
    } else {
        LineFieldViews fields;
        changed = ComposeInstruction(line, fields);
        // Most texts come out as they were: their fields need not be cut again.
        if (changed || !splitOfText) {
            if (SplitFinds(fields))
                line.SetFields(ComposedFields(line.text, fields), line.text.data());
            else
                line.CutText();
        }
#ifndef NDEBUG
        CheckFieldsSplit(line);
#endif
        return;
    }
    if (changed || !splitOfText)
        line.CutText();
#ifndef NDEBUG
    CheckFieldsSplit(line);
#endif
}

bool LineEdits::ComposeInstruction(Line& line, LineFieldViews& fields) {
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
    const std::string_view third = repeatsTarget ? std::string_view() : std::string_view(line.operand3);
    // Most rebuilt lines read as before: the text is compared with the composition in place and
    // written only when it differs. The mnemonic and operands are a few characters each, compared
    // and copied by hand rather than by library calls.
    const std::string_view mnemonic = OpcodeMnemonic(line.opcode);
    const size_t size = 1 + mnemonic.size() + (line.operand1.empty() ? 0 : 1 + line.operand1.size()) +
                        (line.operand2.empty() ? 0 : 1 + line.operand2.size()) + (third.empty() ? 0 : 1 + third.size());
    bool same = line.text.size() == size;
    if (same) {
        const char* at = line.text.data();
        const auto matches = [&at](char separator, std::string_view word) {
            if (*at++ != separator)
                return false;
            for (const char c : word)
                if (*at++ != c)
                    return false;
            return true;
        };
        same = matches(' ', mnemonic) && (line.operand1.empty() || matches(' ', line.operand1)) &&
               (line.operand2.empty() || matches(',', line.operand2)) && (third.empty() || matches(',', third));
    }
    if (!same) {
        line.text.resize(size);
        char* at = line.text.data();
        const auto put = [&at](char separator, std::string_view word) {
            *at++ = separator;
            for (const char c : word)
                *at++ = c;
        };
        put(' ', mnemonic);
        if (!line.operand1.empty())
            put(' ', line.operand1);
        if (!line.operand2.empty())
            put(',', line.operand2);
        if (!third.empty())
            put(',', third);
    }
    fields = {{}, mnemonic, line.operand1, line.operand2, third};
    return !same;
}

void LineEdits::EmptyLine(Line& line) {
    if (line.label)
        landings_.ForgetLabelLines();
    ReleaseLabel(line);
    line.opcode = OpNone;
    line.unknownInstruction = false;
    RebuildLine(line);
}

Line LineEdits::MakeInstruction(int index, int opcode, const std::string& operand1, const std::string& operand2,
                                bool isProtected) {
    Line line;
    line.sourcePosition = PositionBefore(*function_, index);
    line.isProtected = isProtected;
    line.opcode = opcode;
    line.operand1 = operand1;
    line.operand2 = operand2;
    RebuildLine(line);
    return line;
}

void LineEdits::InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                                  bool isProtected) {
    function_->lines.insert(function_->lines.begin() + index,
                            MakeInstruction(index, opcode, operand1, operand2, isProtected));
    regions_.NoteInsertedLine(index);
    function_->modified = true;
    ++index;
}

void LineEdits::InsertLines(std::vector<PendingLine>& pending) {
    if (pending.empty())
        return;
    std::vector<Line>& lines = function_->lines;
    // Merged in place from the back: the lines in front of the first insertion stay where they are.
    const size_t count = lines.size();
    lines.resize(count + pending.size());
    size_t write = lines.size();
    size_t next = pending.size();
    for (size_t read = count; next > 0;) {
        for (; next > 0 && static_cast<size_t>(pending[next - 1].before) >= read; --next)
            lines[--write] = std::move(pending[next - 1].line);
        if (next == 0 || read == 0)
            break;
        --read;
        lines[--write] = std::move(lines[read]);
    }
    pending.clear();
    function_->modified = true;
}

void LineEdits::InsertLabel(int& index, const std::string& name) {
    Line line;
    line.sourcePosition = PositionBefore(*function_, index);
    // A name no line has used yet still gets its atom: the label must not vanish.
    landings_.ForgetLabelLines();
    LabelAtom& atom = function_->FindOrAddLabel(name);
    atom.definingLine = index;
    ++atom.referenceCount;
    line.label = &atom;
    RebuildLine(line);
    function_->lines.insert(function_->lines.begin() + index, std::move(line));
    function_->modified = true;
    ++index;
}

} // namespace qor

// Labels' lines, jump and switch targets, and the landing lines of "$"-relative jumps.
#include "optimiser/JumpTargets.h"

#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFacts.h"

namespace qor {

namespace {

// Whether the size the optimiser counts for the line is the size the assembler will give it.
bool SizeIsCertain(const Line& line) {
    // A size that is not certain ends the "$" walks below with -1, because each address they count
    // rests on the sizes of the lines passed.
    if (line.unknownInstruction || OpcodeMnemonic(line.opcode).starts_with('$'))
        return false;
    int32_t value = 0;
    switch (line.opcode) {
    case OpLI:
    case OpCPI:
    case OpADI:
    case OpANI:
    case OpORI:
    case OpSBI:
    case OpTSTI:
    case OpXRI:
        // The size counts as certain only when the immediate evaluates to a number; an operand
        // such as a symbol's address leaves it open.
        return EvalNumber(line.operand2, value);
    case OpXRET:
        return line.operand1.empty() || EvalNumber(line.operand1, value);
    default:
        return true;
    }
}

// A label takes no words, so it shares its address with the instruction behind it.
int LineSize(const Line& line) {
    return line.label ? 0 : InstructionSize(line.opcode, line.operand1, line.operand2);
}

} // namespace

// Refreshing first matters because the lookup trusts the defining line and region stored with each
// label, which line changes can leave out of date.
int JumpTargets::LabelLine(const std::string& name, int& region) {
    regions_.Refresh();
    return FindLabelLine(name, region);
}

// The region is written only when a line is found; on -1 the caller's value stays as it was.
int JumpTargets::FindLabelLine(const std::string& name, int& region) const {
    if (name.empty() || name.starts_with('$'))
        return -1;
    const auto at = function_->labelMap.find(name);
    if (at == function_->labelMap.end())
        return -1;
    const LabelAtom& label = at->second;
    if (label.referenceCount <= 0 || label.definingLine < 0)
        return -1;
    // A label that starts a region carries that region itself; any other label lies inside one, so
    // it is looked up from its line.
    region = StartsRegion(function_->lines[static_cast<size_t>(label.definingLine)])
                 ? label.region
                 : regions_.RegionBefore(label.definingLine);
    return label.definingLine;
}

int JumpTargets::LabelIndex(const std::string& name) {
    regions_.Refresh();
    const LabelAtom* label = function_->FindLabel(name);
    return label && label->referenceCount > 0 ? label->definingLine : -1;
}

// With targets null this only answers yes or no. On false the list is left untouched.
bool JumpTargets::GetJumpTargets(int index, std::vector<std::string>* targets, bool examineLine) {
    const std::vector<Line>& lines = function_->lines;
    if (index < 0 || static_cast<size_t>(index) >= lines.size())
        return false;
    if (!examineLine) {
        while (true) {
            const Line& line = lines[static_cast<size_t>(index)];
            // Bare labels are stepped over backwards. The first other line decides, and one
            // without text answers false instead of being skipped.
            if (!line.label || line.opcode != OpNone) {
                if (line.text.empty())
                    return false;
                break;
            }
            if (--index < 0)
                return false;
        }
    }
    const Line& line = lines[static_cast<size_t>(index)];
    if (line.opcode == OpSJMP || line.opcode == OpLJMP) {
        if (line.operand1.empty())
            return false;
        if (targets)
            *targets = {line.operand1};
        return true;
    }
    // An RJMP is either a return through a register, which has no table, or a switch.
    if (line.opcode != OpRJMP || facts_.IsRegisterReturn(index))
        return false;
    const int entry = SwitchTableOf(index);
    if (entry < 0)
        return false;
    // The entries run to the next "START " or the end of the tables: from "START L5", "L21",
    // "L22", "START L9" the table L5 gives L21 and L22.
    if (targets) {
        targets->clear();
        for (size_t next = static_cast<size_t>(entry) + 1;
             next < dataLines_.size() && !dataLines_[next].starts_with("START "); ++next)
            targets->push_back(dataLines_[next]);
    }
    return true;
}

int JumpTargets::SwitchTableOf(int index) {
    // A switch: the jump table's address was loaded into a register before the jump.
    const std::vector<Line>& lines = function_->lines;
    // The nearest earlier load that names a known table wins; loads of anything else are passed
    // over.
    for (int i = index - 1; i >= 0; --i) {
        const Line& load = lines[static_cast<size_t>(i)];
        if (load.opcode != OpLI && load.opcode != OpADI)
            continue;
        std::string table = load.operand2;
        // "L5-2" is looked up as "L5". A minus in front is part of a number, so that operand stays
        // whole.
        if (const size_t minus = table.find('-'); minus != std::string::npos && minus > 0)
            table.erase(minus);
        if (const int entry = TableStart(table); entry >= 0)
            return entry;
    }
    return -1;
}

int JumpTargets::TableStart(const std::string& table) {
    // Only a changed entry count triggers a rebuild, so tables replaced by equally many entries
    // need ForgetTables first.
    if (tableStartsFor_ != dataLines_.size()) {
        tableStarts_.clear();
        for (size_t entry = 0; entry < dataLines_.size(); ++entry)
            if (dataLines_[entry].starts_with("START "))
                tableStarts_.try_emplace(dataLines_[entry].substr(6), static_cast<int>(entry));
        tableStartsFor_ = dataLines_.size();
    }
    const auto at = tableStarts_.find(table);
    return at == tableStarts_.end() ? -1 : at->second;
}

void JumpTargets::ForgetTables() {
    tableStarts_.clear();
    tableStartsFor_ = 0;
}

int JumpTargets::DollarTargetLine(int index) const {
    const Line& jump = function_->lines[static_cast<size_t>(index)];
    const std::string& target = jump.operand3;
    int32_t distance = 0;
    if (!target.starts_with('$'))
        return -1;
    // A bare "$" is the jump's own address.
    if (target.size() == 1)
        return index;
    if (!EvalNumber(std::string_view(target).substr(1), distance))
        return -1;
    if (!SizeIsCertain(jump))
        return -1;
    return distance >= 0 ? DollarLandingForward(index, distance) : DollarLandingBackward(index, distance);
}

// Addresses count from the jump itself. With a jump of one word and then a line of two, "$+3"
// lands two lines on, while "$+2" falls inside the second line and gives -1.
int JumpTargets::DollarLandingForward(int index, int distance) const {
    const std::vector<Line>& lines = function_->lines;
    const int count = static_cast<int>(lines.size());
    int address = 0;
    for (int i = index; i < count; ++i) {
        // This test comes before the size check because the landing line's own size does not
        // matter.
        if (address == distance)
            return i;
        if (address > distance || !SizeIsCertain(lines[static_cast<size_t>(i)]))
            return -1;
        address += LineSize(lines[static_cast<size_t>(i)]);
    }
    return -1;
}

// Here a line's size is needed to find where it starts, so even the landing line must have a
// certain size. For "$-2", a one-word line before the jump and a two-word line before that give
// -1, then -3, which oversteps: the result is -1.
int JumpTargets::DollarLandingBackward(int index, int distance) const {
    const std::vector<Line>& lines = function_->lines;
    int address = 0;
    for (int i = index - 1; i >= 0; --i) {
        if (!SizeIsCertain(lines[static_cast<size_t>(i)]))
            return -1;
        address -= LineSize(lines[static_cast<size_t>(i)]);
        if (address == distance) {
            // The first line at that address: labels in front of the instruction land there too.
            while (i > 0 && lines[static_cast<size_t>(i) - 1].label)
                --i;
            return i;
        }
        if (address < distance)
            return -1;
    }
    return -1;
}

} // namespace qor

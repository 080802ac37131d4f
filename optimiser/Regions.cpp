// Regions of the current function and where its jumps go. A label whose name does not begin with
// "X" starts a region; labels beginning with "X" are the optimiser's own join points inside one.
// Flow into such a label, and flow to "$"-relative targets, is real flow: the questions here
// answer it instead of treating it as no flow, so that no pass takes a reached register for dead.
#include "optimiser/COptim.h"

#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <algorithm>

namespace qor {

namespace {

// Whether the size the optimiser counts for the line is the size the assembler will give it.
bool SizeIsCertain(const Line& line) {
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
        return EvalNumber(line.operand2, value);
    case OpXRET:
        return line.operand1.empty() || EvalNumber(line.operand1, value);
    default:
        return true;
    }
}

int LineSize(const Line& line) {
    return line.label ? 0 : InstructionSize(line.opcode, line.operand1, line.operand2);
}

} // namespace

bool COptim::GetRegion(int index, int& region, int& first, int& last) {
    if (index == 0)
        regionCounter = 0;
    const std::vector<Line>& lines = current->lines;
    if (index < 0 || static_cast<size_t>(index) >= lines.size() || !StartsRegion(lines[static_cast<size_t>(index)]))
        return false;
    region = regionCounter++;
    first = index + 1;
    last = static_cast<int>(lines.size()) - 1;
    for (size_t at = static_cast<size_t>(index) + 1; at < lines.size(); ++at)
        if (StartsRegion(lines[at])) {
            last = static_cast<int>(at);
            break;
        }
    return true;
}

void COptim::RefreshLabelLines() {
    JumpLandings* landings = CurrentJumpLandings();
    if (landings && landings->labelsFresh)
        return;
    if (landings)
        landings->labelsFresh = true;
    current->ClearLabelDefinitions();
    std::vector<Line>& lines = current->lines;
    int region = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        LabelAtom* label = lines[i].label;
        if (!label)
            continue;
        label->definingLine = static_cast<int>(i);
        ++label->referenceCount;
        if (!StartsRegion(lines[i]))
            continue;
        if (i > 0)
            ++region;
        label->region = region;
    }
    std::vector<Region>& records = current->regions;
    records.resize(static_cast<size_t>(region) + 1);
    // The numbers, the starting labels and the line ranges follow the lines; the rest of each
    // record belongs to the steps that fill it.
    int number = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!StartsRegion(lines[i]))
            continue;
        if (i > 0)
            ++number;
        Region& record = records[static_cast<size_t>(number)];
        record.start = lines[i].label;
        record.firstLine = static_cast<int>(i) + 1;
        if (number > 0)
            records[static_cast<size_t>(number) - 1].lastLine = static_cast<int>(i);
    }
    records.back().lastLine = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}

void COptim::NoteInsertedLine(int at) {
    const std::vector<Line>& lines = current->lines;
    if (!jumpLandings_ || jumpLandings_->function != current || jumpLandings_->lineCount + 1 != lines.size())
        return;
    JumpLandings& landings = *jumpLandings_;
    landings.LineInserted(at, lines[static_cast<size_t>(at)]);
    if (!landings.labelsFresh)
        return;
    // A line in front of the first label would start a region of its own.
    if (at == 0) {
        landings.labelsFresh = false;
        return;
    }
    for (auto& [name, atom] : current->labelMap)
        if (atom.definingLine >= at)
            ++atom.definingLine;
    // Only a label on the first line gives the first record its start.
    const bool firstStarts = StartsRegion(lines.front());
    std::vector<Region>& records = current->regions;
    for (size_t n = 0; n < records.size(); ++n) {
        if ((n > 0 || firstStarts) && records[n].firstLine > at)
            ++records[n].firstLine;
        if (records[n].lastLine >= at)
            ++records[n].lastLine;
    }
    if (!records.empty())
        records.back().lastLine = static_cast<int>(lines.size()) - 1;
}

int COptim::RegionOfLine(int index) {
    RefreshLabelLines();
    return RegionBefore(index);
}

int COptim::RegionBefore(int index) const {
    const std::vector<Line>& lines = current->lines;
    for (int i = std::min(index, static_cast<int>(lines.size())) - 1; i >= 0; --i)
        if (StartsRegion(lines[static_cast<size_t>(i)]))
            return lines[static_cast<size_t>(i)].label->region;
    return 0;
}

int COptim::LabelLine(const std::string& name, int& region) {
    RefreshLabelLines();
    return FindLabelLine(name, region);
}

int COptim::FindLabelLine(const std::string& name, int& region) const {
    if (name.empty() || name.starts_with('$'))
        return -1;
    const auto at = current->labelMap.find(name);
    if (at == current->labelMap.end())
        return -1;
    const LabelAtom& label = at->second;
    if (label.referenceCount <= 0 || label.definingLine < 0)
        return -1;
    region = StartsRegion(current->lines[static_cast<size_t>(label.definingLine)]) ? label.region
                                                                                   : RegionBefore(label.definingLine);
    return label.definingLine;
}

int COptim::LabelIndex(const std::string& name) {
    RefreshLabelLines();
    const LabelAtom* label = current->FindLabel(name);
    return label && label->referenceCount > 0 ? label->definingLine : -1;
}

bool COptim::GetJumpTargets(int index, std::vector<std::string>* targets, bool examineLine) {
    const std::vector<Line>& lines = current->lines;
    if (index < 0 || static_cast<size_t>(index) >= lines.size())
        return false;
    if (!examineLine) {
        while (true) {
            const Line& line = lines[static_cast<size_t>(index)];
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
    if (line.opcode != OpRJMP || facts.IsRegisterReturn(index))
        return false;
    // A switch: the jump table's address was loaded into a register before the jump.
    for (int i = index - 1; i >= 0; --i) {
        const Line& load = lines[static_cast<size_t>(i)];
        if (load.opcode != OpLI && load.opcode != OpADI)
            continue;
        std::string table = load.operand2;
        if (const size_t minus = table.find('-'); minus != std::string::npos && minus > 0)
            table.erase(minus);
        const int entry = TableStart(table);
        if (entry < 0)
            continue;
        if (targets) {
            targets->clear();
            for (size_t next = static_cast<size_t>(entry) + 1;
                 next < dataLines.size() && !dataLines[next].starts_with("START "); ++next)
                targets->push_back(dataLines[next]);
        }
        return true;
    }
    return false;
}

int COptim::TableStart(const std::string& table) {
    if (tableStartsFor_ != dataLines.size()) {
        tableStarts_.clear();
        for (size_t entry = 0; entry < dataLines.size(); ++entry)
            if (dataLines[entry].starts_with("START "))
                tableStarts_.try_emplace(dataLines[entry].substr(6), static_cast<int>(entry));
        tableStartsFor_ = dataLines.size();
    }
    const auto at = tableStarts_.find(table);
    return at == tableStarts_.end() ? -1 : at->second;
}

int COptim::DollarTargetLine(int index) const {
    const std::vector<Line>& lines = current->lines;
    const Line& jump = lines[static_cast<size_t>(index)];
    const std::string& target = jump.operand3;
    int32_t distance = 0;
    if (!target.starts_with('$'))
        return -1;
    if (target.size() == 1)
        return index;
    if (!EvalNumber(std::string_view(target).substr(1), distance))
        return -1;
    if (!SizeIsCertain(jump))
        return -1;
    const int count = static_cast<int>(lines.size());
    if (distance >= 0) {
        int address = 0;
        for (int i = index; i < count; ++i) {
            if (address == distance)
                return i;
            if (address > distance || !SizeIsCertain(lines[static_cast<size_t>(i)]))
                return -1;
            address += LineSize(lines[static_cast<size_t>(i)]);
        }
        return -1;
    }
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

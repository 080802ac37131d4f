// Keeping the label set of the current function tidy: unused labels go, labels at one place
// become one, and uses follow a renamed label.
#include "optimiser/COptim.h"

#include "optimiser/OpcodeProperties.h"

#include <algorithm>
#include <unordered_set>

namespace qor {

void COptim::RemoveUnusedLabels() {
    // Jump targets, and also labels an instruction names as a value (a table or return
    // address), which the assembler must still find.
    std::unordered_set<std::string> used;
    for (const Line& line : current->lines) {
        if (line.label)
            continue;
        if (IsJumpOpcode(line.opcode))
            used.insert(line.operand3);
        used.insert(line.operand1);
        used.insert(line.operand2);
    }
    for (Line& line : current->lines) {
        if (!line.label || line.label->name.starts_with('_'))
            continue;
        const std::string& name = line.label->name;
        if (used.contains(name) || std::ranges::find(dataLines, name) != dataLines.end())
            continue;
        edits.EmptyLine(line);
    }
}

void COptim::MergeAdjacentLabels() {
    std::vector<Line>& lines = current->lines;
    size_t a = 0;
    while (a < lines.size()) {
        if (!lines[a].label) {
            ++a;
            continue;
        }
        const std::string kept = lines[a].label->name;
        size_t next = a + 1;
        for (; next < lines.size(); ++next) {
            Line& line = lines[next];
            if (line.label) {
                // A public name is known outside this file and stays.
                if (line.label->name.starts_with('_'))
                    continue;
                const std::string merged = line.label->name;
                RenameLabel(merged, kept);
                edits.EmptyLine(lines[next]);
            } else if (line.opcode != 0 || line.unknownInstruction) {
                break;
            }
        }
        a = next + 1;
    }
}

void COptim::RenameLabel(const std::string& from, const std::string& to) {
    for (Line& line : current->lines) {
        if (line.label)
            continue;
        bool changed = false;
        for (std::string* operand : {&line.operand1, &line.operand2, &line.operand3}) {
            if (*operand == from) {
                *operand = to;
                changed = true;
            }
        }
        if (changed)
            edits.RebuildLine(line);
    }
    for (std::string& entry : dataLines)
        if (entry == from)
            entry = to;
}

} // namespace qor

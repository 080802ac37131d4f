// Keeping the label set of a function tidy: unused labels go, labels at one place become one, and
// uses follow a renamed label.
#include "optimiser/LabelTidying.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"

#include <algorithm>
#include <unordered_set>

namespace qor {

void RemoveUnusedLabels(Function& function, const std::vector<std::string>& tables, PassContext& context) {
    // Jump targets, and also labels an instruction names as a value (a table or return
    // address), which the assembler must still find.
    std::unordered_set<std::string> used;
    for (const Line& line : function.lines) {
        if (line.label)
            continue;
        if (IsJumpOpcode(line.opcode))
            used.insert(line.operand3);
        used.insert(line.operand1);
        used.insert(line.operand2);
    }
    for (Line& line : function.lines) {
        if (!line.label || line.label->name.starts_with('_'))
            continue;
        const std::string& name = line.label->name;
        if (used.contains(name) || std::ranges::find(tables, name) != tables.end())
            continue;
        context.EmptyLine(line);
    }
}

void MergeAdjacentLabels(Function& function, std::vector<std::string>& tables, PassContext& context) {
    std::vector<Line>& lines = function.lines;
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
                RenameLabel(function, tables, merged, kept, context);
                context.EmptyLine(lines[next]);
            } else if (line.opcode != 0 || line.unknownInstruction) {
                break;
            }
        }
        a = next + 1;
    }
}

void RenameLabel(Function& function, std::vector<std::string>& tables, const std::string& from, const std::string& to,
                 PassContext& context) {
    for (Line& line : function.lines) {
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
            context.RebuildLine(line);
    }
    for (std::string& entry : tables)
        if (entry == from)
            entry = to;
}

} // namespace qor

// Keeping the label set of a function tidy: unused labels go, labels at one place become one, and
// uses follow a renamed label.
#include "optimiser/LabelTidying.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

namespace {

// The label a table word names: "L21" of "L21" and of "L21+2".
std::string_view WordLabel(std::string_view word) {
    return word.substr(0, word.find_first_of("+-", 1));
}

} // namespace

void RemoveUnusedLabels(Function& function, const std::vector<std::string>& tables, PassContext& context) {
    // A small function defines a few labels: each is looked for among the names the lines and
    // tables use, rather than every name used collected. A large one's many labels are found
    // through a hash of their names, so the cost stays linear in its lines.
    std::vector<const std::string*> names;
    for (const Line& line : function.lines)
        if (line.label && !line.label->name.starts_with('_'))
            names.push_back(&line.label->name);
    if (names.empty())
        return;
    constexpr size_t ScannedNames = 16;
    constexpr size_t NoNext = static_cast<size_t>(-1);
    // Two lines may carry the same name: sameName chains each to the next of that name.
    std::unordered_map<std::string_view, size_t> firstNamed;
    std::vector<size_t> sameName;
    if (names.size() > ScannedNames) {
        firstNamed.reserve(names.size());
        sameName.assign(names.size(), NoNext);
        for (size_t n = names.size(); n-- > 0;) {
            const auto [at, added] = firstNamed.try_emplace(*names[n], n);
            if (!added) {
                sameName[n] = at->second;
                at->second = n;
            }
        }
    }
    std::vector<char> used(names.size(), 0);
    size_t unused = names.size();
    const auto mark = [&](size_t n) {
        if (!used[n]) {
            used[n] = 1;
            --unused;
        }
    };
    const auto use = [&](std::string_view text) {
        if (sameName.empty()) {
            for (size_t n = 0; n < names.size(); ++n)
                if (*names[n] == text)
                    mark(n);
            return;
        }
        if (const auto found = firstNamed.find(text); found != firstNamed.end())
            for (size_t n = found->second; n != NoNext; n = sameName[n])
                mark(n);
    };
    // Jump targets, and also labels an instruction names as a value (a table or return
    // address), which the assembler must still find.
    for (const Line& line : function.lines) {
        if (unused == 0)
            return;
        if (line.label)
            continue;
        if (IsJumpOpcode(line.opcode))
            use(line.operand3);
        use(line.operand1);
        use(line.operand2);
    }
    for (const std::string& word : tables) {
        if (unused == 0)
            return;
        use(WordLabel(word));
    }
    size_t n = 0;
    for (Line& line : function.lines) {
        if (!line.label || line.label->name.starts_with('_'))
            continue;
        if (!used[n++])
            context.EmptyLine(line);
    }
}

void MergeAdjacentLabels(Function& function, std::vector<std::string>& tables, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    // Each merged label and the label kept in its place, renamed in one pass at the end: the first
    // label of a run is never merged itself, so no rename leads to another.
    std::unordered_map<std::string, std::string> renamed;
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
                renamed.emplace(line.label->name, kept);
                context.EmptyLine(lines[next]);
            } else if (line.opcode != 0 || line.unknownInstruction) {
                break;
            }
        }
        a = next + 1;
    }
    if (renamed.empty())
        return;
    for (Line& line : lines) {
        if (line.label)
            continue;
        bool changed = false;
        for (std::string* operand : {&line.operand1, &line.operand2, &line.operand3})
            if (const auto to = renamed.find(*operand); to != renamed.end()) {
                *operand = to->second;
                changed = true;
            }
        if (changed)
            context.RebuildLine(line);
    }
    for (std::string& entry : tables) {
        const std::string_view label = WordLabel(entry);
        if (const auto to = renamed.find(std::string(label)); to != renamed.end())
            entry = to->second + entry.substr(label.size());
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
        if (WordLabel(entry) == from)
            entry = to + entry.substr(from.size());
}

} // namespace qor

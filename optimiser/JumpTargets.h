// Where flow goes in the current function: the defining line of a label, the targets of an
// unconditional jump or of a switch jump through its table, and the landing line of a jump to a
// "$"-relative target. Labels beginning with "X" are found too (flow reaches them), and flow to
// "$" targets is real flow: a question about it is answered, never taken as no flow.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

struct Function;
class RegionMap;
class RegisterFacts;

class JumpTargets {
public:
    // function: the optimiser's pointer to the current function, followed as it changes;
    // dataLines: the file's jump and switch tables ("START label" before a labelled table's
    // entries).
    JumpTargets(Function* const& function, RegionMap& regions, RegisterFacts& facts,
                const std::vector<std::string>& dataLines)
        : function_(function), regions_(regions), facts_(facts), dataLines_(dataLines) {}
    JumpTargets(const JumpTargets&) = delete;
    JumpTargets& operator=(const JumpTargets&) = delete;

    // The defining line of a label that lines refer to; -1 for none.
    int LabelIndex(const std::string& name);
    // The defining line of a defined label and the region it lies in; -1 for "$" targets and
    // labels no line defines.
    int LabelLine(const std::string& name, int& region);
    // LabelLine on labels already brought up to date.
    int FindLabelLine(const std::string& name, int& region) const;
    // Where an unconditional jump or a switch jump goes; false when the line is neither or the
    // switch table is not found. Without examineLine the last line before index that is not a
    // bare label is looked at.
    bool GetJumpTargets(int index, std::vector<std::string>* targets, bool examineLine);
    // The entry of the tables that starts the named table ("START name"), -1 for none.
    int TableStart(const std::string& table);
    // The tables were replaced: the starts are looked for again.
    void ForgetTables();
    // The line a jump with a "$" target lands on; -1 when it cannot be told.
    int DollarTargetLine(int index) const;

private:
    // The table named by the load that sets up the switch jump at index; -1 when none does.
    int SwitchTableOf(int index);
    int DollarLandingForward(int index, int distance) const;
    int DollarLandingBackward(int index, int distance) const;

    Function* const& function_;
    RegionMap& regions_;
    RegisterFacts& facts_;
    const std::vector<std::string>& dataLines_;
    // Where each table starts, the first "START" line of a name; built for the number of entries
    // the tables had then (tables are only added while a file is read).
    std::unordered_map<std::string, int> tableStarts_;
    size_t tableStartsFor_ = 0;
};

} // namespace qor

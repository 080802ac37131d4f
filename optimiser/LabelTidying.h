// The labels of a function kept tidy (LabelTidying.cpp). tables are the file's jump and switch
// tables (the optimiser's dataLines): a label they name is used, and a rename reaches them.
#pragma once
#include <string>
#include <vector>

namespace qor {

struct Function;
class PassContext;

// Drops labels that no jump, no operand and no table names; public names ("_...") stay.
void RemoveUnusedLabels(Function& function, const std::vector<std::string>& tables, PassContext& context);
// A run of labels at one place keeps its first label; the others' uses are renamed to it.
void MergeAdjacentLabels(Function& function, std::vector<std::string>& tables, PassContext& context);
// Every use of the label from, as an operand or a table entry, becomes to.
void RenameLabel(Function& function, std::vector<std::string>& tables, const std::string& from, const std::string& to,
                 PassContext& context);

} // namespace qor

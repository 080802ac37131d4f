// Groups become sub-menus only when there is more than one of them; a group whose statements are
// partly enabled says so with " *" behind its name. Statements beyond the id ranges are left out
// of the menu (a group's commands still reach them).
#include "shell/buildpane/TraceFilterMenu.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <numeric>

namespace qor {
namespace {

// A command id is a range base plus the index, so index 255 gives 5255 for Statement and 5555 for
// OnlyStatement, while 256 and up get no id. The same limit holds for the first index of a group.
bool HasCommands(size_t index) {
    return index < static_cast<size_t>(TraceMenuId::RangeSize);
}

// The statements of one run (indexes first..last-1), sorted by name without regard to case.
std::vector<PopupItem> RunItems(const std::vector<TraceStatementRow>& statements, size_t first, size_t last) {
    // Sorts indexes rather than rows, because the command id is built from the index: a run 4..6
    // may be shown as 6, 4, 5 and each item still carries the id of its own statement. Equal names
    // keep table order.
    std::vector<size_t> order(last - first);
    std::iota(order.begin(), order.end(), first);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return StrCompareNoCase(statements[a].name, statements[b].name) < 0; });
    std::vector<PopupItem> items;
    for (size_t index : order)
        if (HasCommands(index))
            items.push_back(PopupCommand(TraceMenuId::Statement + static_cast<int>(index), statements[index].name,
                                         statements[index].enabled));
    return items;
}

// A leading run without a group name is no group.
int CountGroups(const std::vector<TraceStatementRow>& statements) {
    int groups = 0;
    const std::string* previous = nullptr;
    static const std::string none;
    for (const TraceStatementRow& row : statements) {
        // Counts changes of name from row to row, starting from the empty name: "", "a", "a", "b"
        // gives 2. Rows of one group must be adjacent, or the group is counted again.
        if (row.group != (previous ? *previous : none))
            ++groups;
        previous = &row.group;
    }
    return groups;
}

std::vector<PopupItem> FilterItems(const std::vector<TraceStatementRow>& statements, int selected) {
    std::vector<PopupItem> items;
    // The selected statement gets its two commands at the top; -1, an index past the table or one
    // without ids adds none.
    if (selected >= 0 && static_cast<size_t>(selected) < statements.size() &&
        HasCommands(static_cast<size_t>(selected))) {
        const TraceStatementRow& row = statements[static_cast<size_t>(selected)];
        items.push_back(PopupCommand(TraceMenuId::Statement + selected, row.name, row.enabled));
        items.push_back(PopupCommand(TraceMenuId::OnlyStatement + selected, "Only " + row.name));
    }
    items.push_back(PopupCommand(TraceMenuId::DisableAll, "Disable all"));
    items.push_back(PopupCommand(TraceMenuId::EnableAll, "Enable all"));
    items.push_back(PopupSeparator());
    const bool subMenus = CountGroups(statements) > 1;
    // Walks run by run, with first at the start of a run and last one past its end. The loop stops
    // at a run that starts beyond the id range, since first is also the offset of the group ids.
    for (size_t first = 0; first < statements.size() && HasCommands(first);) {
        size_t last = first + 1;
        while (last < statements.size() && statements[last].group == statements[first].group)
            ++last;
        std::vector<PopupItem> run = RunItems(statements, first, last);
        if (subMenus) {
            const int f = static_cast<int>(first);
            const std::string& group = statements[first].group;
            std::vector<PopupItem> sub = {PopupCommand(TraceMenuId::OnlyGroup + f, "Only " + group),
                                          PopupCommand(TraceMenuId::GroupNone + f, "None"),
                                          PopupCommand(TraceMenuId::GroupAll + f, "All"), PopupSeparator()};
            // Counts over the whole run, including statements that RunItems left out. With 1 of 3
            // enabled the name gets " *", with 0 or 3 it stays plain; the last argument of
            // PopupSubMenu is true from one enabled statement on.
            const auto enabled = std::count_if(statements.begin() + static_cast<std::ptrdiff_t>(first),
                                               statements.begin() + static_cast<std::ptrdiff_t>(last),
                                               [](const TraceStatementRow& row) { return row.enabled; });
            const bool mixed = enabled > 0 && static_cast<size_t>(enabled) < last - first;
            sub.insert(sub.end(), run.begin(), run.end());
            items.push_back(PopupSubMenu(mixed ? group + " *" : group, std::move(sub), enabled > 0));
        } else {
            items.insert(items.end(), run.begin(), run.end());
        }
        first = last;
    }
    return items;
}

} // namespace

std::vector<PopupItem> TraceTabMenu(const std::vector<TraceStatementRow>& statements, int selectedStatement,
                                    int kyvRunState) {
    std::vector<PopupItem> menu = {PopupCommand(TraceMenuId::SaveTrace, "Save trace to file...")};
    // Below run state 2, or with an empty table, the menu holds only the save command.
    if (kyvRunState >= TraceFilterRunState && !statements.empty())
        menu.push_back(PopupSubMenu("Trace Filter...", FilterItems(statements, selectedStatement)));
    return menu;
}

} // namespace qor

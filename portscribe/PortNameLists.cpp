/*
 * Builds port-name lists from the key table and edits one name in place. Fill gives each row a
 * parameter that packs the table row and the port; NameOf unpacks it whenever a name is read or
 * stored. BeginEdit, MoveEdit and EndEdit share the edited list and index, and the typed text
 * reaches the record only in EndEdit.
 */
#include "portscribe/PortNameLists.h"

#include "portscribe/ConfigKeyTable.h"
#include "portscribe/ConfigTextUtf8.h"

#include <algorithm>
#include <cstdio>

namespace qor::portscribe {
namespace {

// Works on a copy because the row's accessor wants a record it may change. A count control without
// a Choice row gives 0, so Fill adds no rows for it.
uint32_t CountOf(uint32_t countControl, const ConfigRecord& shown) {
    ConfigRecord copy = shown;
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        if (row.control == countControl && row.field != nullptr && row.kind == ConfigKeyKind::Choice)
            return *row.field(copy, 0).number;
    }
    return 0;
}

} // namespace

void PortNameLists::Fill(uint32_t listId, const ConfigRecord& shown) {
    // The edit must end while the old rows still stand, as EndEdit finds the name through them.
    if (editList_ == listId)
        EndEdit();
    std::vector<PortListRow>& rows = rows_[listId];
    rows.clear();
    const auto table = ConfigKeyTable();
    for (size_t index = 0; index < table.size(); ++index) {
        const ConfigKeyRow& row = table[index];
        const bool nameList = row.kind == ConfigKeyKind::NameListIn || row.kind == ConfigKeyKind::NameListOut;
        if (!nameList || row.control != listId)
            continue;
        const uint32_t ports = std::min<uint32_t>(CountOf(row.countControl, shown), row.KeyCount());
        for (uint32_t port = 0; port < ports; ++port) {
            char label[32];
            std::snprintf(label, sizeof label, row.defaultLabel, port + 1);
            // Table row 40, port 2 gives 40 * 256 + 2 = 10242; NameOf gets back 40 by division and
            // 2 as the remainder, so a port must stay below 256.
            rows.push_back({label, static_cast<uint32_t>(index * 256 + port)});
        }
    }
    surface_.SetPortRows(listId, rows);
}

ConfigText* PortNameLists::NameOf(uint32_t parameter) const {
    const auto table = ConfigKeyTable();
    const size_t index = parameter / 256;
    if (index >= table.size() || table[index].field == nullptr || parameter % 256 >= table[index].KeyCount())
        return nullptr;
    return table[index].field(record_, parameter % 256).text;
}

std::string PortNameLists::NameColumn(uint32_t parameter) const {
    const ConfigText* name = NameOf(parameter);
    if (name == nullptr || name->empty())
        return "<empty>";
    return ConfigTextToUtf8(*name);
}

bool PortNameLists::BeginEdit(uint32_t listId, int index) {
    EndEdit();
    const auto rows = rows_.find(listId);
    if (rows == rows_.end() || index < 0 || static_cast<size_t>(index) >= rows->second.size())
        return false;
    const ConfigText* name = NameOf(rows->second[index].parameter);
    if (name == nullptr)
        return false;
    editList_ = listId;
    editIndex_ = index;
    surface_.ShowNameEditor(listId, index, ConfigTextToUtf8(*name));
    return true;
}

void PortNameLists::EndEdit() {
    if (!Editing())
        return;
    const uint32_t list = editList_;
    const int index = editIndex_;
    // Idle before any surface call, so an EndEdit called from within one returns at once.
    editList_ = 0;
    editIndex_ = -1;
    const std::vector<PortListRow>& rows = rows_[list];
    if (static_cast<size_t>(index) < rows.size()) {
        if (ConfigText* name = NameOf(rows[index].parameter))
            *name = ConfigTextFromUtf8(surface_.NameEditorText());
    }
    surface_.HideNameEditor();
    surface_.RedrawPortRow(list, index);
}

bool PortNameLists::MoveEdit(NameEditorKey key) {
    if (!Editing())
        return false;
    const int next = editIndex_ + (key == NameEditorKey::Up ? -1 : 1);
    // On the last of 4 rows Return gives 4, which is out of range, so the editing stays where it
    // is.
    if (next < 0 || static_cast<size_t>(next) >= rows_[editList_].size())
        return false;
    return BeginEdit(editList_, next);
}

} // namespace qor::portscribe

// The two port-name list views (MIDI 1086, high-speed audio 1088): one row per port of their
// count drop-downs, inputs first, each naming its key-table row and element, and the editor
// placed over a row's "Name" cell. Up edits the row above, Down and Return the one below;
// ending an edit stores the text (at most 62 units) in the record.
#pragma once
#include "portscribe/ConfigRecord.h"
#include "portscribe/ControlSurface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qor::portscribe {

inline constexpr uint32_t MidiPortList = 1086;
inline constexpr uint32_t HighSpeedPortList = 1088;

enum class NameEditorKey { Up, Down, Return };

class PortNameLists {
public:
    // The names are read from and written to record, which must outlive the lists.
    PortNameLists(ControlSurface& surface, ConfigRecord& record) : surface_(surface), record_(record) {}

    // Refills the list; the port counts are those of `shown`, the values the pages hold.
    void Fill(uint32_t listId, const ConfigRecord& shown);
    // The "Name" column of the item: the name, or "<empty>".
    std::string NameColumn(uint32_t parameter) const;

    // Ends any editing, then edits the row; false when the list has no such row.
    bool BeginEdit(uint32_t listId, int index);
    // Stores the editor's text and hides it; nothing when idle.
    void EndEdit();
    // Moves the editing up or down a row; false when there is no row to go to or no editing.
    bool MoveEdit(NameEditorKey key);

    bool Editing() const { return editList_ != 0; }
    uint32_t EditedList() const { return editList_; }
    int EditedIndex() const { return editIndex_; }

private:
    ConfigText* NameOf(uint32_t parameter) const;

    ControlSurface& surface_;
    ConfigRecord& record_;
    std::map<uint32_t, std::vector<PortListRow>> rows_;
    uint32_t editList_ = 0; // none while idle
    int editIndex_ = -1;
};

} // namespace qor::portscribe

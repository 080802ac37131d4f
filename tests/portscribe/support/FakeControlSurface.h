// The main window's controls as tables of values: every id exists unless named missing, list
// boxes take one selection unless named multiple, and every call that changes what the user
// sees is counted, so tests can read what the window would show.
#pragma once
#include "portscribe/ControlSurface.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qor::portscribe::test {

// Overrides write to or read from the public containers at the end of the class, so a test can
// prepare state directly and read the result without a window. Text, items, checks and selections
// set through the interface are dropped for an id in missing, while limits, enabling, redraws and
// port rows are kept whether the id exists or not. The list box calls share items and selection,
// so SetItems has to come before SelectItem, Pick or PickRates. Nothing here notifies the code
// under test of a pick.
class FakeControlSurface : public ControlSurface {
public:
    // Consulted on each call, so a test may add or remove an id at any point and later calls
    // follow the change.
    std::set<uint32_t> missing{2013, 6503};
    std::set<uint32_t> multiple{3007, 4008};

    bool HasControl(uint32_t id) const override { return !missing.contains(id); }
    std::string Text(uint32_t id) const override { return Get(texts, id); }
    void SetText(uint32_t id, std::string_view text) override {
        if (HasControl(id))
            texts[id] = std::string(text);
    }
    void SetTextLimit(uint32_t id, unsigned limit) override { limits[id] = limit; }

    void SetItems(uint32_t id, const std::vector<std::string>& list) override {
        if (!HasControl(id))
            return;
        items[id] = list;
        // Selection is kept by index, so old indexes would point at different items in the new
        // list.
        selection[id].clear();
    }
    int SelectedItem(uint32_t id) const override {
        const auto found = selection.find(id);
        // The set is ordered, so with 2 and 5 selected the answer is 2; -1 means that nothing is
        // selected.
        return found == selection.end() || found->second.empty() ? -1 : *found->second.begin();
    }
    void SelectItem(uint32_t id, int index) override {
        if (!HasControl(id))
            return;
        selection[id].clear();
        // With three items, index 3 or -1 passes the clear above but selects nothing, so -1 serves
        // to deselect.
        if (index >= 0 && static_cast<size_t>(index) < items[id].size())
            selection[id].insert(index);
    }
    bool IsMultipleSelection(uint32_t id) const override { return multiple.contains(id); }
    bool IsItemSelected(uint32_t id, int index) const override {
        const auto found = selection.find(id);
        return found != selection.end() && found->second.contains(index);
    }
    // Changes one index and leaves the others selected; the index is not compared with the items.
    void SetItemSelected(uint32_t id, int index, bool selected) override {
        if (!HasControl(id))
            return;
        if (selected)
            selection[id].insert(index);
        else
            selection[id].erase(index);
    }
    // Selects the item with the text, as a user picking it would.
    void Pick(uint32_t id, std::string_view text) {
        // SelectItem clears first, so of several equal texts the last stays selected; a text not
        // in the list leaves the selection as it was.
        for (size_t i = 0; i < items[id].size(); ++i) {
            if (items[id][i] == text)
                SelectItem(id, static_cast<int>(i));
        }
    }
    void PickRates(uint32_t id, const std::set<std::string>& texts) {
        // Replaces the whole selection: with items 44100, 48000 and 96000, picking 44100 and 96000
        // leaves indexes 0 and 2. Texts not in the list are ignored.
        selection[id].clear();
        for (size_t i = 0; i < items[id].size(); ++i) {
            if (texts.contains(items[id][i]))
                selection[id].insert(static_cast<int>(i));
        }
    }

    bool IsChecked(uint32_t id) const override { return checked.contains(id); }
    void SetChecked(uint32_t id, bool check) override {
        if (!HasControl(id))
            return;
        if (check)
            checked.insert(id);
        else
            checked.erase(id);
    }

    // Only disabled ids are stored, so a control that was never touched counts as enabled.
    void Enable(uint32_t id, bool enable) override {
        if (enable)
            disabled.erase(id);
        else
            disabled.insert(id);
    }
    void Redraw(uint32_t id) override { redrawn.push_back(id); }

    void SetPortRows(uint32_t listId, const std::vector<PortListRow>& rows) override { portRows[listId] = rows; }
    void RedrawPortRow(uint32_t listId, int index) override { redrawnRows.push_back({listId, index}); }
    void ShowNameEditor(uint32_t listId, int index, std::string_view text) override {
        editorList = listId;
        editorIndex = index;
        editorText = std::string(text);
    }
    std::string NameEditorText() const override { return editorText; }
    // Only the list id is reset; the index and text of the last edit stay readable.
    void HideNameEditor() override { editorList = 0; }

    void ShowPage(int page, bool selectTab) override {
        shownPage = page;
        // Without selectTab the old tab stays recorded, so a test can tell the page shown from the
        // tab marked.
        if (selectTab)
            selectedTab = page;
    }
    void SetTitle(std::string_view text) override { title = std::string(text); }

    std::map<uint32_t, std::string> texts;
    std::map<uint32_t, unsigned> limits;
    std::map<uint32_t, std::vector<std::string>> items;
    std::map<uint32_t, std::set<int>> selection;
    std::set<uint32_t> checked;
    std::set<uint32_t> disabled;
    // One entry per call in call order, repeats included.
    std::vector<uint32_t> redrawn;
    std::map<uint32_t, std::vector<PortListRow>> portRows;
    std::vector<std::pair<uint32_t, int>> redrawnRows;
    uint32_t editorList = 0; // 0: the editor is hidden
    int editorIndex = -1;
    std::string editorText;
    int shownPage = -1;
    int selectedTab = -1;
    std::string title;

private:
    static std::string Get(const std::map<uint32_t, std::string>& map, uint32_t id) {
        // A lookup with find works on a const map and adds no entry for an unknown id, which reads
        // as empty text.
        const auto found = map.find(id);
        return found == map.end() ? std::string() : found->second;
    }
};

} // namespace qor::portscribe::test

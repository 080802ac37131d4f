// The debug bar and views as the Wyx core control sees them: a core and program selection the
// test sets, and every call recorded as a line ("RefreshDisplay", "Toggle 12", ...).
#pragma once
#include "debug/wyx/WyxCoreViewsIf.h"

#include <map>
#include <string>
#include <vector>

namespace qor::test {

// Plays the user interface around the Wyx core control, and its source of positions, from plain
// fields and tables. The control reads the selection back through the getters, so selecting a slot
// or a program entry changes the fields as well as leaving a line. Several refreshes do nothing
// and leave no trace, so a test cannot check for them. The position table answers lookups by
// program counter and image lookups by program name.
class RecordingWyxViews : public wyx::WyxCoreViewsIf {
public:
    int selectedSlot = 0;
    std::string programText;
    std::vector<std::string> programEntries;
    bool listing = false;
    bool projectLoadHandles = false;
    std::vector<std::string> calls;

    int SelectedSlot() const override { return selectedSlot; }
    void SelectSlot(int slot) override {
        selectedSlot = slot;
        calls.push_back("SelectSlot " + std::to_string(slot));
    }
    void FillWyxCoreCombo() override { calls.push_back("FillWyxCoreCombo"); }
    // Leaves the combo text as it was; the text follows when an entry is selected.
    void SetProgramEntries(const std::vector<std::string>& entries) override { programEntries = entries; }
    void SelectProgramEntry(int entry) override {
        calls.push_back("SelectProgramEntry " + std::to_string(entry));
        // The sign is tested before the cast, since -1 as size_t would be a huge index. An entry
        // outside the list, such as -1, empties the text.
        programText = entry >= 0 && static_cast<size_t>(entry) < programEntries.size()
                          ? programEntries[static_cast<size_t>(entry)]
                          : std::string();
    }
    std::string ProgramComboText() const override { return programText; }
    void RefreshDisplay() override { calls.push_back("RefreshDisplay"); }
    void ShowStatus(const std::string& text) override { calls.push_back("Status " + text); }
    void StartPoll() override { calls.push_back("StartPoll"); }
    void RefreshWatch() override {}
    void HideHoverTip() override {}
    bool ActiveViewIsListing() const override { return listing; }
    void ToggleSourceListing(int32_t lineIndex) override { calls.push_back("Toggle " + std::to_string(lineIndex)); }
    bool OpenSource(const std::string& file) override {
        calls.push_back("Open " + file);
        return true;
    }
    void ShowExecutionLine(int32_t line) override { calls.push_back("Execution " + std::to_string(line)); }
    void RefreshWyxBreakpointMarkers() override {}
    // False by default; no line is recorded either way.
    bool LoadProjectWyxProgram() override { return projectLoadHandles; }
    bool ShowProjectWyxLocation() override { return true; }
    void RefreshDebugViews(bool) override {}

    bool Called(const std::string& call) const {
        // Compares whole lines, so "Toggle 1" does not match "Toggle 12". It tells neither how
        // often nor in what order calls came.
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

// Positions from a table (program counter -> position) and one image place per program.
class TablePositions : public wyx::WyxPositionsIf {
public:
    std::map<uint32_t, wyx::WyxPosition> positions;
    std::map<std::string, std::pair<int32_t, int32_t>> images;

    // The program name and the flag are ignored, so programs sharing a program counter get the
    // same position. An address outside the table gives a default position.
    wyx::WyxPosition PositionOf(const std::string&, uint32_t address, bool) const override {
        auto it = positions.find(address);
        return it == positions.end() ? wyx::WyxPosition{} : it->second;
    }
    bool FindImage(const std::string& program, int32_t& offset, int32_t& length) const override {
        auto it = images.find(program);
        // On a miss, offset and length keep the caller's values.
        if (it == images.end())
            return false;
        offset = it->second.first;
        length = it->second.second;
        return true;
    }
};

} // namespace qor::test

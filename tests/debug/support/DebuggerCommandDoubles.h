// The editor's source views and the debug bar's Wyx cores as the build pane's debugger commands
// see them: states a test sets, and every call that would change a window recorded as one line
// ("ShowLineCentered 7").
#pragma once
#include "common/TextHelpers.h"
#include "debug/views/SourceViewIf.h"
#include "debug/views/WyxCoresIf.h"

#include <optional>
#include <string>
#include <vector>

namespace qor::test {

class RecordingSourceViews : public SourceViewIf {
public:
    std::optional<ActiveSourceView> active;
    bool openFails = false;
    std::vector<std::string> calls;

    bool GetActiveSourceView(ActiveSourceView& view) const override {
        if (!active)
            return false;
        view = *active;
        return true;
    }
    // The attempt is recorded before `openFails` is looked at, so a refused open still shows in
    // `calls`. A refusal leaves `active` as it was; a success replaces it whole, and the other two
    // fields a test had set there fall back to false and 0.
    bool OpenDocumentFile(const std::string& path) override {
        calls.push_back("OpenDocumentFile " + path);
        if (openFails)
            return false;
        active = ActiveSourceView{path, false, 0};
        return true;
    }
    void ShowLocatedLine(int32_t line) override { calls.push_back("ShowLocatedLine " + std::to_string(line)); }
    void SelectLine(int32_t line) override { calls.push_back("SelectLine " + std::to_string(line)); }
    void RefreshDebugMarkers() override { calls.push_back("RefreshDebugMarkers"); }
    void ShowLineCentered(int32_t line) override { calls.push_back("ShowLineCentered " + std::to_string(line)); }
    void FocusActiveView() override { calls.push_back("FocusActiveView"); }
};

class FakeWyxCores : public WyxCoresIf {
public:
    std::vector<std::string> programSources;
    bool deflated = false;
    std::optional<WyxProgramImage> selectedProgram;
    std::optional<WyxSlotPosition> slotPosition;
    std::vector<std::string> calls;

    bool IsWyxProgramSource(const std::string& file) const override {
        for (const std::string& source : programSources) {
            if (StrEqualNoCase(source, file))
                return true;
        }
        return false;
    }
    bool IsWyxImageDeflated() override { return deflated; }
    bool FindSelectedWyxProgram(WyxProgramImage& program) const override {
        if (!selectedProgram)
            return false;
        program = *selectedProgram;
        return true;
    }
    bool SelectedSlotPosition(WyxSlotPosition& position) const override {
        if (!slotPosition)
            return false;
        position = *slotPosition;
        return true;
    }
    void AttachLoadedProgram(int slot, const std::string& program) override {
        calls.push_back("AttachLoadedProgram " + std::to_string(slot) + " " + program);
    }
    void FillWyxCoreCombo() override { calls.push_back("FillWyxCoreCombo"); }
};

} // namespace qor::test

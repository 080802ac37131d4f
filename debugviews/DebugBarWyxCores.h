// The Wyx cores' run control put together with the debug bar: the bar's selection, combos,
// redraws and poll serve as the control's views, the bar's Wyx page commits through the control,
// and the bar's hooks that ask for the cores' states and the core combo reach it. The frame (or
// the session) creates one per bar and sets the source-view functions; the session start calls
// Control().FillWyxProgramCombo(), ResetWyxCores() and UpdateWyxCoreStates() through it. In a
// project the build pane loads a core from the Kyv image and asks the cores through WyxCoresIf.
#pragma once
#include "debug/views/WyxCoresIf.h"
#include "debug/wyx/WyxCoreControl.h"
#include "debugviews/DebugBarModel.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class DebugBarWyxCores : public wyx::WyxCoreViewsIf, public WyxCoresIf {
public:
    static constexpr int CoreCombo = 10301;
    static constexpr int ProgramCombo = 10334;

    // What the source and listing views and the build pane do for the cores; an empty function
    // does nothing (and a question answers no).
    struct ViewHooks {
        std::function<bool()> activeViewIsListing;
        std::function<void(int32_t lineIndex)> toggleSourceListing;
        std::function<bool(const std::string& file)> openSource;
        std::function<void(int32_t line)> showExecutionLine;
        std::function<void()> refreshWyxBreakpointMarkers;
        std::function<bool()> loadProjectWyxProgram;
        std::function<bool()> showProjectWyxLocation;
    };

    DebugBarWyxCores(DebugBarModel& bar, PromptIf& prompt);
    ~DebugBarWyxCores() override;
    DebugBarWyxCores(const DebugBarWyxCores&) = delete;
    DebugBarWyxCores& operator=(const DebugBarWyxCores&) = delete;

    wyx::WyxCoreControl& Control() { return control_; }
    // The user chose an entry of the program combo (-1: none).
    void ProgramChosen(int entry);
    ViewHooks& Hooks() { return hooks_; }

    // WyxCoreViewsIf.
    int SelectedSlot() const override { return bar_.SelectedWyxCore(); }
    void SelectSlot(int slot) override;
    void FillWyxCoreCombo() override;
    void SetProgramEntries(const std::vector<std::string>& entries) override;
    void SelectProgramEntry(int entry) override;
    std::string ProgramComboText() const override;
    void RefreshDisplay() override { bar_.RefreshDisplay(); }
    void ShowStatus(const std::string& text) override { bar_.ShowStatus(text); }
    void StartPoll() override;
    void RefreshWatch() override;
    void HideHoverTip() override;
    bool ActiveViewIsListing() const override;
    void ToggleSourceListing(int32_t lineIndex) override;
    bool OpenSource(const std::string& file) override;
    void ShowExecutionLine(int32_t line) override;
    void RefreshWyxBreakpointMarkers() override;
    bool LoadProjectWyxProgram() override;
    bool ShowProjectWyxLocation() override;
    void RefreshDebugViews(bool rebuildCallStack) override;

    // WyxCoresIf (FillWyxCoreCombo above serves both).
    bool IsWyxProgramSource(const std::string& file) const override;
    bool IsWyxImageDeflated() override { return control_.IsWyxImageDeflated(); }
    bool FindSelectedWyxProgram(WyxProgramImage& program) const override;
    bool SelectedSlotPosition(WyxSlotPosition& position) const override;
    void AttachLoadedProgram(int slot, const std::string& program) override;

private:
    DebugBarModel& bar_;
    wyx::WyxCoreControl control_;
    ViewHooks hooks_;
    std::vector<std::string> programs_;
    int selectedProgram_ = -1;
};

} // namespace qor

// The main frame's debugger panes; see FrameDebugBar.h.
#include "shell/wx/app/FrameDebugBar.h"

#include "common/TargetProfile.h"
#include "debugviews/IShell.h"
#include "debugviews/wx/CDebugWyx.h"
#include "debugviews/wx/CWatchN.h"
#include "debugviews/wx/SynthesisPageEvents.h"
#include "project/ProjectModel.h"
#include "shell/services/MainFrameServices.h"

#include <wx/sizer.h>
#include <wx/window.h>

namespace qor {

std::string FrameProjectPaneHost::ProjectFolder() const {
    return project_.AssemblerProjectFolder();
}

std::string FrameProjectPaneHost::ProjectName() const {
    return project_.AssemblerProjectName();
}

std::string FrameProjectPaneHost::TargetProfileText() const {
    return FormatTargetProfile(model_.Configuration().Profile);
}

// A text set through SetXdataPageText wins over the shell's default; setting an empty text brings
// the default back.
std::string FrameProjectPaneHost::XdataPageText() const {
    return xdataPage_.empty() ? shell_.Folders().xdataPage : xdataPage_;
}

namespace {

// Makes the child fill its pane. The parent takes over the sizer, and Layout is called because the
// child may arrive when the pane already has its size and no size event follows.
void Fill(wxWindow* parent, wxWindow* child) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(child, 1, wxEXPAND);
    parent->SetSizer(sizer);
    parent->Layout();
}

} // namespace

FrameDebugBar::~FrameDebugBar() {
    // The memory views hold references to the watch environment and the file chooser, so they
    // close while both still exist.
    memoryViews_.reset();
    // Nothing makes the bar again while the parts go.
    if (bar_) {
        // This hook and the on-demand view both lead to BarWindow(), which would make a new window
        // if called after the delete below.
        bar_->Hooks().fillWyxCoreCombo = nullptr;
        bar_->SetView(nullptr);
    }
    // Deleting a window takes it out of its parent, so the parent does not delete it again. Either
    // pointer is null if its window was never made.
    delete barWindow_;
    delete output_;
}

// The order matters: the later models take references to the earlier ones, such as the watch lists
// to the environment and the pane to host_ and views_. The windows need these models, so Output()
// and BarWindow() may only be called after this.
void FrameDebugBar::Attach(const FrameDebugBarParts& parts, wxWindow* barParent, wxWindow* outputParent) {
    host_ = std::make_unique<FrameProjectPaneHost>(parts.project, parts.model, parts.shell);
    views_ = std::make_unique<FrameSourceViews>(parts.openDocument, parts.activeView);
    watchEnvironment_ = std::make_unique<WatchEnvironment>(parts.info);
    watch1_ = std::make_unique<WatchTreeModel>(*watchEnvironment_, true);
    watch2_ = std::make_unique<WatchTreeModel>(*watchEnvironment_, true);
    pane_ = std::make_unique<ProjectPaneModel>(
        ProjectPaneServices{*host_, parts.symbols, parts.documents, *views_, parts.prompt});
    pane_->SetWatchLists(watch1_.get(), watch2_.get());
    bar_ = std::make_unique<DebugBarModel>(DebugBarServices{parts.shell, parts.prompt, parts.timers});
    barParent_ = barParent;
    barView_ = std::make_unique<DebugBarViewOnDemand>([this]() -> DebugBarViewIf& { return BarWindow(); });
    bar_->SetView(barView_.get());
    bar_->OnCreated();
    bar_->Hooks().fillWyxCoreCombo = [this] { BarWindow().FillCoreCombo(); };
    bar_->Hooks().refreshWatch = [this] { pane_->RefreshWatch(); };
    service_.Attach(bar_.get(), pane_.get());

    chooser_ = std::make_unique<WxFileChooser>(outputParent);
    // When the shell has no such history there are no memory views, and the two service callbacks
    // and the refresh hook below are not set here.
    if (LruList* history = parts.shell.History(IShell::QuickWatchHistory)) {
        memoryViews_ = std::make_unique<FrameMemoryViews>(barParent, *watchEnvironment_, *history, *chooser_);
        // The project's name and folder are read when a view opens, so they are those of the
        // project loaded then.
        service_.openMemoryView = [this](bool newWindow, const std::optional<std::string>& expression) {
            memoryViews_->Open(newWindow, expression, host_->ProjectName(), host_->ProjectFolder());
        };
        service_.closeAllMemoryViews = [this] { memoryViews_->CloseAll(); };
        bar_->Hooks().refreshMemoryViews = [this] { memoryViews_->Refresh(); };
    }
    outputParent_ = outputParent;
    synthesis_ = std::make_unique<SynthesisPage>(*bar_, *barView_);
    bar_->Hooks().readSynthesisSlot = [this] { synthesis_->ReadSynthesisSlot(); };
}

CWatchN& FrameDebugBar::Output() {
    if (output_)
        return *output_;
    output_ = new CWatchN(outputParent_, *pane_, *watch1_, *watch2_, *chooser_);
    // Compares by the order of the run states: Halted and the states with higher values allow a
    // trace. A new state has to be placed in the enumeration with this in mind.
    output_->traceAllowed = [this] { return bar_->GetRunState() >= DebugBarModel::Halted; };
    Fill(outputParent_, output_);
    // output_ is already set here, so a callback that calls Output() gets this window and does not
    // make a second one.
    if (outputMade)
        outputMade(*output_);
    return *output_;
}

CDebugWyx& FrameDebugBar::BarWindow() {
    if (barWindow_)
        return *barWindow_;
    barWindow_ = new CDebugWyx(barParent_, *bar_);
    // Uses synthesis_, which Attach makes near its end.
    BindSynthesisPage(*barWindow_, *synthesis_);
    Fill(barParent_, barWindow_);
    if (barMade)
        barMade(*barWindow_);
    return *barWindow_;
}

} // namespace qor

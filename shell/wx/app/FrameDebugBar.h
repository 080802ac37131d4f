// The main frame's debugger panes: the Wyx debug bar (pane "debugbar") and the output pane of
// assembler projects (pane "output"), their models, and the debug-views service the frame's
// commands reach them through. The service exists from the start, so the command map can route
// to it; the models are made once the frame's shell and build hooks exist, the two windows when
// first shown or, for the bar, first drawn into (they are costly, and hidden until a debug
// session or an assembler project asks for them).
#pragma once
#include "asm/object/ProgramSymbolDirectory.h"
#include "debugviews/DebugBarModel.h"
#include "debugviews/DebugBarViewOnDemand.h"
#include "debugviews/ProjectPaneModel.h"
#include "debugviews/SynthesisPage.h"
#include "debugviews/WatchEnvironment.h"
#include "debugviews/WatchTreeModel.h"
#include "platform/wx/WxFileChooser.h"
#include "shell/frame/DebugBarService.h"
#include "shell/frame/FrameSourceViews.h"
#include "shell/wx/app/FrameMemoryViews.h"

#include <functional>
#include <memory>
#include <string>

class wxWindow;

namespace qor {

class CDebugWyx;
class CQorView;
class CWatchN;
class DocumentsIf;
class FrameProjectIf;
class IShell;
class ProjectModel;
class PromptIf;
class TimerHostIf;

struct FrameDebugBarParts {
    IShell& shell;
    PromptIf& prompt;
    TimerHostIf& timers;
    DocumentsIf& documents;
    FrameProjectIf& project;
    const ProjectModel& model;
    DebugInfo& info;
    // The program symbol directory of the stand-alone program, which the output pane lists.
    const ProgramSymbolDirectory& symbols;
    std::function<bool(const std::string&)> openDocument;
    std::function<CQorView*()> activeView;
};

// What the output pane reads of the frame: the assembler project and the profile.
class FrameProjectPaneHost : public ProjectPaneHostIf {
public:
    FrameProjectPaneHost(FrameProjectIf& project, const ProjectModel& model, IShell& shell)
        : project_(project), model_(model), shell_(shell) {}
    std::string ProjectFolder() const override;
    std::string ProjectName() const override;
    std::string TargetProfileText() const override;
    std::string XdataPageText() const override;
    void SetXdataPageText(const std::string& text) override { xdataPage_ = text; }

private:
    FrameProjectIf& project_;
    const ProjectModel& model_;
    IShell& shell_;
    std::string xdataPage_;
};

class FrameDebugBar {
public:
    FrameDebugBar() = default;
    // The windows go first: they reach into the models while they close.
    ~FrameDebugBar();
    FrameDebugBar(const FrameDebugBar&) = delete;
    FrameDebugBar& operator=(const FrameDebugBar&) = delete;

    DebugBarService& Service() { return service_; }

    // Makes the models; the windows are made in the panes' windows on demand.
    void Attach(const FrameDebugBarParts& parts, wxWindow* barParent, wxWindow* outputParent);

    DebugBarModel* Bar() { return bar_.get(); }
    ProjectPaneModel* Pane() { return pane_.get(); }
    // The output pane's two watch lists.
    WatchTreeModel* FirstWatch() { return watch1_.get(); }
    WatchTreeModel* SecondWatch() { return watch2_.get(); }
    // The output pane's window, made on the first call after Attach.
    CWatchN& Output();
    bool OutputMade() const { return output_ != nullptr; }
    // Runs once the output pane's window has been made.
    std::function<void(CWatchN&)> outputMade;
    // The debug bar's window, made on the first call after Attach.
    CDebugWyx& BarWindow();
    // Runs once the bar's window has been made.
    std::function<void(CDebugWyx&)> barMade;
    // The source views as the debugger panes reach them; null before Attach.
    SourceViewIf* SourceViews() { return views_.get(); }
    // The target the output pane's watches and the memory views read; null: none.
    void SetWatchTarget(ITargetAccess* target) {
        if (watchEnvironment_)
            watchEnvironment_->target = target;
    }

private:
    DebugBarService service_;
    std::unique_ptr<FrameProjectPaneHost> host_;
    std::unique_ptr<FrameSourceViews> views_;
    std::unique_ptr<WatchEnvironment> watchEnvironment_;
    std::unique_ptr<WatchTreeModel> watch1_, watch2_;
    std::unique_ptr<ProjectPaneModel> pane_;
    std::unique_ptr<DebugBarModel> bar_;
    std::unique_ptr<DebugBarViewOnDemand> barView_;
    std::unique_ptr<SynthesisPage> synthesis_;
    std::unique_ptr<WxFileChooser> chooser_;
    std::unique_ptr<FrameMemoryViews> memoryViews_;
    CWatchN* output_ = nullptr; // children of the panes' windows
    CDebugWyx* barWindow_ = nullptr;
    wxWindow* barParent_ = nullptr;
    wxWindow* outputParent_ = nullptr;
};

} // namespace qor

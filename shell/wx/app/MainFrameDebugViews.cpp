// The debugger views' side of the main frame: the shell and the build hooks they are written
// against, and the watch list on the build pane's Watch tab, refreshed by the pane (its "Watch
// Refresh" button and "Hex" box) in the scope of the active source view.
#include "debug/info/CStep.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/CBuildHooks.h"
#include "debugviews/WatchTreeModel.h"
#include "debugviews/wx/CSymbolListView.h"
#include "shell/documents/ToggleSourceListing.h"
#include "shell/frame/FrameDebugSession.h"
#include "shell/frame/FrameShell.h"
#include "shell/wx/app/FrameProjectServices.h"
#include "shell/wx/app/MainFrame.h"
#include "shell/wx/app/QorApp.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "shell/wx/dialogs/WxLocationChooser.h"

#include <wx/sizer.h>

namespace qor {

void CMainFrame::AttachDebugViews() {
    BuildPaneModel& pane = buildPane_->Model();
    locationChooser_ = std::make_unique<WxLocationChooser>(this, [this] { return project_.ProjectFolder(); });
    AttachListingQueries();
    debugShell_ = std::make_unique<FrameShell>(
        FrameShellParts{*listingParts_, model_, pane.Debug(), projectServices_->Histories(), *locationChooser_,
                        [this](int32_t total) { BeginStatusProgress(total); },
                        [this](int32_t position) { SetStatusProgress(position); },
                        [this] { return static_cast<int>(app_.Settings().com); },
                        [this] {
                            TargetAccess* access = debugSession_ ? debugSession_->Access() : nullptr;
                            return access ? access->Link().InterfaceKind() : MSComm::InterfaceClosed;
                        }});
    CBuildDebuggerServices services;
    services.refreshDebugViews = [&pane](bool withStack) { pane.RefreshDebugViews(withStack); };
    services.listing = listing_.get();
    buildHooks_ = std::make_unique<CBuildHooks>(pane.Debug(), std::move(services));

    watchEnvironment_ = std::make_unique<WatchEnvironment>(pane.Debug().Info());
    watchEnvironment_->map = &pane.Debug().Map();
    watchList_ = std::make_unique<WatchTreeModel>(*watchEnvironment_, true);
    // A project restored before the list was made hands over its watches now.
    projectServices_->Watches().Attach(watchList_.get());
    // The list's window comes with the pane's controls; the watches it shows are the model's.
    buildPane_->WhenMade([this] {
        wxPanel& page = buildPane_->WatchPage();
        watchView_ = new CSymbolListView(&page, wxID_ANY, *watchList_);
        page.GetSizer()->Add(watchView_, 1, wxEXPAND);
        watchView_->Sync();
    });
    auto listFormat = [this] { return static_cast<WatchFormat>(buildPane_->Model().WatchFormat()); };
    pane.refreshDebugViews = [this, listFormat](bool) {
        const ScopePosition scope = debugShell_->ExpressionScope();
        watchEnvironment_->scopeFile = scope.file;
        watchEnvironment_->scopeLine = scope.line;
        if (watchView_)
            watchView_->UpdateValues(listFormat());
    };
    pane.reparseSymbolLists = [this, listFormat] {
        watchList_->ReparseAndUpdate(listFormat());
        if (watchView_)
            watchView_->Sync();
    };
}

} // namespace qor

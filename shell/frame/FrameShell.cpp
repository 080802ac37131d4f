// The frame's state and windows handed to the debugger views.
#include "shell/frame/FrameShell.h"

#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "debug/info/CBuild.h"
#include "platform/Prompt.h"
#include "platform/TextHistories.h"
#include "project/ProjectModel.h"
#include "shell/documents/QorDoc.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/QorView.h"
#include "shell/editor/EditorControl.h"

namespace qor {

// Valid, library and trace flags count only while a project is open, so values the model holds
// without one do not show through. The session and Wyx flags are read regardless of a project.
// assemblerProjectOpen needs projectMode to be false, so the two are not reported together even if
// an assembler project still has a name.
ShellModes FrameShell::Modes() const {
    const FrameProjectIf& project = parts_.listing.project;
    ShellModes modes;
    modes.projectMode = project.ProjectOpen();
    modes.projectValid = modes.projectMode && parts_.model.State().ProjectValid;
    modes.libraryMode = modes.projectMode && project.LibraryMode();
    modes.debugSessionActive = parts_.listing.views.documents.Frame().DebugSessionRunning();
    modes.traceConfigured = modes.projectMode && parts_.model.Configuration().TraceEnabled != 0;
    modes.debugInfoHasWyx = parts_.debug.WyxProgramPresent();
    modes.assemblerProjectOpen = !modes.projectMode && !project.AssemblerProjectName().empty();
    return modes;
}

// The COM port and the interface kind come from optional callbacks; when one is unset, its field
// keeps the default that ShellTarget gives it. The chip fields are filled in either case.
ShellTarget FrameShell::Target() const {
    ShellTarget target;
    if (parts_.comPort)
        target.comPort = parts_.comPort();
    if (parts_.interfaceKind)
        target.interfaceKind = parts_.interfaceKind();
    // Without a project a stand-alone program is debugged on the frame's configuration all the
    // same (the session starts with its profile): the bar must know that chip's cores and family.
    const TargetProfile& profile = parts_.model.Configuration().Profile;
    target.chipClass = profile.cpu;
    target.codeMappingMode = profile.codeMapping;
    return target;
}

CallStackEntries FrameShell::CallEntries() const {
    return parts_.debug.CallStack();
}

// The assembler project's folder and name are set before the early return because they matter when
// no project is open. The remaining fields then stay at their defaults, so a caller does not get
// folders from a configuration that belongs to no open project.
ShellFolders FrameShell::Folders() const {
    const FrameProjectIf& project = parts_.listing.project;
    ShellFolders folders;
    folders.assemblerProjectFolder = project.AssemblerProjectFolder();
    folders.assemblerProjectName = project.AssemblerProjectName();
    if (!project.ProjectOpen())
        return folders;
    const ProjectConfiguration& configuration = parts_.model.Configuration();
    folders.projectName = parts_.model.State().ProjectName;
    folders.projectFolder = project.ProjectFolder();
    folders.outputFolder = configuration.TargetDir;
    folders.includeFolders = configuration.IncludeFolders;
    // The page is the upper 16 bits of the address: 0x00021000 >> 16 is 2, which gives "0002". The
    // cast to unsigned makes the shift fill with zeros, so an address with its top bit set does
    // not turn into a negative page.
    folders.xdataPage = HexToStringWidth(static_cast<uint32_t>(configuration.Xdata) >> 16, 4);
    return folders;
}

ScopePosition FrameShell::ExpressionScope() const {
    ScopePosition scope;
    if (CQorView* view = parts_.listing.activeView ? parts_.listing.activeView() : nullptr) {
        scope.file = view->Document().Path();
        scope.line = view->Editor().GetCurrentLine();
    }
    return scope;
}

// Compares ignoring case and returns a pointer into the frame's own histories, so the caller must
// not delete it. Any other name gives null, which callers have to expect.
LruList* FrameShell::History(std::string_view name) {
    TextHistories& histories = parts_.histories;
    for (LruList* list : {&histories.quickWatch, &histories.find, &histories.replace})
        if (StrEqualNoCase(list->Name(), name))
            return list;
    return nullptr;
}

void FrameShell::SetStatusText(const std::string& text) {
    parts_.listing.prompt.SetStatusText(text);
}

// Both progress calls do nothing when the frame has set no function for them, so a caller can
// report progress without asking whether a bar exists.
void FrameShell::BeginStatusProgress(int total) {
    if (parts_.beginProgress)
        parts_.beginProgress(total);
}

void FrameShell::SetStatusProgress(int position) {
    if (parts_.setProgress)
        parts_.setProgress(position);
}

// The returned adapter belongs to this object and refers to the view it was made for. A later call
// that finds another active view, or none, destroys it, so a pointer must not be kept across a
// change of the active view.
ShellViewIf* FrameShell::ActiveView() {
    CQorView* view = parts_.listing.activeView ? parts_.listing.activeView() : nullptr;
    if (view == nullptr) {
        active_.reset();
        activeView_ = nullptr;
        return nullptr;
    }
    // Callers keep the view while they ask other things that ask for it again: the adapter of
    // the same view stays the same.
    if (!active_ || activeView_ != view) {
        // The adapter and the view it stands for are replaced together, since activeView_ is what
        // the next call compares to decide whether active_ can be reused.
        active_ = std::make_unique<QorViewShellView>(*view);
        activeView_ = view;
    }
    return active_.get();
}

bool FrameShell::IsActiveViewAppListing() const {
    CQorView* view = parts_.listing.activeView ? parts_.listing.activeView() : nullptr;
    return view != nullptr && view->Document().IsApplicationListing();
}

bool FrameShell::IsActiveViewSrcListing() const {
    CQorView* view = parts_.listing.activeView ? parts_.listing.activeView() : nullptr;
    return view != nullptr && view->Document().IsAssemblerProjectListing();
}

void FrameShell::ToggleSourceListing(int32_t line) {
    qor::ToggleSourceListing(parts_.listing, line);
}

// Visits the first view of each document, not further views of the same one. Null documents and
// views that are not source views are skipped. The marker methods below all go through here.
void FrameShell::ForEachView(const std::function<void(CQorView& view)>& visit) const {
    for (CQorDoc* document : parts_.listing.views.documents.Documents())
        if (CQorView* view = document != nullptr ? AsQorView(document->GetFirstView()) : nullptr)
            visit(*view);
}

void FrameShell::ClearIpMarkers() {
    ForEachView([](CQorView& view) {
        IEditorControl& editor = view.Editor();
        editor.MarkerDeleteAll(EditorMarker::ExecutionLine);
        editor.MarkerDeleteAll(EditorMarker::DebugPosition);
        editor.MarkerDeleteAll(EditorMarker::ListingExecutionLine);
    });
}

void FrameShell::MarkListingBreakpoint(int32_t address, int32_t lineIndex, const std::string& file, int32_t line,
                                       int marker) {
    ForEachView([&](CQorView& view) {
        if (view.Document().IsApplicationListing() && lineIndex >= 0)
            view.Editor().AddMarker(lineIndex, address, marker);
        else if (line >= 0 && !file.empty() && IsSameFile(view.Document().Path(), file))
            view.Editor().AddMarker(line, address, marker);
    });
}

// Chooses views and lines by the same tests as MarkListingBreakpoint, so it must be given the same
// line numbers as the marking call. The address plays no part, and only the KyvBreakpoint marker
// is removed; others on the line stay.
void FrameShell::UnmarkListingBreakpoint(int32_t, int32_t lineIndex, const std::string& file, int32_t line) {
    ForEachView([&](CQorView& view) {
        if (view.Document().IsApplicationListing() && lineIndex >= 0)
            view.Editor().DeleteMarker(lineIndex, EditorMarker::KyvBreakpoint);
        else if (line >= 0 && !file.empty() && IsSameFile(view.Document().Path(), file))
            view.Editor().DeleteMarker(line, EditorMarker::KyvBreakpoint);
    });
}

void FrameShell::RestoreBreakpointMarkers() {
    if (DebuggerServiceIf* debugger = parts_.listing.views.debugger)
        debugger->RestoreBreakpointMarkers();
}

} // namespace qor

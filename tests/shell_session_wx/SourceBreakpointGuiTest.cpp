// A margin breakpoint in a real source view over the frame's debugger service and a session on
// the simulated chip: Start Target on the app fixture project opens main.s in the view, a double
// click in the margin of the LCALL line marks the breakpoint there, Go stops the core on it with
// the execution marker on the same line, and a picture of the view is taken.
#include "WxTestApp.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "debugviews/CBuildHooks.h"
#include "debugviews/SourceLocations.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/frame/FrameDebuggerService.h"
#include "shell/wx/documents/WxSourceView.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell_session/SessionRig.h"
#include "tests/shell_wx/documents/FrameViewWindows.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <wx/frame.h>
#include <wx/stc/stc.h>

using namespace qor;

namespace {

namespace id = DebugBarCommandId;

// The LCALL line of main.s (0-based), where the core stops at 0x405.
constexpr int CallLine = 8;

bool HasMarker(wxStyledTextCtrl& control, int line, int marker) {
    return (static_cast<unsigned>(control.MarkerGet(line)) >> marker) & 1u;
}

// One press in the margin as the control reports it.
void MarginClick(wxStyledTextCtrl& control, int line) {
    wxStyledTextEvent click(wxEVT_STC_MARGINCLICK, control.GetId());
    click.SetEventObject(&control);
    click.SetMargin(1);
    click.SetPosition(control.PositionFromLine(line));
    control.ProcessWindowEvent(click);
}

TEST(DebugSessionGui, AMarginBreakpointInARealViewStopsGoWithTheExecutionMarkerThere) {
    QOR_REQUIRE_WX();
    // The views' document world goes before the rig, whose session opens its documents.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Qorlan source breakpoint", wxDefaultPosition, wxSize(720, 360));
    qor::test::RecordingDocumentFrame documentFrame;
    ScriptedPrompt prompt;
    qor::test::FaultySourceFiles files;
    qor::test::ScriptedViewDialogs dialogs;
    qor::test::RecordingSourceViewFrame viewFrame;
    test::FrameViewWindows windows;
    windows.frame = frame;
    windows.dialogs = &dialogs;
    documentFrame.projectOpen = true;
    CQorMultiDocTemplate documents(documentFrame, windows, prompt, files);
    SourceViewContext context(documents, viewFrame);
    windows.documents = &documents;
    windows.context = &context;

    test::SessionRig rig(true, [&documents](FrameDebugSessionParts& parts) {
        parts.openDocument = [&documents](const std::string& path) {
            return documents.OpenDocumentFile(path) != nullptr;
        };
    });
    ASSERT_TRUE(rig.ok);
    ProgramSymbolDirectory symbols;
    CBuildDebuggerServices hookServices;
    hookServices.listing = rig.listing.get();
    CBuildHooks buildHooks(*rig.debug, hookServices);
    SourceLocationResolver locations(SourceLocationServices{rig.shell, buildHooks, symbols, rig.listingBar});
    FrameDebuggerServiceParts parts(*rig.session, *rig.bar, *rig.debug, *rig.listing, rig.sim.Prompt());
    parts.locations = &locations;
    parts.debugFiles = [&rig] {
        return std::optional<DebugFileLocation>(DebugFileLocation{rig.folder + "build/app.hex", rig.folder});
    };
    parts.projectChipFamily = [] { return 0u; };
    const auto eachView = [&windows](const std::function<void(CQorView&)>& visit) {
        for (auto& [document, page] : windows.pages)
            visit(*AsQorView(document->GetFirstView()));
    };
    parts.placeBreakpointMarkers = [&] { eachView([](CQorView& view) { view.PlaceKyvBreakpointMarkers(); }); };
    parts.refreshDebugMarkers = [&] { eachView([](CQorView& view) { view.RefreshDebugMarkers(); }); };
    FrameDebuggerService service(std::move(parts));
    context.debugger = &service;
    service.LoadDebugFile();
    frame->Show();
    test::SettleWx(100);

    documentFrame.debugRunning = true;
    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    CQorDoc* document = documents.Documents().empty() ? nullptr : documents.Documents().front();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Path(), rig.folder + "src/main.s");
    wxStyledTextCtrl& control = *windows.pages.at(document)->Editor().Control();
    test::SettleWx(50);
    // Start Target stopped at main: the marker on its first instruction.
    EXPECT_TRUE(HasMarker(control, CallLine - 1, EditorMarker::ExecutionLine));

    // The double click in the margin: the press, then the control's report of it twice.
    MarginClick(control, CallLine);
    MarginClick(control, CallLine);
    test::SettleWx(50);
    ASSERT_EQ(service.KyvBreakpoints().size(), 1u);
    EXPECT_EQ(service.KyvBreakpoints()[0].sourceLine, CallLine);
    EXPECT_TRUE(HasMarker(control, CallLine, EditorMarker::KyvBreakpoint));
    EXPECT_FALSE(HasMarker(control, CallLine - 1, EditorMarker::KyvBreakpoint));

    ASSERT_TRUE(rig.bar->RunCommand(id::Go));
    const bool halted = test::WaitUntil([&] {
        rig.bar->OnTimer();
        return rig.bar->GetRunState() >= DebugBarModel::Halted;
    });
    ASSERT_TRUE(halted) << ::testing::PrintToString(rig.sim.Transcript());
    EXPECT_EQ(rig.Ip(), 0x405u);
    test::SettleWx(100);
    EXPECT_TRUE(HasMarker(control, CallLine, EditorMarker::ExecutionLine));
    EXPECT_FALSE(HasMarker(control, CallLine - 1, EditorMarker::ExecutionLine));
    EXPECT_TRUE(HasMarker(control, CallLine, EditorMarker::KyvBreakpoint));
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "source-breakpoint.png", error)) << error;

    rig.session->StopSession();
    documentFrame.debugRunning = false;
    context.debugger = nullptr;
    for (CQorDoc* open : documents.Documents())
        documents.CloseDocument(*open);
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace

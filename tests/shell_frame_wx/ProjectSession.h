// A project built headless with qorbuild, as a user builds it on the command line, then opened in
// the running program from its command line and debugged against the simulated chip (kyvsim
// behind COM1): Debug > Start Target halts at main. What such tests read from the
// windows: the execution mark, the Call Stack tab's rows, the Watch tab's values.
#pragma once
#include "QorlanInProcess.h"

#include "platform/wx/WxControlFactory.h"
#include "shell/documents/QorDoc.h"
#include "shell/editor/EditorControl.h"
#include "shell/frame/FrameCommands.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>
#include <wx/listctrl.h>
#include <wx/notebook.h>

namespace qor::test {

// The line of the active editor's execution mark, -1 without one.
inline int ExecutionMarkLine(QorlanInProcess& qorlan) {
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    return editor ? editor->MarkerNext(0, 1 << EditorMarker::ExecutionLine) : -1;
}

// The build pane's page that holds the window, chosen as the user clicks its tab.
inline void ChooseTabOf(QorlanInProcess& qorlan, wxWindow* window) {
    for (wxWindow* page = window; page && page->GetParent(); page = page->GetParent())
        if (auto* tabs = dynamic_cast<wxNotebook*>(page->GetParent())) {
            const int index = tabs->FindPage(page);
            if (index >= 0 && tabs->GetSelection() != index)
                tabs->SetSelection(static_cast<size_t>(index));
            break;
        }
    qorlan.Settle();
}

// The Call Stack tab's rows as the list shows them (function column).
inline std::vector<std::string> ShownCallStack(QorlanInProcess& qorlan) {
    auto* list = dynamic_cast<wxListCtrl*>(qorlan.Frame().FindWindow(1150));
    if (!list)
        return {"no Call Stack list"};
    ChooseTabOf(qorlan, list);
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.push_back(list->GetItemText(row, 3).ToStdString());
    return rows;
}

// The Watch tab's list: the editable list of expressions.
inline wxListCtrl* WatchList(wxWindow* window) {
    if (auto* list = dynamic_cast<wxListCtrl*>(window);
        list && list->GetColumnCount() == 3 && list->GetName() != "Call Stack") {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        if (list->GetColumn(0, column) && column.GetText() == "Expression" && list->IsShownOnScreen())
            return list;
    }
    for (wxWindow* child : window->GetChildren())
        if (wxListCtrl* found = WatchList(child))
            return found;
    return nullptr;
}

// The value the Watch tab shows for the expression, "" when it has no such row.
inline std::string WatchValue(QorlanInProcess& qorlan, const std::string& expression) {
    wxListCtrl* list = WatchList(&qorlan.Frame());
    if (!list)
        return "";
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, 0).Trim(false).ToStdString() == expression)
            return list->GetItemText(row, 1).ToStdString();
    return "";
}

// Every row of the Watch tab, "expression = value", for a failure message.
inline std::string WatchRows(QorlanInProcess& qorlan) {
    wxListCtrl* list = WatchList(&qorlan.Frame());
    if (!list)
        return "no Watch list\n";
    std::string text;
    for (long row = 0; row < list->GetItemCount(); ++row)
        text += list->GetItemText(row, 0).ToStdString() + " = " + list->GetItemText(row, 1).ToStdString() + "\n";
    return text;
}

// The fixture project copied to a scratch folder and built there with qorbuild.
inline std::string BuildFixtureProject(const std::string& fixture, const std::string& scratch) {
    const std::string folder = ScratchFolder(scratch);
    std::filesystem::copy(FixturePath(fixture), folder, std::filesystem::copy_options::recursive);
    ProgramRequest request;
    request.argv = {QORBUILD_PROGRAM, "--rebuild", fixture + ".dcp"};
    request.workingFolder = folder;
    request.timeout = std::chrono::seconds(600); // sanitized tools on a loaded machine
    const ProgramResult built = RunProgram(request);
    EXPECT_EQ(built.exitStatus, 0) << built.output << built.errors;
    EXPECT_NE(built.output.find("Build completed 0 Error(s)"), std::string::npos) << built.output;
    return folder;
}

inline bool ProjectSessionHalted(QorlanInProcess& qorlan) {
    wxWindow* ip = qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(10102));
    return ip && ip->IsShownOnScreen() && qorlan.MenuEnabled(FrameCommandId::StepOver);
}

// The simulated chip started with its arguments (chip and board, as the project's target), the
// project opened from the command line and Debug > Start Target: the session halts at main.
// Skips without a display.
inline void StartProjectSession(QorlanInProcess& qorlan, KyvSimProcess& sim, const std::string& project,
                                const std::vector<std::string>& chipAndBoard) {
    std::string error;
    ASSERT_TRUE(sim.Start(chipAndBoard, error)) << error;
    sim.UseAsComPort(1);
    std::string why;
    if (!qorlan.Start({project}, why))
        GTEST_SKIP() << why;
    // The project is open once its tree lists its files.
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Shown().find("\ntree ") != std::string::npos; }))
        << qorlan.Shown();
    qorlan.Dialogs().ClearSeen();
    // The simulated board carries external memories that the project does not describe; the
    // session asks whether to go on, and the user goes on.
    qorlan.Dialogs().Answer("Continue debugging anyway?", wxID_YES);
    qorlan.Command(FrameCommandId::StartTarget);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return ProjectSessionHalted(qorlan); }, std::chrono::seconds(120)))
        << qorlan.Shown();
}

} // namespace qor::test

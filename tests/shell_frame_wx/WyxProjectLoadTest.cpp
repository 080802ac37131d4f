// A project's Wyx program loaded into a core of the simulated chip as the user loads it: the
// project (a Kyv program that carries a Wyx program, for a QORC231 with its Wyx cores) built
// with Build > Rebuild All in the running program, Debug > Start Target against kyvsim behind
// COM1, the program chosen in the debug bar's program list and the bar's load button pressed.
// The core's memory in the simulated chip then holds the program's words as the build's listing
// shows them, the core stands halted at the program's start, and the program's source, opened,
// marks the core's line.
#include "ProjectSession.h"
#include "SessionEnd.h"
#include "StandaloneSession.h"

#include "tests/support/TestFiles.h"
#include "tests/support/kyvsim/KyvSimControlClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/choice.h>

namespace qor {
namespace {

using test::WyxIpField;
// The program memory of core 63, the bar's first slot, as the chip's control socket names it.
constexpr const char* FirstCoreMemory = "83F0000";

// The Wyx words of the program as the listing shows them: ">ADR<tab>WORD".
std::vector<std::string> ListedWyxWords(const std::string& listing) {
    std::vector<std::string> words;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() >= 11 && line[0] == '>' && line[4] == '\t' &&
            line.find_first_not_of("0123456789ABCDEF", 1) == 4 && line.find_first_not_of("0123456789ABCDEF", 5) == 11)
            words.push_back(line.substr(5, 6));
    }
    return words;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

TEST(QorlanWyxProjectLoad, TheBarsLoadPutsTheProgramIntoTheCoreAndMarksItsStart) {
    const std::string folder = test::ScratchFolder("wyx-project-load");
    std::filesystem::copy(test::FixturePath("wyxload"), folder, std::filesystem::copy_options::recursive);
    // The control socket's path must stay short.
    char socketFolder[] = "/tmp/qorwyx.XXXXXX";
    ASSERT_NE(mkdtemp(socketFolder), nullptr);
    const std::string control = std::string(socketFolder) + "/control";

    test::QorlanInProcess qorlan("wyx-project-load");
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--chip", "QORC231", "--board", "usb3", "--control", control}, error)) << error;
    sim.UseAsComPort(1);
    std::string why;
    if (!qorlan.Start({folder + "wyxload.dcp"}, why)) {
        sim.Stop();
        std::filesystem::remove_all(socketFolder);
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Shown().find("\ntree ") != std::string::npos; }))
        << qorlan.Shown();

    // Build > Rebuild All.
    qorlan.Command(FrameCommandId::RebuildAll);
    const auto built = [&] {
        for (const std::string& line : qorlan.Frame().DescribeForReport())
            if (line.rfind("build Build completed 0 Error(s)", 0) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(qorlan.WaitUntil(built, std::chrono::seconds(120))) << qorlan.Shown();
    const std::vector<std::string> listed = ListedWyxWords(test::ReadFileBytes(folder + "build/main.lis"));
    ASSERT_EQ(listed.size(), 6u) << test::ReadFileBytes(folder + "build/main.lis");

    // Debug > Start Target: the session halts at main.
    qorlan.Dialogs().ClearSeen();
    qorlan.Dialogs().Answer("Continue debugging anyway?", wxID_YES);
    qorlan.Command(FrameCommandId::StartTarget);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return test::ProjectSessionHalted(qorlan); }, std::chrono::seconds(120)))
        << qorlan.Shown();

    test::KyvSimControlClient chip(control);
    ASSERT_TRUE(chip.Valid());
    const std::string coreMemory = std::string("dump dsp ") + FirstCoreMemory + " " + std::to_string(listed.size());
    const std::string before = chip.Ask(coreMemory);
    EXPECT_NE(before, Joined(listed));

    // The chip has Wyx cores: their page is there with the first core chosen.
    auto window = [&](int id) { return qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(id)); };
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        return window(DebugBarWyxCores::CoreCombo) && window(DebugBarWyxCores::CoreCombo)->IsShownOnScreen();
    })) << qorlan.Shown();

    // The project's program chosen in the program list, as the user picks it.
    auto* programs = dynamic_cast<wxChoice*>(window(DebugBarWyxCores::ProgramCombo));
    ASSERT_NE(programs, nullptr);
    const int entry = programs->FindString("CORE");
    ASSERT_NE(entry, wxNOT_FOUND) << programs->GetCount() << " entries";
    programs->SetSelection(entry);
    wxCommandEvent choose(wxEVT_CHOICE, programs->GetId());
    choose.SetEventObject(programs);
    choose.SetInt(entry);
    programs->ProcessWindowEvent(choose);

    // The bar's load button.
    auto* load = dynamic_cast<wxButton*>(window(DebugBarCommandId::WyxLoad));
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, load->GetId());
    click.SetEventObject(load);
    load->ProcessWindowEvent(click);

    // The core halts at the program's start, its memory holding the program's words.
    ASSERT_TRUE(qorlan.WaitUntil([&] { return test::Field(qorlan, WyxIpField)->IsEnabled(); })) << qorlan.Shown();
    EXPECT_TRUE(test::Field(qorlan, WyxIpField)->GetValue().EndsWith("000"))
        << test::Field(qorlan, WyxIpField)->GetValue();
    EXPECT_EQ(chip.Ask(coreMemory), Joined(listed));

    // The program's source is in front, the core's mark on its first instruction.
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Title() == "core.wyx";
    })) << qorlan.Shown();
    EXPECT_TRUE(qorlan.WaitUntil([&] {
        const int line = test::MarkedLine(qorlan, EditorMarker::WyxHaltedSelected);
        return line >= 0 && qorlan.ActiveEditor()->GetLine(line).Find("JMP\tMAIN") != wxNOT_FOUND;
    })) << test::MarkedLine(qorlan, EditorMarker::WyxHaltedSelected);
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());

    test::EndSessionAndClose(qorlan, sim);
    std::filesystem::remove_all(socketFolder);
}

} // namespace
} // namespace qor

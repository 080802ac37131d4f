// The Glyphkiln window on a display: a font file added for the run (its own face drawn), a size
// and a preset chosen, the export equal to glyphkiln-export's table of the same inputs and to
// FreeType's rendering of the file, a picture of the preview at zoom 3, a table too large for its
// offsets refused, the presets chosen through the selection box's own events and keys, and the
// settings kept by the close box but not by Exit.
#include "WxTestApp.h"
#include "glyphkiln/GlyphkilnSettings.h"
#include "glyphkiln/PatternPresets.h"
#include "glyphkiln/WindowPos.h"
#include "glyphkiln/wx/GkPreview.h"
#include "glyphkiln/wx/GlyphkilnFrame.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/glyphkiln/support/FreeTypeInk.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

namespace qor::glyphkiln {
namespace {

// A face of an installed family: the window must draw the file, not the installed regular face.
const std::string MonoFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf";

class GlyphkilnSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        QOR_REQUIRE_WX();
        configFolder_ = qor::test::ScratchFolder("config");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig_ = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", configFolder_.c_str(), 1);
    }

    void TearDown() override {
        if (oldConfig_) {
            setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        qor::test::SettleWx();
    }

    GlyphkilnFrame* OpenWindow() {
        auto* frame = new GlyphkilnFrame(GlyphkilnSettingsFile());
        frame->Show();
        qor::test::SettleWx(100);
        return frame;
    }

    SettingsStore StoredSettings() const {
        SettingsStore store;
        std::vector<std::string> problems;
        EXPECT_TRUE(store.Load(configFolder_ + "Qorlan/Glyphkiln.ini", problems));
        return store;
    }

    std::string configFolder_;
    std::optional<std::string> oldConfig_;
};

TEST_F(GlyphkilnSmoke, ExportsWhatTheExportProgramWritesAndShowsThePreview) {
    GlyphkilnFrame* frame = OpenWindow();
    ASSERT_TRUE(frame->AddTemporaryFonts({MonoFontFile}));
    EXPECT_EQ(frame->ChosenFace(), "DejaVu Sans Mono");
    EXPECT_EQ(StoredSettings().GetString(GlyphkilnSettingsSection, "Font", ""), "DejaVu Sans Mono");
    frame->TypeSize("12");
    frame->ChoosePatternPreset(0);
    EXPECT_EQ(frame->Pattern(), "0..9");
    EXPECT_EQ(frame->Preview()->Description().pointSize, 12);

    // The symbol of a table comes from its file name: both tables get the same name.
    const std::string fromWindow = qor::test::ScratchFolder("window") + "mono12.s";
    const std::string fromProgram = qor::test::ScratchFolder("program") + "mono12.s";
    ASSERT_EQ(frame->ExportTo(fromWindow).result, ExportFontResult::Written);
    qor::test::ProgramRequest request;
    request.argv = {
        GLYPHKILN_EXPORT_PROGRAM, "--font", MonoFontFile, "--size", "12", "--pattern", "0..9", "-o", fromProgram};
    // The program runs with the user's own configuration folder, not the test's scratch one:
    // fontconfig reads its per-user configuration from there.
    request.environment = qor::test::EnvironmentWith(
        {"XDG_CONFIG_HOME"},
        oldConfig_ ? std::vector<std::string>{"XDG_CONFIG_HOME=" + *oldConfig_} : std::vector<std::string>{});
    const qor::test::ProgramResult run = qor::test::RunProgram(request);
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    const std::string table = qor::test::ReadFileBytes(fromWindow);
    EXPECT_NE(table.find("DejaVu Sans Mono (12 Points)"), std::string::npos);
    EXPECT_EQ(table, qor::test::ReadFileBytes(fromProgram));
    test::ExpectTableInkIsFreeTypes(table, MonoFontFile, 12, test::Style::Regular, ParseCharacterPattern("0..9"));

    frame->ChooseZoom(3);
    EXPECT_EQ(frame->Preview()->Zoom(), 3);
    const std::string shot = qor::test::ScratchFolder("shots") + "glyphkiln-preview-zoom3.png";
    int ink = 0;
    // A window manager may map the window late; the picture is taken again until it shows.
    for (int attempt = 0; attempt < 5 && ink <= 2000; ++attempt) {
        frame->Raise();
        frame->Preview()->Refresh();
        frame->Preview()->Update();
        qor::test::SettleWx(300);
        std::string error;
        ASSERT_TRUE(SaveWindowScreenshot(frame->Preview(), shot, error)) << error;
        wxImage picture;
        ASSERT_TRUE(picture.LoadFile(shot, wxBITMAP_TYPE_PNG));
        ink = 0;
        for (int y = 0; y < picture.GetHeight(); ++y) {
            for (int x = 0; x < picture.GetWidth(); ++x) {
                ink += picture.GetRed(x, y) == 0 && picture.GetGreen(x, y) == 0 && picture.GetBlue(x, y) == 0 ? 1 : 0;
            }
        }
    }
    // Every font pixel shows as 3 x 3 screen pixels: the preview holds thousands of them.
    EXPECT_GT(ink, 2000) << shot;
    frame->Destroy();
}

// Answers every modal dialog at once with OK, keeping the message boxes' texts.
class MessageBoxCatcher : public wxModalDialogHook {
public:
    MessageBoxCatcher() { Register(); }
    ~MessageBoxCatcher() override { Unregister(); }

    std::vector<std::string> messages;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            messages.push_back(box->GetMessage().utf8_string());
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// A table whose glyph offsets would pass the index's words is refused with the reason shown,
// as glyphkiln-export refuses it, and no file is written.
TEST_F(GlyphkilnSmoke, ATableTooLargeForItsOffsetsIsRefusedWithItsLimit) {
    GlyphkilnFrame* frame = OpenWindow();
    ASSERT_TRUE(frame->AddTemporaryFonts({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
    frame->TypeSize("90");
    auto* box = wxDynamicCast(frame->FindWindow(1010), wxComboBox);
    ASSERT_NE(box, nullptr);
    box->SetValue("*");
    EXPECT_EQ(frame->Pattern(), "*");
    const std::string path = qor::test::ScratchFolder("large") + "sans90.s";
    MessageBoxCatcher catcher;
    EXPECT_EQ(frame->ExportTo(path).result, ExportFontResult::NoDrawingSurface);
    ASSERT_EQ(catcher.messages.size(), 1u);
    EXPECT_NE(catcher.messages[0].find("65535 (0xFFFF) words"), std::string::npos) << catcher.messages[0];
    EXPECT_FALSE(std::filesystem::exists(path));
    frame->Destroy();
}

// The selection box as the toolkit drives it: the list opens, an entry is chosen (its name goes
// into the field) and the list closes, the choice and the closing in either order.
void ChooseFromTheList(wxComboBox* box, int index, bool closeFirst) {
    wxCommandEvent opened(wxEVT_COMBOBOX_DROPDOWN, box->GetId());
    opened.SetEventObject(box);
    box->ProcessWindowEvent(opened);
    box->SetSelection(index);
    wxCommandEvent chosen(wxEVT_COMBOBOX, box->GetId());
    chosen.SetEventObject(box);
    chosen.SetInt(index);
    chosen.SetString(box->GetString(static_cast<unsigned>(index)));
    wxCommandEvent closed(wxEVT_COMBOBOX_CLOSEUP, box->GetId());
    closed.SetEventObject(box);
    box->ProcessWindowEvent(closeFirst ? closed : chosen);
    box->ProcessWindowEvent(closeFirst ? chosen : closed);
}

TEST_F(GlyphkilnSmoke, EachPresetGivesItsPatternFromTheListAndTheKeys) {
    GlyphkilnFrame* frame = OpenWindow();
    auto* box = wxDynamicCast(frame->FindWindow(1010), wxComboBox);
    ASSERT_NE(box, nullptr);
    const int counts[] = {10, 64, 96};
    for (const bool closeFirst : {false, true}) {
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(std::string(PatternPresetNames[static_cast<size_t>(index)]) +
                         (closeFirst ? ", closed first" : ", chosen first"));
            ChooseFromTheList(box, index, closeFirst);
            qor::test::SettleWx();
            EXPECT_EQ(frame->Pattern(), PresetPattern(index));
            EXPECT_EQ(frame->Preview()->Selection().count, counts[index]);
        }
    }

    // Opened and closed without a choice while the field holds a pattern: the complete set.
    ChooseFromTheList(box, 0, false);
    qor::test::SettleWx();
    for (const wxEventType type : {wxEVT_COMBOBOX_DROPDOWN, wxEVT_COMBOBOX_CLOSEUP}) {
        wxCommandEvent event(type, box->GetId());
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    }
    qor::test::SettleWx();
    EXPECT_EQ(frame->Pattern(), PresetPattern(2));

    // Up and Down typed into the field reach every entry, the middle one included.
    frame->Raise();
    box->SetFocus();
    qor::test::SettleWx(100);
    wxUIActionSimulator keys;
    const std::vector<std::pair<int, int>> steps = {
        {WXK_UP, 1}, {WXK_UP, 0}, {WXK_UP, 0}, {WXK_DOWN, 1}, {WXK_DOWN, 2}};
    for (const auto& [key, preset] : steps) {
        keys.Char(key);
        qor::test::SettleWx();
        EXPECT_EQ(frame->Pattern(), PresetPattern(preset)) << (key == WXK_UP ? "Up" : "Down");
        EXPECT_EQ(frame->Preview()->Selection().count, counts[preset]);
    }
    frame->Destroy();
}

TEST_F(GlyphkilnSmoke, CloseBoxKeepsTheSettingsAndExitDoesNot) {
    GlyphkilnFrame* leaving = OpenWindow();
    leaving->ChoosePatternPreset(1);
    leaving->TypeSize("14");
    wxCommandEvent exit(wxEVT_MENU, CommandExit);
    leaving->ProcessWindowEvent(exit);
    qor::test::SettleWx();
    EXPECT_FALSE(std::filesystem::exists(configFolder_ + "Qorlan/Glyphkiln.ini"));

    GlyphkilnFrame* closing = OpenWindow();
    EXPECT_EQ(closing->Pattern(), "\\x20..\\x7F");
    closing->ChoosePatternPreset(0);
    closing->TypeSize("13");
    const std::string face = closing->ChosenFace();
    closing->Close();
    qor::test::SettleWx();
    const GlyphkilnSettings stored = ReadGlyphkilnSettings(StoredSettings());
    EXPECT_EQ(stored.pattern, "0..9");
    EXPECT_EQ(stored.size, "13");
    EXPECT_EQ(stored.font, face);
    EXPECT_TRUE(ParseWindowPos(stored.windowPos)) << stored.windowPos;

    GlyphkilnFrame* again = OpenWindow();
    EXPECT_EQ(again->Pattern(), "0..9");
    EXPECT_EQ(again->ChosenFace(), face);
    EXPECT_EQ(again->Preview()->Description().pointSize, 13);
    again->Destroy();
}

} // namespace
} // namespace qor::glyphkiln

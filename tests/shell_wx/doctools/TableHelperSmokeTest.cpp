// The Table Helper and Float Helper windows on a real display: typing a formula updates the plot
// and labels, the insert button puts the text on a fake clipboard and sets the insert flag, and
// the fields go to the profile. The first line of samples is checked against Python's math.sin. A picture of the Table
// Helper with its plot is kept.
#include "WxTestApp.h"

#include "platform/SettingsStore.h"
#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "shell/wx/doctools/FloatHelperDialog.h"
#include "shell/wx/doctools/MathPreview.h"
#include "shell/wx/doctools/TableHelperDialog.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support_wx/DialogButtons.h"
#include "tools/tables/TableTextWriter.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace qor;

namespace {

using qor::test::Click;

// Replaces the whole text of a field. SetValue sends the text event that typing would, where
// ChangeValue would not, so the dialog reacts at once. A failed ASSERT leaves only this helper;
// the calling test carries on.
void Type(QorDialog* dialog, uint32_t id, const std::string& text) {
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->Item(id));
    ASSERT_NE(field, nullptr);
    field->SetValue(ToWx(text));
}

} // namespace

TEST(TableHelperSmoke, FormulaToClipboardWithPlot) {
    QOR_REQUIRE_WX();
    SettingsStore profile;
    ScriptedPrompt prompt;
    std::string clipboard;
    auto* dialog =
        new TableHelper(nullptr, test::ScratchFolder(), 2, profile, prompt, [&clipboard](const std::string& text) {
            clipboard = text;
            return true;
        });
    ASSERT_TRUE(dialog->Error().empty()) << dialog->Error();
    dialog->Show();
    Type(dialog, TableHelper::IdFormula, "sin(x)*2");
    Type(dialog, TableHelper::IdSteps, "16");
    EXPECT_TRUE(dialog->Preview().Compiled().Valid());
    auto* yEnd = dynamic_cast<wxStaticText*>(dialog->Item(TableHelper::IdYEnd));
    ASSERT_NE(yEnd, nullptr);
    // The range ends at x = 1 when no field changes it: 2 * sin(1) = 1.6829, shown with three
    // decimals.
    EXPECT_EQ(FromWx(yEnd->GetLabelText()), "Y End: 1.683");
    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchRoot() + "table-helper.png", error)) << error;

    Click(dialog, QorDialog::IdOk);
    EXPECT_TRUE(dialog->InsertFlag());
    // Only the two typed fields are set, so the comparison below also shows that the dialog's
    // other fields start out equal to the defaults of TableRequest.
    TableRequest request;
    request.formula = "sin(x)*2";
    request.stepsText = "16";
    TableData data;
    std::string message, caption;
    ASSERT_TRUE(BuildTable(request, data, message, caption));
    EXPECT_EQ(clipboard, WriteTableText(request, data));
    // The comparison above uses the same writer as its reference, so this line pins the numbers
    // themselves. The 16 steps include both ends, so x = i / 15: sample 1 is 2 * sin(1/15) =
    // 0.13323, times 32768 is 4365.8, rounded to 4366 = 0x110E. In the array name each character
    // of the formula that is not a letter or digit becomes an underscore, so "sin(x)*2" gives
    // sin_x__2.
    EXPECT_NE(clipboard.find("const WORD sin_x__2[16] = {\r\n\t0x0000, 0x110E, 0x2208, 0x32DC, 0x4376, 0x53C3, 0x63B1, "
                             "0x732D,\t//  0..7\r\n"),
              std::string::npos)
        << clipboard;
    // The last value keeps its comma too, in front of the comment with the index range.
    EXPECT_NE(clipboard.find(",\t//  8..15\r\n\t};\r\n"), std::string::npos) << clipboard;
    EXPECT_EQ(profile.GetString("TableHelper", "Expression", ""), "sin(x)*2");
    EXPECT_EQ(profile.GetString("TableHelper", "XSteps", ""), "16");
    EXPECT_TRUE(prompt.Messages().empty());
    // Destroy puts off deleting a top-level window until events run, so the locals the dialog was
    // given have to outlive the call below.
    dialog->Destroy();
    test::SettleWx(100);
}

TEST(TableHelperSmoke, RefusedRequestKeepsTheDialog) {
    QOR_REQUIRE_WX();
    SettingsStore profile;
    ScriptedPrompt prompt;
    bool copied = false;
    auto* dialog = new TableHelper(nullptr, "", 6, profile, prompt, [&copied](const std::string&) {
        copied = true;
        return true;
    });
    dialog->Show();
    // The formula breaks off after the operator, so it does not compile. The refusal has to come
    // before any effect of the button: nothing is copied, the flag stays false, the window stays
    // open and no field reaches the profile.
    Type(dialog, TableHelper::IdFormula, "x+");
    Click(dialog, QorDialog::IdOk);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(dialog->InsertFlag());
    EXPECT_TRUE(dialog->IsShown());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Expression not valid!");
    EXPECT_FALSE(profile.HasSection("TableHelper"));
    dialog->Destroy();
    test::SettleWx(100);
}

TEST(TableHelperSmoke, FloatHelperKeepsTheLastValidResult) {
    QOR_REQUIRE_WX();
    std::string clipboard;
    auto* dialog = new FloatHelper(nullptr, [&clipboard](const std::string& text) {
        clipboard = text;
        return true;
    });
    ASSERT_TRUE(dialog->Error().empty()) << dialog->Error();
    dialog->Show();
    Type(dialog, FloatHelper::IdExpression, "1");
    // This replaces the "1" rather than adding to it. The unfinished expression empties the result
    // field, but the result of "1" is still held for the button.
    Type(dialog, FloatHelper::IdExpression, "1+");
    auto* result = dynamic_cast<wxTextCtrl*>(dialog->Item(FloatHelper::IdResult));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->GetValue().empty());
    Click(dialog, QorDialog::IdOk);
    EXPECT_TRUE(dialog->InsertFlag());
    // 0x3F800000 is 1.0 as a single-precision float. The text after the equals sign is the
    // expression that gave the result, "1", not the "1+" now in the field.
    EXPECT_EQ(clipboard, "0x3F800000\t;// 1.000000 = 1");
    dialog->Destroy();

    auto* empty = new FloatHelper(nullptr, [&clipboard](const std::string& text) {
        clipboard = text;
        return true;
    });
    // The first dialog left its text here; without clearing it the check for an empty clipboard
    // would fail. This second dialog has had no valid expression, so the button has nothing to
    // insert.
    clipboard.clear();
    empty->Show();
    Click(empty, QorDialog::IdOk);
    EXPECT_FALSE(empty->InsertFlag());
    EXPECT_TRUE(clipboard.empty());
    empty->Destroy();
    test::SettleWx(100);
}

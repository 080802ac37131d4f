// The editor control as the image importer's re-import reads it: a bitmap table selected in a C
// source is brought back, the selection narrowed to the table and its closing line, and the
// embedded table pasted over it leaves one table with one closing "};".
#include "shell/editor/EditorSelectionLines.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeEditorControl.h"
#include "tools/images/BitmapTableWriter.h"
#include "tools/images/ImporterOpening.h"
#include "tools/images/ImporterState.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

const char* Source = "int before;\n"
                     "const WORD logo[] = { // 3 x 2\n"
                     "\t3, 2, 1, 1,\t// Width, Height, OriginX, OriginY\n"
                     "\t0xA000, \t// Row 0\n"
                     "\t0x4000, \t// Row 1\n"
                     "\t};\n"
                     "int after;";

} // namespace

TEST(EditorSelectionLines, LinesAndNarrowedSelection) {
    FakeEditorControl editor;
    editor.SetText(Source);
    EditorSelectionLines lines(editor);
    EXPECT_EQ(lines.LineCount(), 7);
    EXPECT_EQ(lines.LineText(3), "\t0xA000, \t// Row 0");
    EXPECT_EQ(lines.LineText(7), "");
    editor.SetSelection(editor.PositionFromLine(1), editor.PositionFromLine(5));
    EXPECT_EQ(lines.SelectionStartLine(), 1);
    EXPECT_EQ(lines.SelectionEndLine(), 5);
    lines.SelectLines(2, 3, true);
    EXPECT_EQ(editor.GetSelectedText(), "\t3, 2, 1, 1,\t// Width, Height, OriginX, OriginY\n\t0xA000, \t// Row 0");
    lines.SelectLines(6, 9, false);
    EXPECT_EQ(editor.GetSelectedText(), "int after;");
}

TEST(EditorSelectionLines, ReimportAndEmbedInCLeaveOneClosingLine) {
    FakeEditorControl editor;
    editor.SetText(Source);
    editor.SetSelection(editor.PositionFromLine(1), editor.PositionFromLine(5));
    EditorSelectionLines lines(editor);
    tools::ImporterState state;
    state.cSyntax = true;
    ScriptedPrompt prompt;
    ASSERT_TRUE(tools::PrepareImporter(state, &lines, prompt, false));
    ASSERT_EQ(state.Images().size(), 1u);
    editor.ReplaceSelection(tools::WriteBitmapTables(state.Images(), 128, false, true));
    std::string text;
    ASSERT_TRUE(editor.GetTextString(text));
    EXPECT_EQ(text, Source);
}

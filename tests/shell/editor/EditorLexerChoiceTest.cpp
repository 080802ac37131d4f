/*
 * Runs a table of paths through ChooseEditorLexer and hands the returned row to
 * EditorLanguageName. The part after the last dot decides, in upper or lower case.
 */
#include "shell/editor/EditorLexerChoice.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(EditorLexerChoice, ExtensionPicksTheLanguage) {
    struct Case {
        const char* path;
        int lexer; // 0: no row
        const char* language;
    };
    const Case cases[] = {
        {"MAKEFILE", 0, "cpp"},
        {"x.S", EditorLexerAsm, "asm"},
        {"dir/x.src", EditorLexerAsm, "asm"},
        {"x.LST", EditorLexerAsm, "asm"},
        {"x.i24", EditorLexerAsm, "wyx"},
        {"x.WYX", EditorLexerAsm, "wyx"},
        {"x.c", EditorLexerCpp, "cpp"},
        {"x.Hpp", EditorLexerCpp, "cpp"},
        {"x.tar.h", EditorLexerCpp, "cpp"},
        {"x.", 0, "cpp"},
        {"x.ss", 0, "cpp"},
        {"x.bdl", 0, "cpp"},
        {"s", EditorLexerAsm, "asm"}, // no dot: the whole name is the extension
    };
    for (const Case& c : cases) {
        // A path without a row gives a null pointer, written as 0 in the table. EditorLanguageName
        // accepts that null and answers "cpp", so "x.bdl" gets a language name but no lexer.
        const EditorLexerRow* row = ChooseEditorLexer(c.path);
        EXPECT_EQ(row ? row->lexer : 0, c.lexer) << c.path;
        EXPECT_EQ(EditorLanguageName(row), c.language) << c.path;
    }
}

} // namespace
} // namespace qor

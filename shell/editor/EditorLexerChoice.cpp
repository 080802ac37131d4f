/*
 * Picks a lexer row by comparing the file's extension with each row's list in table order, the
 * first match winning. The returned pointer refers to the static table, so callers neither free it
 * nor outlive it, and null means no row matched.
 */
#include "shell/editor/EditorLexerChoice.h"
#include "common/TextHelpers.h"

#include "common/Tokenizer.h"

#include <string>

namespace qor {
namespace {

// Searched in this order: "s" is an assembler source, never a Wyx one.
constexpr EditorLexerRow LexerRows[] = {
    {EditorLexerCpp, "cpp", "c|cc|cpp|cxx|cs|h|hh|hpp|hxx"},
    {EditorLexerAsm, "asm", "src|s|lst|inc"},
    {EditorLexerAsm, "wyx", "wyx|i24"},
};

} // namespace

// The result is a view into `path` and lives no longer than its text. "a.tar.gz" gives "gz", and a
// file named just "c" counts as having that extension.
std::string_view EditorFileExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

const EditorLexerRow* ChooseEditorLexer(std::string_view path) {
    const std::string_view extension = EditorFileExtension(path);
    for (const EditorLexerRow& row : LexerRows) {
        CTokenizer tokenizer(std::string(row.extensions), "|");
        while (tokenizer.HasMore()) {
            if (StrEqualNoCase(tokenizer.NextToken(), extension))
                return &row;
        }
    }
    return nullptr;
}

std::string_view EditorLanguageName(const EditorLexerRow* row) {
    return row ? row->language : std::string_view("cpp");
}

} // namespace qor

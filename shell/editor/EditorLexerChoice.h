// Which lexer and which language's styles an editor uses, chosen from the file's extension.
#pragma once
#include <string_view>

namespace qor {

// The editor control's lexer numbers.
inline constexpr int EditorLexerNone = 1;
inline constexpr int EditorLexerCpp = 3;
inline constexpr int EditorLexerAsm = 34;

struct EditorLexerRow {
    int lexer;
    std::string_view language;   // the name the style configuration knows the language by
    std::string_view extensions; // '|'-separated, compared ignoring case
};

// The text after the last '.' of the path; the whole path when it holds no '.'.
std::string_view EditorFileExtension(std::string_view path);

// The first language whose extension list holds the path's extension, or null.
const EditorLexerRow* ChooseEditorLexer(std::string_view path);

// The language name the styles are looked up by: the row's, or "cpp" without a row.
std::string_view EditorLanguageName(const EditorLexerRow* row);

} // namespace qor

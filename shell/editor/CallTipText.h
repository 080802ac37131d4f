// The call tips of library entries, without an editor: which word a tip is for (the function
// whose argument list the caret is in), which entry of the library index it shows, the tip's
// text with its links, and which argument is highlighted.
//
// A link is written 0x1E, the digit of its index in the link list, ':', the text, 0x1F; the
// documentation link 0x1E, the digit, ">Go to documentation...", 0x1F. A link text "@name"
// opens the documentation page of the name, a plain name shows that entry's tip.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

class LibraryIndex;
struct LibraryIndexNode;

enum class TipSourceKind { Asm, C };

// The characters of the names tips and lists are made of: A-Z, a-z, 0-9 and '_'.
bool IsIdentifierChar(char c);

struct CallTipWord {
    std::string word;
    int start = 0; // column of the word in its line
    int end = 0;   // column behind it
};

// Scans left from the caret column for an opening "(" not closed before the caret, with an
// identifier before it (blanks and tabs between allowed); none up to the line start: nothing.
std::optional<CallTipWord> FindCallTipWord(std::string_view line, int caretColumn);

// The one entry a tip shows for the word: a function, structure or enumeration of exactly that
// name, else (unless `exactOnly`) a value; null when not exactly one is found.
const LibraryIndexNode* FindCallTipEntry(const LibraryIndex& index, std::string_view word, bool exactOnly);

struct CallTip {
    std::string text; // empty: no tip for the entry
    std::vector<std::string> links;
};

CallTip BuildCallTip(const LibraryIndex& index, const LibraryIndexNode& entry, TipSourceKind source);

// The byte range of the tip to highlight for the argument the caret is in: the commas at depth
// 1 between the word's start and the caret count the arguments to skip.
std::pair<int, int> CallTipArgumentRange(std::string_view line, int wordStart, int caretColumn,
                                         std::string_view tipText);

} // namespace qor

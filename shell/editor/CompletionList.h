// The completion list of library names while typing, without an editor: the word before the
// caret that starts a list, the list's text for a prefix, and the prefix a chosen "prefix..."
// item reopens the list with.
#pragma once
#include "shell/editor/CallTipText.h"

#include <optional>
#include <string>
#include <string_view>

namespace qor {

class LibraryIndex;
class LibraryMatchList;

inline constexpr size_t CompletionListLength = 20;

// The identifier characters directly before the caret; empty when fewer than two or digits only.
std::string CompletionWord(std::string_view line, int caretColumn);

// The entries whose names hold the prefix anywhere (in assembler sources only those with an
// assembler argument text), at most CompletionListLength of them, as the list's items separated
// by '\n'; false when there is none.
bool CompletionListFor(const LibraryIndex& index, std::string_view prefix, TipSourceKind source,
                       LibraryMatchList& matches, std::string& text);

// The prefix of a chosen prefix item ("mem_..."); none for an entry.
std::optional<std::string> ReopenedPrefix(std::string_view chosen);

} // namespace qor

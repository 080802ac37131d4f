// The completion list of library names; see CompletionList.h.
#include "shell/editor/CompletionList.h"

#include "tools/docs/LibraryIndex.h"

#include <algorithm>

namespace qor {

namespace {

// Supplies the steps of name completion: CompletionWord takes the prefix from the line,
// CompletionListFor searches the index with it and formats the items, and ReopenedPrefix turns a
// chosen "..." item back into a prefix for another search. No state is kept between the calls.
constexpr size_t MaxReopenedPrefix = 510;

} // namespace

std::string CompletionWord(std::string_view line, int caretColumn) {
    // A caret outside the line is moved to its nearest end, so the scan stays within the text.
    const size_t end = size_t(std::clamp(caretColumn, 0, int(line.size())));
    size_t start = end;
    while (start > 0 && IsIdentifierChar(line[start - 1]))
        --start;
    const std::string_view word = line.substr(start, end - start);
    if (word.size() < 2 || std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return std::string(word);
}

bool CompletionListFor(const LibraryIndex& index, std::string_view prefix, TipSourceKind source,
                       LibraryMatchList& matches, std::string& text) {
    const bool assembler = source == TipSourceKind::Asm;
    uint32_t flags = LibraryLookup::KindFunction | LibraryLookup::AnyPosition;
    if (assembler)
        flags |= LibraryLookup::FunctionsOnly;
    // The widening search may overshoot its maximum by a step; the list shows the first items.
    LibraryMatchList found;
    index.FindMatches(found, prefix, CompletionListLength, flags);
    if (found.Count() == 0)
        return false;
    // The caller's list and text are replaced only after something was found; on false both keep
    // their old content.
    matches.Clear();
    for (size_t i = 0; i < found.Count() && i < CompletionListLength; ++i)
        matches.Add(found[i]);
    text.clear();
    // Formatted from the shortened list, so the text and `matches` describe the same entries.
    matches.Format(text,
                   assembler ? LibraryLookup::WithArguments | LibraryLookup::ShowPrefixes
                             : uint32_t(LibraryLookup::ShowPrefixes),
                   "\n");
    return true;
}

std::optional<std::string> ReopenedPrefix(std::string_view chosen) {
    const size_t dots = chosen.find("...");
    if (dots == std::string_view::npos)
        return std::nullopt;
    // "mem_..." gives "mem_". A bare "..." gives an empty prefix, which differs from no prefix at
    // all.
    return std::string(chosen.substr(0, std::min(dots, MaxReopenedPrefix)));
}

} // namespace qor

// Helpers of the style configuration tests: parsing a text the way the loaders do, a text dump
// of the parsed tree, and reading back the messages a recording editor received.
#pragma once
#include "shell/styles/StylePropertySet.h"
#include "tests/shell/support/FakeEditorControl.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::test {

struct StyleParse {
    bool accepted = false;
    std::vector<std::string> reports; // "<line> Error: <message>"
};

// Parses `text` into `set` (emptied first), reports collected instead of traced.
StyleParse ParseStyleText(StylePropertySet& set, std::string_view text);

// One line per node, indented two blanks per level:
//   key: attribute, attribute
// keys are names, numbers, '*' or $[words]; attributes bold, italics, eolfilled, underline,
// unresolved, font:'x', size:n, fore:#BBGGRR (the stored value), back:..., int:n, float:x,
// colour:..., ->a.b.c, words(a b).
std::string DumpStyleSet(const StylePropertySet& set);

// The messages sent, one "message wParam lParam" (or "message wParam 'text'") per entry.
std::vector<std::string> SentLines(const FakeEditorControl& editor);
// The lParam of the last message of that number and wParam, or -1 when none was sent.
long long LastSent(const FakeEditorControl& editor, int message, std::uintptr_t wParam);
// The text of the last keyword set `list` sent, or nothing when none was sent.
std::optional<std::string> LastKeywords(const FakeEditorControl& editor, int list);

} // namespace qor::test

// Lists held in settings texts as items separated by ';', and the small list operations the
// settings and the build use on them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Empties `items`, then takes each item between ';' with leading blanks and ';' skipped and
// trailing bytes up to 32 dropped; empty items are left out.
void SplitSemicolonList(std::string_view text, std::vector<std::string>& items);

// The items separated by "; ".
std::string JoinSemicolonList(const std::vector<std::string>& items);

// Appends `text` unless an item equal to it without regard to case exists; true when appended.
bool AddUniqueNoCase(std::string_view text, std::vector<std::string>& items);

void AppendStringArray(std::vector<std::string>& target, const std::vector<std::string>& source);

} // namespace qor

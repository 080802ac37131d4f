// Texts of the settings dialog's fields: folders shown relative to a base in the project file's
// '\' form, the user definitions typed as one ';' list, and 32-bit addresses as two fields of
// four hex digits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The folder relative to `base`, with '\' separators and a final '\' ("build\").
std::string SettingsFolderText(const std::string& folder, const std::string& base);
// The file relative to `base`, with '\' separators; empty for an empty path.
std::string SettingsFileText(const std::string& path, const std::string& base);
// The folder text made absolute against `base`, with '/' separators and a final '/'.
std::string SettingsAbsoluteFolder(const std::string& text, const std::string& base);
// "A = 1; B=2" gives "A=1" and "B=2": blanks outside quoted strings go, blanks and ';' inside a
// quoted string stay part of its entry. Empty entries are left out.
std::vector<std::string> SplitUserDefinitions(const std::string& text);
// The entries separated by "; ".
std::string JoinUserDefinitions(const std::vector<std::string>& definitions);
// The high 16 bits (the page) and the low 16 bits of an address, four upper-case hex digits each.
std::string HighWordText(int32_t value);
std::string LowWordText(int32_t value);

} // namespace qor

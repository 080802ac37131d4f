// Questions tests ask of a list of output lines (a build log, a transcript).
#pragma once
#include <algorithm>
#include <string>
#include <vector>

namespace qor::test {

// Some line starts with `prefix`.
inline bool HoldsPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

// Some line holds `text` somewhere.
inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

} // namespace qor::test

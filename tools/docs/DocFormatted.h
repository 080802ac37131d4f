// How the generated headers put a value of the model between fixed texts: "\n" and "\t" in the
// value become a line end and a tab, a backslash before any other character gives that
// character, so a comment can spread one value over several header lines.
#pragma once
#include <string>
#include <string_view>

namespace qor {

void AppendFormatted(std::string& out, std::string_view before, std::string_view value, std::string_view after = {});

} // namespace qor

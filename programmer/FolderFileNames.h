// The files of a folder with one extension (any letter case), sorted by name without regard to
// case (then byte by byte), so that the first of two definitions read from a folder is the same
// one on every machine.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

std::vector<std::string> FolderFileNames(const std::string& folder, std::string_view extension);

} // namespace qor

/*
 * Adds the shell's rules for empty paths, leading dots and trailing separators, and leaves the
 * rest to the common path module and std::filesystem. The functions share no state.
 */
#include "shell/ShellPaths.h"

#include "common/Paths.h"

#include <filesystem>
#include <system_error>

namespace qor {

std::string PathJoin(std::string_view baseFolder, std::string_view path) {
  // An empty path names nothing, not the base folder.
  if (path.empty()) return {};
  return PathMakeAbsolute(baseFolder, path, PathExpander{});
}

std::string ReplaceFileExtension(std::string_view path, std::string_view extension) {
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string result = PathWithoutExtension(path);
  // "main.c" with "s" or ".s" gives "main.s"; an empty extension leaves "main.".
  result += '.';
  result += extension;
  return result;
}

bool CreateFolderPath(std::string_view folder) {
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) return false;
  std::filesystem::path target(PathToFileSystem(folder));
  std::error_code ec;
  std::filesystem::create_directories(target, ec);
  // create_directories also returns false for a folder that already exists, so the error code and
  // the folder itself decide.
  return !ec && std::filesystem::is_directory(target, ec);
}

} // namespace qor

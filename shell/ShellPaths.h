// The shell's own path helpers on top of the common path module (common/Paths.h), which
// holds PathMakeAbsolute, PathMakeRelative and the file look-ups. Paths come back with '/'.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// Joins without expanding $(NAME) references: an absolute path comes back unchanged, each
// leading "../" climbs one folder of the base; an empty path gives "".
std::string PathJoin(std::string_view baseFolder, std::string_view path);

// The path with the extension of its file name replaced (leading dots of `extension` are
// ignored); a file name without one gets '.' and the extension appended. A dot in a folder
// name is never taken for the extension.
std::string ReplaceFileExtension(std::string_view path, std::string_view extension);

// Creates every missing folder of a folder path ending with '/' (or '\'); true when the whole
// path exists afterwards. A path without the trailing separator creates nothing and gives
// false. The current directory is not changed.
bool CreateFolderPath(std::string_view folder);

} // namespace qor

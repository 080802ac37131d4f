// Deleting an output that must not be left behind (a stale object, image or compiler text):
// a file that is not there, or cannot be deleted, is no error for the callers, who go on and
// report what they write next.
#pragma once
#include <string_view>

namespace qor {

void RemoveFileIfPresent(std::string_view path);

} // namespace qor

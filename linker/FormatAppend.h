// printf-style text for the linker's text outputs (map, debug and dependency files). Each
// call formats one line into a buffer of the writer's line size, as the files have always
// been written: a longer line is cut, never overruns.
#pragma once
#include <cstddef>
#include <string>

namespace qor::kyvbind {

// The line buffer of the debug and dependency files.
inline constexpr std::size_t DefaultLineLimit = 1024;

// Appends the formatted text, at most lineLimit - 1 bytes of it.
void AppendFormat(std::string& out, std::size_t lineLimit, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace qor::kyvbind

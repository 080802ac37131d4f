/*
 * Formats printf-style text into a temporary buffer of the caller's line size and appends what
 * fits to a string.
 */
#include "linker/FormatAppend.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qor::kyvbind {

void AppendFormat(std::string& out, std::size_t lineLimit, const char* format, ...) {
    std::vector<char> line(std::max<std::size_t>(lineLimit, 1));
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    // vsnprintf returns the uncut length, or a negative value on failure.
    if (n > 0)
        out.append(line.data(), std::min(line.size() - 1, static_cast<std::size_t>(n)));
}

} // namespace qor::kyvbind

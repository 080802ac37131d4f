/*
 * Formats printf-style text and appends it to a growing string, turning LF line ends into CR LF.
 */
#include "portscribe/DescriptorBuffers.h"

#include <cstdarg>
#include <cstdio>

namespace qor::portscribe {

void TextBuffer::Print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    // The measuring call uses up the first list, so the second call needs its own.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        std::string formatted(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(formatted.data(), formatted.size(), format, again);
        formatted.resize(static_cast<size_t>(length));
        // Doubled for the case of a text made only of LFs.
        text_.reserve(text_.size() + formatted.size() * 2);
        for (char c : formatted) {
            if (c == '\n')
                text_ += '\r';
            text_ += c;
        }
    }
    va_end(again);
}

} // namespace qor::portscribe

// The program's own texts: the string table compiled in from resources/strings.inc, and
// formatting into the fixed 128- and 1024-byte buffers that short texts (version queries,
// preview captions and the like) are built in.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

// The table's text for id into out, and true; for an id the table does not hold, out
// becomes "No String for <id>" (which is what callers show) and the result is false.
bool LoadResString(uint32_t id, std::string& out);

// printf-style formatting into buffer. Gives the length written, or -1 when the text with
// its terminator does not fit, and the buffer then holds an empty text.
int FormatToBuffer128(char (&buffer)[128], const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for the 1024-byte buffers of the longer texts the previews and views draw.
int FormatToBuffer(char (&buffer)[1024], const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace qor

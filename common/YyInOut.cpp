// Line-wise reading of an in-memory text for the scanners.
#include "common/YyInOut.h"
#include "common/TextHelpers.h"

namespace qor {

// Feeds a scanner from a text in memory, one line per read, upper-cased on request.
void YyInOutStreamIf::SetText(std::string_view text, bool upperCase, int firstLine) {
    position_ = text.data();
    end_ = text.data() + text.size();
    upperCase_ = upperCase;
    lineNumber_ = firstLine;
    pendingLineEnds_ = 0;
}

size_t YyInOutStreamIf::Read(char* buffer, size_t maximum) {
    // The line feed delivered by the previous read is counted only now, so LineNumber() keeps
    // naming that line while it is being scanned.
    lineNumber_ += pendingLineEnds_;
    pendingLineEnds_ = 0;
    size_t count = 0;
    while (count < maximum && position_ != end_) {
        char c = *position_++;
        if (upperCase_)
            c = AsciiToUpper(c);
        buffer[count++] = c;
        if (c == '\n') {
            pendingLineEnds_ = 1;
            break;
        }
    }
    return count;
}

} // namespace qor

// The compiled program's fixed fields and the setters that build the skip tables of its start
// and must texts.
#include "common/RegExpProgram.h"

namespace qor {

// A requested size of 0 still allocates one byte, so offset 0, where the magic byte goes, can be
// read in any program.
RegExpProgram::RegExpProgram(int parens, bool ignoreCase, size_t codeSize)
    : ignoreCase_(ignoreCase), parens_(parens), code_(codeSize < 1 ? 1 : codeSize, 0) {}

RegExpProgram::~RegExpProgram() = default;

const uint8_t* RegExpProgram::getClass() const {
    return startClass_ ? code_.data() + startClass_ : nullptr;
}

void RegExpProgram::setStart(const char* text, int length) {
    start_.Set(text, length);
    // The text itself is kept at any length; only the table is conditional. A single
    // case-sensitive byte gets none, and an empty text clears the hint.
    if (start_.getLen() > 1 || (start_.getLen() > 0 && ignoreCase_))
        start_.FbmCompile(ignoreCase_);
}

void RegExpProgram::setMust(const char* text, int length, bool endsAtEol, bool tail) {
    must_.Set(text, length);
    // A single byte that ends at the end of a line gets a table too, because the tail flag below
    // is set only on a text that has one.
    if (must_.getLen() > 1 || (must_.getLen() == 1 && (ignoreCase_ || endsAtEol)))
        must_.FbmCompile(ignoreCase_);
    if (endsAtEol && tail && must_.haveFBM())
        must_.setTail(true);
}

void RegExpProgram::setClass(const uint8_t* node) {
    startClass_ = 0;
    if (!node)
        return;
    auto first = reinterpret_cast<uintptr_t>(code_.data());
    auto at = reinterpret_cast<uintptr_t>(node);
    // Compared as integers since node may point outside the code. Offset 0 is refused as well,
    // because a stored 0 stands for no class.
    if (at > first && at - first < code_.size())
        startClass_ = at - first;
}

} // namespace qor

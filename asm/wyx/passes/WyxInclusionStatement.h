// The arguments of a $INCWYX/$INCWYXDEFLATE statement as every stage of the inclusion reads
// them: the file name and the optional program name after a comma or a blank. All three
// stages read the statement through this one function, so that they agree on which
// statements include a program.
#pragma once
#include <string>

namespace qor {

struct WyxInclusionStatement {
    std::string directive; // the directive word as written, upper-cased
    std::string fileName;  // upper-cased, '/' turned into '\'; empty: the statement names none
    std::string parameter; // the program name asked for (upper-cased), or empty
};

// text is the source line; it is upper-cased, a comment from its first ';' is left out and
// tabs count as blanks.
WyxInclusionStatement ParseWyxInclusion(const std::string& text);

} // namespace qor

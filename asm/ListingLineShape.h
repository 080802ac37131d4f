// How both assemblers shape a composed statement line for the listing: the marks of directives
// and conditionals, the lines a macro expansion only steered, and the short form of expanded
// lines under $NOLIST MACRO. The two listings differ only in their column widths.
#pragma once
#include "asm/object/PackedLines.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// Where the columns of one assembler's listing lines end.
struct ListingColumns {
    size_t shortest;         // a shorter line is never listed in short form
    const char* commentLead; // a comment line of an expansion, listed whole
    size_t wordEnd;          // a tab here, after a leading tab, means a word without an address
    size_t addressEnd;       // the tab after the address
    size_t headLength;       // address and first word of a full line
};

// Kyv lines: a 4-digit address and 4-digit words.
inline constexpr ListingColumns KyvListingColumns{2, "\t\t;", 5, 5, 9};
// Wyx lines: a 3-digit address and 6-digit words.
inline constexpr ListingColumns WyxListingColumns{3, "\t\t\t;", 7, 4, 10};

// The short form of an expanded line: nothing when the line is not listed; joinable when it is
// a location that may go in front of the invocation line.
struct CompactLine {
    bool listed = true;
    bool joinable = false;
    std::string text;
};

CompactLine CompactMacroLine(const std::string& text, const ListingColumns& columns);

// True for an expansion line that only steered the expansion (a %, $ or conditional ; line)
// and for an ERROR statement of a macro body, whose message is listed instead.
bool SteersExpansion(const std::string& ownText, bool conditional, std::string_view composed);

// The listed form drops a directive's $ and a conditional's ;.
void DropStatementMark(std::string& listed, bool directive, bool conditional);

// Puts the first location of an expansion in front of its invocation line (the last listed
// line, or the one before a diagnostic); false when the invocation line has no room for it.
bool JoinInvocationLine(PackedLines& listing, std::string_view location);

} // namespace qor

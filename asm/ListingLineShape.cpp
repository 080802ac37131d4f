/*
 * Shapes listing lines purely by character position, with the column table making one set of tests
 * fit both formats. An expansion line is dropped, kept whole or cut to its location, and a
 * location can then overwrite the leading tabs of an invocation line already listed.
 */
#include "asm/ListingLineShape.h"

#include "common/TextHelpers.h"

namespace qor {

CompactLine CompactMacroLine(const std::string& text, const ListingColumns& columns) {
    const size_t n = text.size();
    // This test also keeps the read of text[1] below in range, since both tables set shortest to
    // at least 2.
    if (n < columns.shortest)
        return {false, false, {}};
    if (text.starts_with(columns.commentLead))
        return {true, false, text};
    if (text[0] == '\t') {
        if (text[1] == '\t' || (n > columns.wordEnd + 1 && text[columns.wordEnd] == '\t'))
            return {false, false, {}};
        return {true, false, text.substr(0, 5) + "\t"};
    }
    const size_t address = columns.addressEnd;
    if (n < address + 1)
        return {false, false, {}};
    if (n > address + 1 && text[address - 1] == '\t' && text[address] == '\t')
        return {true, false, text};
    if (text[address] == '\t')
        return {true, true, text.substr(0, address + 1)};
    if (n < columns.headLength)
        return {false, false, {}};
    // With the Kyv columns, "0010 1234 5678" becomes "0010 1234" plus a tab.
    return {true, true, text.substr(0, columns.headLength) + "\t"};
}

bool SteersExpansion(const std::string& ownText, bool conditional, std::string_view composed) {
    if (ownText.empty())
        return false;
    const char first = ownText[0];
    return first == '%' || first == '$' || (first == ';' && conditional) || AsciiUpperCopy(composed).find("ERROR") == 3;
}

void DropStatementMark(std::string& listed, bool directive, bool conditional) {
    const char mark = directive ? '$' : conditional ? ';' : '\0';
    if (mark == '\0')
        return;
    const size_t at = listed.find(mark);
    if (at != std::string::npos)
        listed.erase(at, 1);
}

bool JoinInvocationLine(PackedLines& listing, std::string_view location) {
    if (listing.Empty())
        return false;
    size_t previous = listing.Count() - 1;
    // A lone "!" line has nothing before it, so it stays selected and fails the tab test.
    if (listing[previous].starts_with("!") && previous > 0)
        --previous;
    if (!listing[previous].starts_with("\t\t"))
        return false;
    // Location "0010 1234\t" turns "\t\tfoo" into "M0010 1234\tfoo".
    std::string joined = "M";
    joined += location;
    joined += listing[previous].substr(2);
    listing.Set(previous, joined);
    return true;
}

} // namespace qor

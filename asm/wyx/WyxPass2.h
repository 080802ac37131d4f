// Pass 2 of the Wyx assembler: every statement is checked against pass 1, data is converted to
// 24-bit words in the current fixed-point format, instructions are encoded, each word goes to
// the image output, labels and the program signature are recorded in the program symbol
// directory, and the listing lines are composed into the shared listing writer.
#pragma once
#include "asm/object/ListingWriter.h"

#include <cstdint>
#include <string>

namespace qor {

class CAsm24;
class ProgramSymbolDirectory;
struct WyxSourceLocation;
struct WyxStatement;
struct WyxValue;

class WyxPass2 {
public:
    WyxPass2(CAsm24& assembler, ProgramSymbolDirectory& directory);

    // Every pass 2 (the trial too) lists from the top with the listing switched on; the final
    // one numbers its listing lines from lineIndexBase, the first line of the program in the
    // including listing.
    void Begin(int32_t lineIndexBase);
    void Line(int32_t lineIndex);

    ListingWriter& Listing() { return listing_; }
    const ListingWriter& Listing() const { return listing_; }
    int32_t LineIndexBase() const { return lineIndexBase_; }

private:
    void RecordLabel(const std::string& label, const WyxValue& value, const std::string& line);
    void DirectiveLine(const WyxSourceLocation& where, const WyxStatement& statement, const std::string& line);
    void DataStatement(const WyxSourceLocation& where, const WyxStatement& statement, const std::string& line,
                       int32_t address);
    void FillStatement(const WyxSourceLocation& where, const WyxStatement& statement, const std::string& line,
                       int32_t address);
    void ErrorStatement(const WyxSourceLocation& where, const WyxStatement& statement);
    // Lists a composed line for the current line of the line array, with the messages the
    // reporters attached to it (WyxListing.cpp).
    void ListLine(const std::string& composed, int32_t address);

    CAsm24& a_;
    ProgramSymbolDirectory& directory_;
    ListingWriter listing_{WyxListingColumns};
    int32_t lineIndexBase_ = 0;
};

} // namespace qor

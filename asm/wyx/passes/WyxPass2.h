// Pass 2 of the Wyx assembler: every statement is checked against pass 1, data is converted to
// 24-bit words in the current fixed-point format, instructions are encoded, each word goes to
// the word emitter (the image output, which the assembler hands in), labels and the program
// signature are recorded in the program symbol directory, and the listing lines are composed
// into the shared listing writer.
#pragma once
#include "asm/object/ListingWriter.h"
#include "asm/wyx/front/WyxLineArray.h"

#include <cstdint>
#include <string>

namespace qor {

class ProgramSymbolDirectory;
class WyxAssemblerLink;
class WyxDiagnostics;
class WyxInstructionIndex;
class WyxSymbolTable;
class WyxWordEmitter;
struct WyxSourceLocation;
struct WyxStatement;
struct WyxValue;

// What pass 2 reads and writes of its run: the link evaluates and holds the location counter,
// the words go to the emitter, labels and the signature to the directory; the settings are read
// as the run sets them (the $DEBUG level, the compression trial), and statementEnd takes the
// location counter after each data statement or instruction.
struct WyxPass2Host {
    WyxAssemblerLink& link;
    WyxLineArray& lines;
    WyxSymbolTable& symbols;
    WyxDiagnostics& diagnostics;
    WyxWordEmitter& output;
    const WyxInstructionIndex& instructions;
    ProgramSymbolDirectory& directory;
    const std::string& programName;
    const uint32_t& signature;
    const int32_t& macroDebugLevel;
    const bool& trial;
    int32_t& statementEnd;
};

class WyxPass2 {
public:
    explicit WyxPass2(WyxPass2Host host) : host_(host) {}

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

    WyxPass2Host host_;
    ListingWriter listing_{WyxListingColumns};
    int32_t lineIndexBase_ = 0;
};

} // namespace qor

// The program's lines and symbols as the source-level Kyv run control reads them in project
// mode: the line database's address entries, the listing queries, the build pane's line
// lookups and the map file of the last link.
#pragma once
#include "debug/session/KyvSourceRunIf.h"

namespace qor {

class CBuild;
class CStep;

class CBuildProgramLines : public KyvProgramLinesIf {
public:
    CBuildProgramLines(CBuild& build, CStep& listing) : build_(build), listing_(listing) {}

    KyvLineEntry EntryAt(uint32_t address) override;
    std::string SourceNearListingLine(int32_t listingLine, int32_t& line) override;
    std::string SourceOfListingLine(int32_t listingLine, int32_t& line) override;
    int32_t NextCodeLine(const std::string& file, int32_t line, uint32_t& address) override;
    std::optional<uint32_t> FirstAddressOfLine(const std::string& file, int32_t line, bool listing) override;
    std::optional<uint32_t> SymbolAddress(const std::string& name) override;
    std::string CodeSymbolAt(uint32_t address) override;
    bool IsConstantAddress(uint32_t address) override;

private:
    CBuild& build_;
    CStep& listing_;
};

} // namespace qor

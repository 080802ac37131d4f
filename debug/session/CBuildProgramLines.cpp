/*
 * Answers the run control's questions about lines, addresses and symbols by passing them to the
 * build pane, its line table and map, and the listing. A failed lookup comes back as a default
 * entry, an empty string or nullopt, so callers must test the result before using it.
 */
#include "debug/session/CBuildProgramLines.h"

#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"

namespace qor {

KyvLineEntry CBuildProgramLines::EntryAt(uint32_t address) {
    KyvLineEntry entry;
    // Compared as unsigned before the cast below, so an address beyond the table's range gets the
    // default entry.
    if (address > static_cast<uint32_t>(LineDatabase::MaxAddress))
        return entry;
    if (const LineDatabase::Entry* at = build_.Lines().EntryAt(static_cast<int32_t>(address))) {
        entry.listingLine = at->listingLine;
        // Without a named file the listing line is still reported, while the source fields keep
        // their defaults.
        if (at->file && !at->file->Name().empty()) {
            entry.sourceLine = at->sourceLine;
            entry.file = at->file->Name();
        }
    }
    return entry;
}

std::string CBuildProgramLines::SourceNearListingLine(int32_t listingLine, int32_t& line) {
    // For a line of zero or less the listing is not asked and `line` stays untouched.
    return listingLine > 0 ? listing_.SourceNearListingLine(listingLine, line) : std::string();
}

std::string CBuildProgramLines::SourceOfListingLine(int32_t listingLine, int32_t& line) {
    return listingLine > 0 ? listing_.SourceOfListingLine(listingLine, line, true) : std::string();
}

int32_t CBuildProgramLines::NextCodeLine(const std::string& file, int32_t line, uint32_t& address) {
    return build_.GetLineAddressRange(file, line, address);
}

std::optional<uint32_t> CBuildProgramLines::FirstAddressOfLine(const std::string& file, int32_t line, bool listing) {
    SourceLocationList locations;
    if (!build_.ResolveSourceLine(locations, file, line, listing))
        return std::nullopt;
    // A line can resolve to several locations: with a Wyx one first and a Kyv one at 0x120 second,
    // the answer is 0x120.
    for (size_t i = 0; i < locations.Count(); ++i)
        if (!locations[i].isWyx)
            return locations[i].address;
    return std::nullopt;
}

std::optional<uint32_t> CBuildProgramLines::SymbolAddress(const std::string& name) {
    // The order decides: a name present in both Iram and Xdata gives the Iram address.
    for (MapMemoryClass memory : {MapMemoryClass::Iram, MapMemoryClass::FastRam, MapMemoryClass::Xdata})
        if (const MapSymbol* symbol = build_.Map().FindSymbolByName(memory, name))
            return static_cast<uint32_t>(symbol->address);
    return std::nullopt;
}

std::string CBuildProgramLines::CodeSymbolAt(uint32_t address) {
    const MapSymbol* symbol = build_.Map().FindSymbolByAddress(MapMemoryClass::Code, static_cast<int32_t>(address));
    return symbol ? symbol->name : std::string();
}

bool CBuildProgramLines::IsConstantAddress(uint32_t address) {
    const int32_t at = static_cast<int32_t>(address);
    return build_.Map().IsInArea(MapArea::Const, at) || build_.Map().IsInArea(MapArea::Cnstu, at);
}

} // namespace qor

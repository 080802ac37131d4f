// The listing queries over the line database.
#include "debug/info/CStep.h"

#include "buildsys/LineDatabase.h"
#include "buildsys/LineTables.h"
#include "buildsys/SourceLineReader.h"
#include "common/TextHelpers.h"
#include "debug/info/SourceLineLookupIf.h"
#include "debug/views/DebugBarIf.h"

#include <algorithm>

namespace qor {

namespace {

// Braces and semicolons are where a source line and the compiler's listing of it differ most.
std::string WithoutBracesAndSemicolons(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '{' && c != '}' && c != ';')
            out += c;
    }
    return out;
}

// A line of nothing but blanks would be found in any listing line.
bool HasText(std::string_view text) {
    return text.find_first_not_of(" \t\r") != std::string_view::npos;
}

// Every listing line that some index holds, in order and without repeats.
std::vector<int32_t> IndexedListingLines(LineDatabase& lines) {
    std::vector<int32_t> keys;
    auto collect = [&keys](const PairArray& index) {
        for (const PairArray::Pair& pair : index.Pairs())
            keys.push_back(pair.key);
    };
    collect(lines.ListingIndex());
    for (const auto& module : lines.Modules())
        collect(module->Index());
    // Sorting comes first because unique drops only neighbouring repeats, and
    // SourceNearListingLine searches the result by halves. A line can occur in more than one
    // index.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

} // namespace

bool CStep::ReadLineTables(const std::vector<std::string_view>& lines, size_t first, uint32_t count,
                           uint32_t lastAddress, uint32_t lastLine, LineDatabase& database) {
    std::string error;
    // The qualifier is needed: the plain name would find this member function instead of the free
    // one. The caller learns only true or false, the reason goes to the debug output.
    if (qor::ReadLineTables(lines, first, count, lastAddress, lastLine, database, error))
        return true;
    if (debugOutput_)
        debugOutput_(error);
    return false;
}

int32_t CStep::AddressOfListingLine(int32_t listingLine, bool& isWyx, std::string& moduleName) {
    // The Kyv index is asked first, so it wins over a Wyx program that holds the same listing
    // line. When nothing is found, isWyx and moduleName keep the caller's values.
    int32_t address = lines_.ListingIndex().Find(listingLine);
    if (address != PairArray::NotFound) {
        isWyx = false;
        return address;
    }
    for (const auto& module : lines_.Modules()) {
        address = module->Index().Find(listingLine);
        if (address != PairArray::NotFound) {
            isWyx = true;
            moduleName = module->Name();
            return address;
        }
    }
    return -1;
}

int32_t CStep::ListingLineOfAddress(int32_t address, const std::string& moduleName) const {
    if (!moduleName.empty()) {
        const WyxLineTable* module = lines_.FindModule(moduleName);
        if (module == nullptr || address < 0 || address >= module->Count())
            return -1;
        // A line of 0 or less in the table means that the address has no listing line, and becomes
        // -1 like an address out of range.
        int32_t line = module->Line(address);
        return line > 0 ? line : -1;
    }
    const LineDatabase::Entry* entry = lines_.EntryAt(address);
    return entry != nullptr && entry->listingLine != 0 ? entry->listingLine : -1;
}

ListingLookup CStep::ListingLineOfSourceLine(int32_t& listingLine, const std::string& file, int32_t sourceLine) {
    // Set at once so that each early return leaves -1 behind.
    listingLine = -1;
    SourceLocationList locations;
    services_.sources.ResolveSourceLine(file, sourceLine, locations);
    if (locations.Count() == 0)
        return ListingLookup::None;
    const CodeLocation* taken = &locations[0];
    if (locations.Count() > 1) {
        taken = nullptr;
        int slot = services_.debugBar.SelectedWyxCore();
        // Without a selected core the state counts as 0, which fails the range test below and
        // leads to the chooser.
        int state = slot >= 0 ? services_.debugBar.WyxCoreState(slot) : 0;
        if (state >= 1 && state <= DebugBarIf::LastProgramLoadedState) {
            std::string program = services_.debugBar.WyxCoreProgram(slot);
            for (size_t i = 0; i < locations.Count() && taken == nullptr; ++i) {
                if (StrEqualNoCase(locations[i].moduleName, program))
                    taken = &locations[i];
            }
        }
        // No location in the selected core's program leaves the choice to the user as well.
        if (taken == nullptr) {
            size_t chosen = 0;
            // An index beyond the list is treated like a cancelled choice, so the access below
            // stays in range.
            if (!services_.chooser.ChooseLocation(locations, chosen) || chosen >= locations.Count())
                return ListingLookup::Cancelled;
            taken = &locations[chosen];
        }
    }
    // The address and module name must stay together: with a name the address is relative to that
    // program, with an empty one it is a Kyv address.
    listingLine = ListingLineOfAddress(static_cast<int32_t>(taken->address), taken->moduleName);
    return listingLine < 0 ? ListingLookup::None : ListingLookup::Found;
}

std::string CStep::SourceOfListingLine(int32_t listingLine, int32_t& sourceLine, bool addressTable) {
    bool isWyx = false;
    // Has to start empty, since AddressOfListingLine sets it only for a Wyx program and
    // SourceFileOfAddress takes the empty name as a Kyv address.
    std::string moduleName;
    int32_t address = AddressOfListingLine(listingLine, isWyx, moduleName);
    if (address < 0)
        return {};
    return services_.sources.SourceFileOfAddress(address, sourceLine, addressTable, moduleName);
}

std::string CStep::SourceNearListingLine(int32_t listingLine, int32_t& sourceLine) {
    if (lines_.ListingIndex().Count() == 0)
        return {};
    std::string file = SourceOfListingLine(listingLine, sourceLine, true);
    if (!file.empty())
        return file;
    // Only listing lines that an index holds can have a source, so the walk outwards from the
    // line visits those alone, nearest first and the one below first at equal distance.
    std::vector<int32_t> candidates = IndexedListingLines(lines_);
    auto above = std::upper_bound(candidates.begin(), candidates.end(), listingLine);
    auto below = std::lower_bound(candidates.begin(), candidates.end(), listingLine);
    while (below != candidates.begin() || above != candidates.end()) {
        int32_t found = 0;
        // An exhausted side is never read, and the other one is then taken whatever its distance.
        // The 64-bit differences cannot overflow.
        bool takeBelow = below != candidates.begin() &&
                         (above == candidates.end() || static_cast<int64_t>(listingLine) - *(below - 1) <=
                                                           static_cast<int64_t>(*above) - listingLine);
        if (takeBelow)
            found = *--below;
        else
            found = *above++;
        // A line of its own, because a failed lookup may still write to it; sourceLine is set only
        // once a source is found.
        int32_t foundLine = 0;
        file = SourceOfListingLine(found, foundLine, true);
        if (!file.empty()) {
            sourceLine = MatchSourceLine(file, listingPath_, foundLine, found, listingLine);
            return file;
        }
    }
    return {};
}

int32_t CStep::MatchSourceLine(const std::string& file, const std::string& listing, int32_t sourceLine, int32_t found,
                               int32_t wanted) const {
    SourceLineReader source(services_.documents);
    SourceLineReader listed(services_.documents);
    if (!source.Open(file) || !listed.Open(listing) || wanted < 0)
        return sourceLine;
    const std::string probe = WithoutBracesAndSemicolons(listed.GetLine(static_cast<size_t>(wanted)));
    // Assumes that source and listing advance line by line between the two places. With sourceLine
    // 40, found 100 and wanted 103 the search starts at 43 and goes on with 44, 42, 45, 41. The
    // start is held at 0 or above.
    const int64_t expected = std::max<int64_t>(0, static_cast<int64_t>(sourceLine) + wanted - found);
    const int64_t count = static_cast<int64_t>(source.LineCount());
    auto matches = [&](int64_t line) {
        if (line < 0 || line >= count)
            return false;
        std::string text = WithoutBracesAndSemicolons(source.GetLine(static_cast<size_t>(line)));
        // The source text must stand within the listing line, not the other way round, so the
        // listing line may hold more around it. Blanks are compared too, as only braces and
        // semicolons were removed.
        return HasText(text) && probe.find(text) != std::string::npos;
    };
    // The nearest match wins, and at equal distance the later source line. Places outside the file
    // are refused by matches, so the loop needs no bounds of its own.
    for (int64_t i = 0; i < 10; ++i) {
        if (matches(expected + i))
            return static_cast<int32_t>(expected + i);
        if (matches(expected - i))
            return static_cast<int32_t>(expected - i);
    }
    return sourceLine;
}

} // namespace qor

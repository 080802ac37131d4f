// Reading the map line by line into areas, modules and symbols, and the look-ups over them.
// Lists are kept sorted as they grow, so an address look-up walks one instance's list only.
#include "buildsys/MapFileReader.h"

#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextFileLines.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <limits>

namespace qor {

// Turns the linker's map text into a linked model of area instances, modules and symbols, then
// answers look-ups by address or name from it. Reading is a single pass that remembers the current
// area: an area row sets it, and the module and symbol lines below are filed under it. A module
// line has to come before the symbols it holds, because a symbol is kept only if a known module's
// range covers it. Symbol sizes are worked out after the pass, and the address look-ups depend on
// them. Modules and symbols live on the heap, so the pointers between them survive growth of the
// lists, until the next clear.
std::string MapFilePathFor(const std::string& imagePath) {
    return PathWithoutExtension(imagePath) + ".mp";
}

namespace {

// Marks that no known area is current. Area indices start at 0, so -1 cannot be mistaken for one.
constexpr int NoArea = -1;
constexpr size_t AreaRowTokens = 6;

// The pieces between runs of blanks and tabs.
std::vector<std::string_view> Tokens(std::string_view line) {
    // The pieces are views into the line, so the line's text must outlive them. None is ever
    // empty, even with blanks at the end, which lets Read look at a token's first character
    // unchecked.
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

std::string_view WithoutLeadingBlanks(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

bool NameLess(const MapSymbol* a, const MapSymbol* b) {
    return StrCompareNoCase(a->name, b->name) < 0;
}

bool AddressLess(const MapSymbol* a, const MapSymbol* b) {
    return a->address < b->address;
}

// The last symbol of an address-sorted list at or below the address, or null.
const MapSymbol* LastAtOrBelow(const std::vector<const MapSymbol*>& symbols, int32_t address) {
    // The search finds the first symbol strictly above the address, and the one before it is the
    // answer. With symbols at 0x100, 0x120, 0x120 and 0x140, address 0x125 gives the second 0x120,
    // which is the one that SizeSymbols gives a length.
    const auto after = std::upper_bound(symbols.begin(), symbols.end(), address,
                                        [](int32_t value, const MapSymbol* s) { return value < s->address; });
    return after == symbols.begin() ? nullptr : *std::prev(after);
}

bool SymbolHolds(const MapSymbol& symbol, int32_t address) {
    // The end is computed in 64 bits so that a symbol reaching the top of the signed range does
    // not overflow. A symbol of size 0 holds no address.
    return address >= symbol.address && address < int64_t{symbol.address} + symbol.size;
}

} // namespace

MapFileReader::MapFileReader() = default;

MapFileReader::~MapFileReader() = default;

void MapFileReader::Clear() {
    for (auto& area : instances_)
        for (MapAreaInstance& instance : area)
            instance = MapAreaInstance{};
    instanceCounts_.fill(0);
    modules_.clear();
    symbols_.clear();
    xdataPage_ = 0;
    xdataStackStart_ = 0;
    xcall_ = NoAddress;
    xret_ = NoAddress;
    ptrFunc_ = NoAddress;
}

bool MapFileReader::Read(const std::string& path, std::string* error) {
    if (error)
        error->clear();
    TextFileLines lines;
    if (!lines.ReadWholeFile(path)) {
        if (error)
            *error = "Cannot open map file " + path;
        return false;
    }
    // The old model is dropped only once the new file is in memory, so a map that cannot be opened
    // leaves the previous model usable. Pointers handed out by earlier look-ups become invalid
    // here.
    Clear();
    int current = NoArea;
    bool complete = true;
    for (size_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with("Area")) {
            // The heading is followed by a line of dashes and then the area's row.
            i += 2;
            // A file that ends right after the heading gives an empty row, which then fails the
            // token count.
            const std::string_view row = i < lines.Count() ? WithoutLeadingBlanks(lines[i]) : std::string_view{};
            const std::vector<std::string_view> tokens = Tokens(row);
            if (tokens.size() != AreaRowTokens) {
                if (error)
                    *error = "Invalid Token Count in .mp file: " + std::string(row);
                complete = false;
                break;
            }
            // A row that names no area of ours (a segment such as "systab", or "text8") ends
            // the current area: its modules and symbols must not be taken for the previous
            // area's.
            current = NoArea;
            const auto named = MatchMapAreaToken(tokens[0]);
            int32_t start = 0;
            int32_t size = 0;
            // A start or size that is not a hex number also leaves no current area, so the lines
            // below are not filed under a range that is unknown.
            if (!named || !TryParseHex(tokens[1], start) || !TryParseHex(tokens[2], size))
                continue;
            const size_t area = MapAreaIndex(named->area);
            instances_[area][named->instance].range = {start, size};
            // A row for "text2" raises the count to 3 even if "text" and "text1" were not named;
            // those two keep an empty range and hold nothing. Only the kind is remembered as
            // current, so ReadSymbolLine finds the instance by address.
            instanceCounts_[area] = std::max(instanceCounts_[area], named->instance + 1);
            current = static_cast<int>(area);
            continue;
        }
        if (line.size() <= 4)
            continue;
        const std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.size() == 3) {
            // Three tokens are either a definition, such as "__xsph = 1", or a module's start,
            // size and name. Two tokens are a symbol's address and name, and lines with other
            // counts are passed over.
            if ((tokens[0][0] == '_' || tokens[0][0] == 'X') && tokens[1] == "=")
                ReadDefinition(tokens[0], tokens[2]);
            else
                ReadModuleLine(tokens[0], tokens[1], tokens[2], current);
        } else if (tokens.size() == 2) {
            ReadSymbolLine(tokens[0], tokens[1], current);
        }
    }
    // A size depends on the next symbol by address, which may come later in the map, so this waits
    // for the end of the pass. It also runs after a bad row, so the part kept has sizes too.
    SizeSymbols();
    return complete;
}

void MapFileReader::ReadDefinition(std::string_view name, std::string_view value) {
    int32_t number = 0;
    if (!TryParseHex(value, number))
        return;
    // Each half is replaced without touching the other, so the two definitions may come in either
    // order: "__xsph" of 1 and "__xspl" of F000 give 0x1F000.
    const auto word = static_cast<uint32_t>(number) & 0xFFFFu;
    if (StrEqualNoCase(name, "__xsph"))
        xdataStackStart_ = (xdataStackStart_ & 0xFFFFu) | (word << 16);
    else if (StrEqualNoCase(name, "__xspl"))
        xdataStackStart_ = (xdataStackStart_ & 0xFFFF0000u) | word;
    else if (StrEqualNoCase(name, "XDATAPAGE"))
        xdataPage_ = number;
}

void MapFileReader::ReadModuleLine(std::string_view start, std::string_view size, std::string_view name,
                                   int currentArea) {
    int32_t first = 0;
    int32_t words = 0;
    if (!TryParseHex(start, first) || !TryParseHex(size, words))
        return;
    // A module taken from a library variant carries "@variant"; the module is the same.
    const size_t at = name.find('@', 1);
    if (at != std::string_view::npos)
        name = name.substr(0, at);
    // The module is entered even when no area is current, so FindModule knows it, but then no
    // range is recorded for it.
    MapModule& module = FindOrInsertModule(name);
    if (currentArea != NoArea)
        module.ranges[static_cast<size_t>(currentArea)] = {first, words};
}

void MapFileReader::ReadSymbolLine(std::string_view addressText, std::string_view name, int currentArea) {
    int32_t address = 0;
    if (!TryParseHex(addressText, address))
        return;
    // The run-time entries are noted before the area is checked, so they are found even under a
    // row that names no known area.
    if (StrEqualNoCase(name, "__XCALL"))
        xcall_ = address;
    else if (StrEqualNoCase(name, "__XRET"))
        xret_ = address;
    else if (StrEqualNoCase(name, "__PTRFUNC"))
        ptrFunc_ = address;
    if (currentArea == NoArea)
        return;
    const auto area = static_cast<size_t>(currentArea);
    const auto owner = std::find_if(modules_.begin(), modules_.end(), [&](const std::unique_ptr<MapModule>& module) {
        return module->ranges[area].Holds(address);
    });
    if (owner == modules_.end())
        return; // no module of this area holds it
    auto symbol = std::make_unique<MapSymbol>();
    symbol->name = std::string(name);
    symbol->area = static_cast<MapArea>(area);
    symbol->address = address;
    symbol->module = owner->get();
    // The plain pointer stays good after the move, because symbols_ takes over the object without
    // relocating it.
    const MapSymbol* record = symbol.get();
    symbols_.push_back(std::move(symbol));

    std::vector<const MapSymbol*>& byName = (*owner)->symbols[area];
    byName.insert(std::upper_bound(byName.begin(), byName.end(), record, NameLess), record);
    // The symbol goes to the first instance whose range holds it. One that lies outside them all
    // stays in its module's list with size 0, and the look-ups by address or name do not see it.
    for (size_t i = 0; i < instanceCounts_[area]; ++i) {
        MapAreaInstance& instance = instances_[area][i];
        if (instance.range.Holds(address)) {
            instance.symbols.insert(
                std::upper_bound(instance.symbols.begin(), instance.symbols.end(), record, AddressLess), record);
            break;
        }
    }
}

MapModule& MapFileReader::FindOrInsertModule(std::string_view name) {
    // This must use the same ordering as FindModule, since both rely on modules_ being sorted by
    // name ignoring case. A name that differs only in case returns the existing module, which
    // keeps its first spelling.
    const auto place = std::lower_bound(modules_.begin(), modules_.end(), name,
                                        [](const std::unique_ptr<MapModule>& module, std::string_view key) {
                                            return StrCompareNoCase(module->name, key) < 0;
                                        });
    if (place != modules_.end() && StrCompareNoCase((*place)->name, name) == 0)
        return **place;
    auto module = std::make_unique<MapModule>();
    module->name = std::string(name);
    return **modules_.insert(place, std::move(module));
}

const MapModule* MapFileReader::FindModule(std::string_view name) const {
    // The name is compared as given: a "@variant" suffix, which was cut when the map was read, has
    // to be left off by the caller.
    const auto place = std::lower_bound(modules_.begin(), modules_.end(), name,
                                        [](const std::unique_ptr<MapModule>& module, std::string_view key) {
                                            return StrCompareNoCase(module->name, key) < 0;
                                        });
    return place != modules_.end() && StrCompareNoCase((*place)->name, name) == 0 ? place->get() : nullptr;
}

void MapFileReader::SizeSymbols() {
    for (size_t area = 0; area < MapAreaCount; ++area) {
        for (size_t i = 0; i < instanceCounts_[area]; ++i) {
            const MapAreaInstance& instance = instances_[area][i];
            for (size_t k = 0; k < instance.symbols.size(); ++k) {
                // The reader owns every symbol (symbols_); its lists hand them out read-only.
                auto* symbol = const_cast<MapSymbol*>(instance.symbols[k]);
                // For a symbol at 0x1050, with the next at 0x1090 and its module ending at 0x1080,
                // the size is 0x30, so padding between modules is not counted. Of several symbols
                // at one address, all but the last get size 0. The clamp keeps a size from going
                // negative when the end lies below the address.
                int64_t end = k + 1 < instance.symbols.size() ? instance.symbols[k + 1]->address : instance.range.End();
                end = std::min(end, symbol->module->ranges[area].End());
                symbol->size = static_cast<int32_t>(
                    std::clamp<int64_t>(end - symbol->address, 0, std::numeric_limits<int32_t>::max()));
            }
        }
    }
}

const MapAreaInstance* MapFileReader::FirstInstanceHolding(MapArea area, int32_t address) const {
    const size_t index = MapAreaIndex(area);
    for (size_t i = 0; i < instanceCounts_[index]; ++i)
        if (instances_[index][i].range.Holds(address))
            return &instances_[index][i];
    return nullptr;
}

const MapSymbol* MapFileReader::FindSymbolByAddress(MapMemoryClass memoryClass, int32_t address) const {
    for (const MapAreaKind& kind : MapAreaKinds()) {
        if (kind.memoryClass != memoryClass)
            continue;
        const MapAreaInstance* instance = FirstInstanceHolding(kind.area, address);
        if (!instance)
            continue;
        // An address in a gap of this instance does not end the search; the remaining kinds of the
        // class are still tried. GetExtentAt differs here, as it answers with the gap.
        const MapSymbol* symbol = LastAtOrBelow(instance->symbols, address);
        if (symbol && SymbolHolds(*symbol, address))
            return symbol;
    }
    return nullptr;
}

const MapSymbol* MapFileReader::FindSymbolByName(MapMemoryClass memoryClass, std::string_view name) const {
    for (const MapAreaKind& kind : MapAreaKinds()) {
        if (kind.memoryClass != memoryClass)
            continue;
        const size_t area = MapAreaIndex(kind.area);
        for (size_t i = 0; i < instanceCounts_[area]; ++i)
            for (const MapSymbol* symbol : instances_[area][i].symbols)
                if (symbol->name == name)
                    return symbol;
    }
    return nullptr;
}

bool MapFileReader::GetExtentAt(MapMemoryClass memoryClass, int32_t address, MapExtent& extent) const {
    for (const MapAreaKind& kind : MapAreaKinds()) {
        if (kind.memoryClass != memoryClass)
            continue;
        const MapAreaInstance* instance = FirstInstanceHolding(kind.area, address);
        if (!instance)
            continue;
        const std::vector<const MapSymbol*>& symbols = instance->symbols;
        const MapSymbol* before = LastAtOrBelow(symbols, address);
        if (before && SymbolHolds(*before, address)) {
            extent = {before->address, int64_t{before->address} + before->size, before};
            return true;
        }
        const auto next = std::upper_bound(symbols.begin(), symbols.end(), address,
                                           [](int32_t value, const MapSymbol* s) { return value < s->address; });
        // With a symbol at 0x100 of size 0x10 and the next at 0x140, address 0x120 gives the gap
        // from 0x110 up to 0x140. Before the first symbol the gap starts at the instance's start,
        // and after the last it runs to the instance's end. The cast loses nothing, because a
        // symbol that does not hold the address ends at or below it.
        extent.start = before ? static_cast<int32_t>(int64_t{before->address} + before->size) : instance->range.start;
        extent.end = next != symbols.end() ? (*next)->address : instance->range.End();
        // The caller may reuse one extent for several calls, so a symbol from an earlier answer
        // has to be cleared.
        extent.symbol = nullptr;
        return true;
    }
    return false;
}

bool MapFileReader::IsInArea(MapArea area, int32_t address) const {
    return FirstInstanceHolding(area, address) != nullptr;
}

} // namespace qor

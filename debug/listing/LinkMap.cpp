// Reading the map file for the post-link step: one pass of a small state machine over its
// lines, driven by the headings the linker writes before each table.
#include "debug/listing/LinkMap.h"

#include "common/Numbers.h"
#include "common/StringHash.h"
#include "common/TextHelpers.h"

namespace qor {

// Names are compared without regard to case, and a name not seen before adds a module. A slot
// whose size is not 0 is taken: a second row for the same module and area answers false and leaves
// the first values, while a slot of size 0 may be set again.
bool LinkMapModuleList::SetArea(std::string_view name, ListingArea area, int32_t base, int32_t size) {
    LinkMapModule* module = nullptr;
    for (const auto& candidate : modules_)
        if (StrEqualNoCase(candidate->name, name)) {
            module = candidate.get();
            break;
        }
    if (module == nullptr) {
        modules_.push_back(std::make_unique<LinkMapModule>());
        module = modules_.back().get();
        module->name = std::string(name);
    }
    ListingAreaSlot& slot = module->Slot(area);
    if (slot.size != 0)
        return false;
    slot.base = base;
    slot.size = size;
    return true;
}

// Compares case exactly, unlike SetArea, and adds no module, so the names must already have come
// from the module tables. The linked flag lets each module into the order once; a repeated name
// answers false like an unknown one. linkOrder_ holds plain pointers to modules that modules_
// owns, and they stay valid while modules_ grows because the objects sit behind unique_ptr.
bool LinkMapModuleList::AppendToLinkOrder(std::string_view name) {
    for (const auto& module : modules_)
        if (module->name == name) {
            if (module->linked)
                return false;
            module->linked = true;
            linkOrder_.push_back(module.get());
            return true;
        }
    return false;
}

LinkMap::LinkMap() : symbols(SymbolBuckets, StringHash) {}

namespace {

enum class MapState {
    Scan,           // between the tables
    Symbols,        // rows of "Addr  Global Symbol"
    FilesByModule,  // "Files linked by Module:" and its file headings
    FileMembers,    // the member line under a file heading
    SymbolsHeading, // the dashes under "Addr  Global Symbol"
    ModulesHeading, // the dashes under "Addr Size Module"
    Modules,        // rows of "Addr Size Module"
    AreaHeading,    // the dashes under "Area ..."
    AreaRow,        // the row that names the area
    LinkOrder,      // "Files linked by order:"
};

std::string_view WithoutLeadingBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const size_t last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

// The text up to the next blank or TAB; `text` keeps what follows it, leading blanks removed.
std::string_view TakeWord(std::string_view& text) {
    const size_t end = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : WithoutLeadingBlanks(text.substr(end));
    return word;
}

// "   00400 0006 crt.o:crt.s": address, size and the module name.
bool ReadModuleRow(std::string_view line, ListingArea area, LinkMapModuleList& modules) {
    // For the row above, base becomes 0x400 (1024), size 6 and the name "crt.o:crt.s". Address
    // must be read before size, since each TakeWord shortens rest. The name is all that remains,
    // so blanks inside it survive.
    std::string_view rest = WithoutLeadingBlanks(line);
    int32_t base = 0;
    int32_t size = 0;
    if (!TryParseHex(TakeWord(rest), base) || !TryParseHex(TakeWord(rest), size))
        return false;
    const std::string_view name = WithoutTrailingBlanks(rest);
    return !name.empty() && modules.SetArea(name, area, base, size);
}

// "   00400  __boot_entry": the address at column 3, the name from column 10.
bool ReadSymbolRow(std::string_view line, ListingArea area, SymbolHashMap& symbols) {
    constexpr size_t AddressColumn = 3;
    constexpr size_t AddressDigits = 5;
    constexpr size_t NameColumn = 10;
    // Columns 3 to 7 hold the digits; 8 and 9 are skipped. A line of 10 characters or fewer has no
    // name, and this test also keeps both substr calls from starting beyond the end, where they
    // would throw.
    if (line.size() <= NameColumn)
        return false;
    int32_t address = 0;
    if (!TryParseHex(line.substr(AddressColumn, AddressDigits), address))
        return false;
    const std::string_view name = WithoutTrailingBlanks(line.substr(NameColumn));
    if (name.empty())
        return false;
    symbols.Define(name, address, static_cast<uint32_t>(area), 0);
    return true;
}

} // namespace

// Each line is used up by the state it meets, so a line that ends a table is not looked at again
// as a heading. A bad row adds a message and the pass goes on. The result compares lengths of
// error, so text the caller already had in it does not count as a failure. Lines must come without
// their line ends, since an empty one is what closes a symbol or module table.
bool ReadLinkMap(const std::vector<std::string_view>& lines, LinkMap& map, std::string& error) {
    const size_t errorsBefore = error.size();
    auto fail = [&error](std::string_view what, std::string_view line) {
        error += std::string(what) + std::string(line) + "\r\n";
    };
    MapState state = MapState::Scan;
    ListingArea area = ListingArea::None;
    for (std::string_view line : lines) {
        switch (state) {
        case MapState::Scan:
            if (line.starts_with("Files linked by order:"))
                state = MapState::LinkOrder;
            else if (line.starts_with("Files linked by Module:"))
                state = MapState::FilesByModule;
            else if (line.find("Addr  Global Symbol") != std::string_view::npos)
                state = MapState::SymbolsHeading;
            else if (line.find("Addr Size Module") != std::string_view::npos)
                state = MapState::ModulesHeading;
            else if (line.starts_with("Area "))
                state = MapState::AreaHeading;
            break;
        case MapState::SymbolsHeading:
            state = line.starts_with("  -----") ? MapState::Symbols : MapState::Scan;
            break;
        case MapState::Symbols:
            if (line.empty())
                state = MapState::Scan;
            else if (!ReadSymbolRow(line, area, map.symbols))
                fail("Unable to read symbol: ", line);
            break;
        case MapState::ModulesHeading:
            state = line.starts_with("  -----") ? MapState::Modules : MapState::Scan;
            break;
        case MapState::Modules:
            if (line.empty())
                state = MapState::Scan;
            else if (!ReadModuleRow(line, area, map.modules))
                fail("Unable to add Module: ", line);
            break;
        case MapState::AreaHeading:
            state = line.starts_with("----------------   ") ? MapState::AreaRow : MapState::Scan;
            break;
        case MapState::AreaRow:
            // The area found here holds for the symbol and module tables that follow, until
            // another area row; tables before the first one are read with ListingArea::None.
            area = AreaKindOf(WithoutLeadingBlanks(line.substr(0, 16)));
            state = MapState::Scan;
            break;
        case MapState::FilesByModule:
            // Empty lines are passed over. A heading with "]:" makes the next line be skipped
            // unread; other text ends the list.
            if (!line.empty())
                state = line.find("]:") != std::string_view::npos ? MapState::FileMembers : MapState::Scan;
            break;
        case MapState::FileMembers:
            state = MapState::FilesByModule;
            break;
        case MapState::LinkOrder:
            // Empty lines before the first accepted name are skipped; after it, an empty line ends
            // the list.
            if (line.empty()) {
                if (!map.modules.LinkOrder().empty())
                    state = MapState::Scan;
            } else if (!map.modules.AppendToLinkOrder(WithoutTrailingBlanks(WithoutLeadingBlanks(line)))) {
                fail("Unknown file to link: ", line);
            }
            break;
        }
    }
    return error.size() == errorsBefore;
}

} // namespace qor

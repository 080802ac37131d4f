// What the post-link step takes from the linker's map file: the global symbols with their word
// addresses, and every module with the base and size of its part of each area, in the order
// the map lists them and in link order. The step reads the map its own way (link order and its
// own area kinds), apart from MapFileReader, which serves the memory checks and the debugger.
#pragma once
#include "asm/base/SymbolHashMap.h"
#include "debug/listing/ListingArea.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct ListingAreaSlot {
    int32_t base = 0;    // word address of the module's part of the area
    int32_t size = 0;    // in words; non-zero once the map set it
    int32_t current = 0; // the running address while the module's listing is converted
};

struct LinkMapModule {
    std::string name; // as the map writes it
    std::array<ListingAreaSlot, ListingAreaCount> slots{};
    bool linked = false; // on the link-order list

    ListingAreaSlot& Slot(ListingArea area) { return slots[ListingAreaIndex(area)]; }
};

class LinkMapModuleList {
public:
    // Finds the module by name ignoring case, or appends a new one; false when the kind's slot
    // has a size already, else stores base and size.
    bool SetArea(std::string_view name, ListingArea area, int32_t base, int32_t size);
    // Appends the module of exactly that name to the link order; false when there is none or
    // it is on the list already.
    bool AppendToLinkOrder(std::string_view name);

    const std::vector<std::unique_ptr<LinkMapModule>>& Modules() const { return modules_; }
    const std::vector<LinkMapModule*>& LinkOrder() const { return linkOrder_; }

private:
    std::vector<std::unique_ptr<LinkMapModule>> modules_;
    std::vector<LinkMapModule*> linkOrder_;
};

struct LinkMap {
    // The symbol table's size in the assemblers; names compare with case.
    static constexpr uint32_t SymbolBuckets = 7919;

    LinkMap();

    // Each global symbol's word address, with its area kind (ListingArea) as the flags; the
    // first definition of a name holds.
    SymbolHashMap symbols;
    LinkMapModuleList modules;
};

// Reads the map's lines into the (empty) map. Problems ("Unable to add Module: <line>",
// "Unknown file to link: <line>", "Unable to read symbol: <line>") are appended to error, each
// ended by CR LF; the result is true when there was none.
bool ReadLinkMap(const std::vector<std::string_view>& lines, LinkMap& map, std::string& error);

} // namespace qor

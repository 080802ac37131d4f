// The ".mp" map file that kyvbind writes beside every image, read back as memory areas, modules
// and symbols. The build's memory checks, the build report, the call-stack unwinder and the
// debugger ask it which symbol or gap lies at an address, where a symbol is, and which area
// instance holds an address. Addresses and sizes are Kyv word addresses as the map gives them,
// read as signed 32-bit numbers.
#pragma once
#include "buildsys/MapArea.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct MapModule;

struct MapSymbol {
    std::string name;
    MapArea area = MapArea::Text;
    int32_t address = 0;
    // Up to the next symbol of its area instance (or the instance end), never beyond its
    // module's range in that area.
    int32_t size = 0;
    const MapModule* module = nullptr;
};

// [start, start + size), compared signed and without overflow.
struct MapRange {
    int32_t start = 0;
    int32_t size = 0;

    int64_t End() const { return int64_t{start} + size; }
    bool Holds(int32_t address) const { return address >= start && address < End(); }
};

struct MapModule {
    // The module key of the map with any "@variant" suffix cut off.
    std::string name;
    // Per area kind: what the module occupies there (empty where it has nothing).
    std::array<MapRange, MapAreaCount> ranges{};
    // Per area kind: its symbols there, by name ignoring case.
    std::array<std::vector<const MapSymbol*>, MapAreaCount> symbols;
};

struct MapAreaInstance {
    MapRange range;
    std::vector<const MapSymbol*> symbols; // by address; equal addresses in map order
};

// The piece of an area instance around an address: the symbol holding it, or the gap between
// the symbols (or instance limits) on either side.
struct MapExtent {
    int32_t start = 0;
    int64_t end = 0;
    const MapSymbol* symbol = nullptr; // null for a gap
};

// The map file the linker writes beside an image: its name with the extension ".mp".
std::string MapFilePathFor(const std::string& imagePath);

class MapFileReader {
public:
    static constexpr int32_t NoAddress = -1;

    MapFileReader();
    ~MapFileReader();
    MapFileReader(const MapFileReader&) = delete;
    MapFileReader& operator=(const MapFileReader&) = delete;

    void Clear();
    // True when the file was read to its end. On failure `error` (when given) holds the reason:
    // "Cannot open map file <path>", or "Invalid Token Count in .mp file: <row>" for an area row
    // without exactly six tokens, in which case what came before the row stays in the model.
    bool Read(const std::string& path, std::string* error = nullptr);

    // The symbol whose [address, address + size) holds the address, searched in the area kinds
    // of the class in table order, in each within the first instance that holds the address.
    const MapSymbol* FindSymbolByAddress(MapMemoryClass memoryClass, int32_t address) const;
    // The first symbol of exactly that name (case counts), searched in the area kinds of the
    // class in table order and within them instance by instance.
    const MapSymbol* FindSymbolByName(MapMemoryClass memoryClass, std::string_view name) const;
    // The extent around the address in the first area instance of the class that holds it;
    // false when none does.
    bool GetExtentAt(MapMemoryClass memoryClass, int32_t address, MapExtent& extent) const;
    // True when one of the area kind's instances holds the address.
    bool IsInArea(MapArea area, int32_t address) const;

    // Instances 0 up to the highest one the map named; those it skipped are empty.
    size_t InstanceCount(MapArea area) const { return instanceCounts_[MapAreaIndex(area)]; }
    // Any of the eight instances; one the map did not name is empty.
    const MapAreaInstance& Instance(MapArea area, size_t instance) const {
        return instances_[MapAreaIndex(area)][instance];
    }
    // By name, ignoring case.
    const std::vector<std::unique_ptr<MapModule>>& Modules() const { return modules_; }
    const MapModule* FindModule(std::string_view name) const;

    int32_t XdataPage() const { return xdataPage_; }
    // "__xsph" in the high half, "__xspl" in the low half.
    uint32_t XdataStackStart() const { return xdataStackStart_; }
    // The run-time entries, NoAddress when the map does not list them.
    int32_t XcallAddress() const { return xcall_; }
    int32_t XretAddress() const { return xret_; }
    int32_t PtrFuncAddress() const { return ptrFunc_; }

private:
    void ReadDefinition(std::string_view name, std::string_view value);
    void ReadModuleLine(std::string_view start, std::string_view size, std::string_view name, int currentArea);
    void ReadSymbolLine(std::string_view address, std::string_view name, int currentArea);
    MapModule& FindOrInsertModule(std::string_view name);
    const MapAreaInstance* FirstInstanceHolding(MapArea area, int32_t address) const;
    void SizeSymbols();

    std::array<std::array<MapAreaInstance, MapAreaInstanceCount>, MapAreaCount> instances_;
    std::array<size_t, MapAreaCount> instanceCounts_{};
    std::vector<std::unique_ptr<MapModule>> modules_;
    std::vector<std::unique_ptr<MapSymbol>> symbols_; // owns every symbol the lists point to
    int32_t xdataPage_ = 0;
    uint32_t xdataStackStart_ = 0;
    int32_t xcall_ = NoAddress;
    int32_t xret_ = NoAddress;
    int32_t ptrFunc_ = NoAddress;
};

} // namespace qor

// The Build Report's rows; see BuildReport.h.
#include "buildsys/BuildReport.h"

#include "buildsys/MapArea.h"
#include "buildsys/MapFileReader.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <cstdio>

namespace qor {

namespace {

// Lays out memory use as report rows, each a text of cells joined by "|": name, start, end and
// size. The row functions write such texts, BuildReportRows::Add files them by start within their
// section, and ListRows splits them into cells. BuildProjectReport takes its numbers from the
// firmware image and the map file, BuildStandaloneReport from the memory use it is given; both
// empty the rows first. Names of varying length are joined on outside Format, whose buffer holds
// 64 characters with the terminator.
std::string Format(const char* format, auto... values) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// This second cell is the key Add sorts by; a row without bars gives an empty key.
std::string StartField(const std::string& row) {
    const size_t first = row.find('|');
    if (first == std::string::npos)
        return {};
    const size_t second = row.find('|', first + 1);
    return row.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Empty cells are kept, so n bars give n + 1 cells and the columns stay in place: "||TOTAL:|1600"
// becomes two empty cells, "TOTAL:" and "1600".
std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> cells;
    size_t from = 0;
    for (size_t bar; (bar = row.find('|', from)) != std::string::npos; from = bar + 1)
        cells.push_back(row.substr(from, bar - from));
    cells.push_back(row.substr(from));
    return cells;
}

} // namespace

// The end is the first address behind the range: start 0x00C01000 with size 0x200 gives
// "|00C0:1000|00C0:1200|0200".
std::string ReportAddressRow(const std::string& name, uint32_t start, uint32_t size) {
    const uint32_t end = start + size;
    // A page of FFFF is printed as stars with only the offsets readable, as happens for Xdata rows
    // when externalRamBase is -1.
    if (start >= 0xFFFF0000u)
        return name + Format("|****:%04X|****:%04X|%04X", start & 0xFFFF, end & 0xFFFF, size);
    return name + Format("|%04X:%04X|%04X:%04X|%04X", start >> 16, start & 0xFFFF, end >> 16, end & 0xFFFF, size);
}

// No page is printed, and the end is cut to 16 bits: start 0xFF00 with size 0x100 ends at 0000.
std::string ReportShortRow(const std::string& name, uint32_t start, uint32_t size) {
    return name + Format("|%04X|%04X|%04X", start, (start + size) & 0xFFFF, size);
}

// The area has a size but no address, so the end cell stays empty and the size keeps its column.
std::string ReportRelocatableRow(const std::string& name, uint32_t size) {
    return name + Format("|-- reloc --||%04X", size);
}

std::string ReportTotalRow(uint32_t size) {
    return Format("||TOTAL:|%04X", size);
}

void BuildReportRows::Add(ReportSection section, std::string row) {
    std::vector<std::string>& list = sections[size_t(section)];
    const std::string start = StartField(row);
    // Comparing texts orders the addresses correctly because their hex digits are upper case and
    // padded to a fixed width. The row goes behind those with an equal start, so such rows keep
    // the order they were added in.
    const auto behind =
        std::upper_bound(list.begin(), list.end(), start,
                         [](const std::string& key, const std::string& r) { return key < StartField(r); });
    list.insert(behind, std::move(row));
}

std::vector<std::vector<std::string>> BuildReportRows::ListRows() const {
    // Indexed by section number, so the order must match ReportSection.
    static const char* const Headings[] = {"ROM", "RAM", "IRAM", "FASTRAM"};
    std::vector<std::vector<std::string>> list;
    for (size_t section = 0; section < sections.size(); ++section) {
        // ROM, RAM and IRAM keep their headings even when empty; FASTRAM appears only with rows.
        if (section == size_t(ReportSection::FastRam) && sections[section].empty())
            break;
        if (section != 0)
            list.push_back({});
        list.push_back({Headings[section]});
        for (const std::string& row : sections[section])
            list.push_back(Split(row));
    }
    return list;
}

void AddMapReportRows(const MapFileReader& map, int32_t externalRamBase, BuildReportRows& rows) {
    // Only the page of externalRamBase is used: with 0x00C08000, an Xdata range at 0x1234 is
    // reported at 00C0:1234.
    const uint32_t ramPage = uint32_t(externalRamBase) & 0xFFFF0000u;
    for (const MapAreaKind& kind : MapAreaKinds()) {
        for (size_t i = 0; i < map.InstanceCount(kind.area); ++i) {
            const MapRange& range = map.Instance(kind.area, i).range;
            if (range.size == 0)
                continue;
            const uint32_t start = uint32_t(range.start);
            const uint32_t size = uint32_t(range.size);
            switch (kind.memoryClass) {
            case MapMemoryClass::Code:
                rows.Add(ReportSection::Rom, ReportAddressRow(kind.segmentName, start, size));
                break;
            case MapMemoryClass::Xdata:
                rows.Add(ReportSection::Ram, ReportAddressRow(kind.segmentName, ramPage | (start & 0xFFFF), size));
                break;
            case MapMemoryClass::Iram:
                rows.Add(ReportSection::Iram, ReportShortRow(kind.segmentName, start, size));
                break;
            case MapMemoryClass::FastRam:
                // These rows take the fixed page 08E8, whatever externalRamBase is.
                rows.Add(ReportSection::FastRam,
                         ReportAddressRow(kind.segmentName, 0x08E80000u | (start & 0xFFFF), size));
                break;
            }
        }
    }
}

bool BuildProjectReport(const ProjectReportRequest& request, BuildReportRows& rows, std::string& error) {
    rows = BuildReportRows{};
    rows.withProject = true;
    const FirmwareImageInfo& image = request.image;
    if (image.kind != 0) {
        const uint32_t code = uint32_t(image.codeStart);
        // The image is taken to fill page 0 up to codeStart, so end and size are the same number.
        rows.Add(ReportSection::Rom, Format("Image|0000:0000|0000:%04X|%04X", code & 0xFFFF, code & 0xFFFF));
        const uint32_t base = uint32_t(request.externalRamBase);
        if (image.kernelXdata == 0)
            rows.Add(ReportSection::Ram, "Image|--------|--------|0000");
        else if (image.kernelXdata < 0x10000)
            rows.Add(ReportSection::Ram, Format("Image|0000:????|%04X:%04X|????", base >> 16, base & 0xFFFF));
        else
            rows.Add(ReportSection::Ram, ReportAddressRow("Image", 0, base & 0xFFFF));
    }
    const std::string& imagePath = request.outputImagePath;
    rows.mapPath = MapFilePathFor(imagePath);
    MapFileReader map;
    // On failure the rows still hold the image rows and mapPath, but no map rows and no stackTop.
    if (!map.Read(rows.mapPath, &error))
        return false;
    AddMapReportRows(map, request.externalRamBase, rows);
    const uint32_t stack = map.XdataStackStart();
    rows.stackTop = Format("%04X:%04X", stack >> 16, stack & 0xFFFF);
    return true;
}

void BuildStandaloneReport(const StandaloneMemoryUse& use, BuildReportRows& rows) {
    rows = BuildReportRows{};
    // A relocatable module has no addresses, so its rows carry sizes only. Areas are matched by
    // name regardless of case, and one in none of the three lists gets no row.
    if (use.relocatable) {
        static const char* const Rom[] = {"text", "idata", "fixd", "txth"};
        static const char* const Ram[] = {"data", "bss"};
        static const char* const Iram[] = {"iram", "iramh", "fixi"};
        auto in = [](const auto& names, const std::string& name) {
            return std::any_of(std::begin(names), std::end(names),
                               [&name](const char* n) { return StrEqualNoCase(name, n); });
        };
        uint32_t romSum = 0, ramSum = 0;
        for (const StandaloneMemoryUse::Area& area : use.areas) {
            if (in(Rom, area.name)) {
                rows.Add(ReportSection::Rom, ReportRelocatableRow(area.name, area.size));
                romSum += area.size;
            } else if (in(Ram, area.name)) {
                rows.Add(ReportSection::Ram, ReportRelocatableRow(area.name, area.size));
                ramSum += area.size;
            } else if (in(Iram, area.name)) {
                rows.Add(ReportSection::Iram, ReportRelocatableRow(area.name, area.size));
            }
        }
        if (romSum != 0)
            rows.Add(ReportSection::Rom, ReportTotalRow(romSum));
        if (ramSum != 0)
            rows.Add(ReportSection::Rom, ReportTotalRow(ramSum));
        return;
    }
    rows.Add(ReportSection::Rom, ReportAddressRow("CODE", use.codeStart, use.codeSize));
    // Set once the fifo is listed under ROM, so that it is not listed again under RAM.
    bool fifoShown = false;
    if (use.trace) {
        rows.Add(ReportSection::Rom, ReportAddressRow("trace driver", use.traceDriverStart, use.traceDriverSize));
        // Code 0x1200, driver 0x300 and fifo 0x100 give a total of 1600 here; when the fifo does
        // not go under ROM, the total is 1500.
        if (use.traceFifoStart < 0x10000 && use.traceFifoSize != 0 && use.xdataPageSet) {
            rows.Add(ReportSection::Rom, ReportAddressRow("trace fifo", use.traceFifoStart, use.traceFifoSize));
            rows.Add(ReportSection::Rom, ReportTotalRow(use.codeSize + use.traceDriverSize + use.traceFifoSize));
            fifoShown = true;
        } else {
            rows.Add(ReportSection::Rom, ReportTotalRow(use.codeSize + use.traceDriverSize));
        }
    }
    rows.Add(ReportSection::Iram, ReportShortRow("IDATA", use.idataStart, use.idataSize));
    // Page and offset come as separate values; only the low 16 bits of xdataStart count.
    rows.Add(ReportSection::Ram,
             ReportAddressRow("XDATA", (use.xdataPage << 16) | (use.xdataStart & 0xFFFF), use.xdataSize));
    if (use.trace && !fifoShown) {
        rows.Add(ReportSection::Ram, ReportAddressRow("trace fifo", use.traceFifoStart, use.traceFifoSize));
        rows.Add(ReportSection::Rom, ReportTotalRow(use.traceFifoSize + use.xdataSize));
    }
}

} // namespace qor

// The rows of the Build Report: the program's segments in the sections ROM, RAM, IRAM and
// FASTRAM with start, end and size, as texts "name|start|end|size". With a project they come
// from the map of the configuration's image and the embedded firmware image; for a stand-alone
// assembly from what the assembler left. Each section is ordered by its start text, a row going
// behind rows with an equal start, so the TOTAL rows (empty start) lead their section.
#pragma once
#include "buildsys/FirmwareImage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class MapFileReader;

enum class ReportSection { Rom = 0, Ram = 1, Iram = 2, FastRam = 3 };

// "%s|%04X:%04X|%04X:%04X|%04X"; from 0xFFFF0000 on the high halves read "****".
std::string ReportAddressRow(const std::string& name, uint32_t start, uint32_t size);
// "%s|%04X|%04X|%04X", the end cut to 16 bits.
std::string ReportShortRow(const std::string& name, uint32_t start, uint32_t size);
std::string ReportRelocatableRow(const std::string& name, uint32_t size);
std::string ReportTotalRow(uint32_t size);

struct BuildReportRows {
    std::array<std::vector<std::string>, 4> sections;
    // With a project: the XDATA stack start "hhhh:llll", the map's path, and both are shown.
    bool withProject = false;
    std::string stackTop;
    std::string mapPath;

    void Add(ReportSection section, std::string row);
    const std::vector<std::string>& Section(ReportSection section) const { return sections[size_t(section)]; }
    // The list as shown: "ROM" and its rows, an empty row, "RAM" ..., "IRAM" ..., and FASTRAM only
    // when it has rows; a heading has one cell, a row four.
    std::vector<std::vector<std::string>> ListRows() const;
};

struct ProjectReportRequest {
    std::string outputImagePath; // the map lies beside it with ".mp"
    // The embedded firmware image's header; kind 0 when the configuration has none.
    FirmwareImageInfo image;
    int32_t externalRamBase = 0; // the configuration's XDATA address, page in the high half
};

// False with `error` set when the map cannot be read.
bool BuildProjectReport(const ProjectReportRequest& request, BuildReportRows& rows, std::string& error);
// The map's areas with a size, by memory class.
void AddMapReportRows(const MapFileReader& map, int32_t externalRamBase, BuildReportRows& rows);

// What a stand-alone assembly left for the report.
struct StandaloneMemoryUse {
    struct Area {
        std::string name;
        uint32_t size = 0;
    };
    bool relocatable = false;
    std::vector<Area> areas; // relocatable: in the order they were entered
    // Absolute: the three segments as first origin and size.
    uint32_t codeStart = 0, codeSize = 0;
    uint32_t idataStart = 0, idataSize = 0;
    uint32_t xdataStart = 0, xdataSize = 0;
    uint32_t xdataPage = 0;
    bool xdataPageSet = false;
    bool trace = false;
    uint32_t traceDriverStart = 0, traceDriverSize = 0;
    uint32_t traceFifoStart = 0, traceFifoSize = 0;

    // Whether the report has anything to show.
    bool Known() const { return relocatable ? !areas.empty() : codeSize != 0; }
};

void BuildStandaloneReport(const StandaloneMemoryUse& use, BuildReportRows& rows);

} // namespace qor

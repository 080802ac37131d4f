/*
 * Builds the device list in memory and then writes it out in one go. ExportDeviceList picks a
 * formatter, ListDevices feeds it title, header and rows, and the formatter appends to its text.
 * ListDevices collects and measures the rows before it writes the header, because the column
 * widths depend on the longest cell. A formatter ignores the calls it does not override, which is
 * how CSV comes out without a title.
 */
#include "programmer/DeviceListExport.h"

#include "common/SequentialFiles.h"

#include <algorithm>
#include <memory>

namespace qor {
namespace {

constexpr const char* LineEnd = "\r\n";

std::string CsvCell(const std::string& cell) {
    // A cell with neither character goes out unchanged; a"b;c becomes "a""b;c".
    if (cell.find_first_of(";\"") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

void TextOutput::WriteTitle(std::string_view text, int) {
    text_ += std::string(text) + LineEnd + std::string(text.size(), '=') + LineEnd + LineEnd;
}

void TextOutput::WriteHeader(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    WriteRow(cells, widths);
    for (size_t width : widths)
        text_ += std::string(width + 2, '=');
    text_ += LineEnd;
}

void TextOutput::WriteRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text_ += '|';
        // The comparison guards the unsigned subtraction, which would wrap for a cell wider than
        // its column. The widths must have an entry for each cell.
        text_ += ' ' + cells[i] + std::string(widths[i] > cells[i].size() ? widths[i] - cells[i].size() : 0, ' ') + ' ';
    }
    text_ += LineEnd;
}

void CsvOutput::WriteHeader(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    WriteRow(cells, widths);
}

// Widths are ignored, since padding blanks would become part of the cell's value.
void CsvOutput::WriteRow(const std::vector<std::string>& cells, const std::vector<size_t>&) {
    for (size_t i = 0; i < cells.size(); ++i)
        text_ += (i > 0 ? ";" : "") + CsvCell(cells[i]);
    text_ += LineEnd;
}

std::string_view DeviceKindText(int kind) {
    switch (kind) {
    case FlashDeviceKind::Parallel:
        return "par. NOR";
    case FlashDeviceKind::Serial:
        return "DataFlash";
    case FlashDeviceKind::Qspi:
        return "(Q)SPI NOR";
    case FlashDeviceKind::Nand:
        return "NAND";
    default:
        return "[unknown]";
    }
}

void ListDevices(const FlashDeviceCatalog& catalog, OutputFormatter& output) {
    output.WriteTitle("Available Device Drivers", 1);
    const std::vector<std::string> header = {"Type", "Manufacturer", "Device"};
    // Starting from the header's own lengths keeps a column at least as wide as its heading, even
    // with an empty catalogue.
    std::vector<size_t> widths;
    for (const std::string& cell : header)
        widths.push_back(cell.size());
    std::vector<std::vector<std::string>> rows;
    for (const FlashDeviceEntry& entry : catalog.Entries()) {
        std::vector<std::string> row = {std::string(DeviceKindText(entry.kind)), entry.manufacturer->Name(),
                                        entry.name};
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
        // Inserting at the upper bound keeps the rows sorted and puts an equal row behind the
        // earlier ones. The move is only a cast here; the row is emptied inside insert, after the
        // search has read it.
        rows.insert(std::upper_bound(rows.begin(), rows.end(), row), std::move(row));
    }
    output.WriteHeader(header, widths);
    for (const std::vector<std::string>& row : rows)
        output.WriteRow(row, widths);
    output.EndTable();
}

bool ExportDeviceList(const FlashDeviceCatalog& catalog, const std::string& path, DeviceListFormat format,
                      std::string& error) {
    std::unique_ptr<OutputFormatter> output;
    if (format == DeviceListFormat::Csv)
        output = std::make_unique<CsvOutput>();
    else
        output = std::make_unique<TextOutput>();
    output->BeginDocument();
    ListDevices(catalog, *output);
    output->EndDocument();
    // The text is complete before the file is touched, so a failure here leaves no half-formatted
    // list.
    if (!ReplaceFileContents(path, output->Text())) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace qor

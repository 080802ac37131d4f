// The device list: every catalogue device as a row of type, manufacturer and device name, sorted,
// written as a plain-text table with a title or as CSV. The formatters write into a text that
// the export then puts into its file whole.
#pragma once
#include "programmer/FlashDeviceCatalog.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class OutputFormatter {
public:
    virtual ~OutputFormatter() = default;
    virtual void BeginDocument() {}
    virtual void EndDocument() {}
    virtual void WriteTitle(std::string_view, int) {}
    virtual void WriteHeader(const std::vector<std::string>&, const std::vector<size_t>&) {}
    virtual void EndTable() {}
    virtual void WriteRow(const std::vector<std::string>&, const std::vector<size_t>&) {}

    // What was written so far, lines ending in CR LF.
    const std::string& Text() const { return text_; }

protected:
    std::string text_;
};

// "Title\r\n=====\r\n\r\n", rows as "| "-separated cells padded to their column's width, and the
// header underlined with '=' over each column's width and its two blanks.
class TextOutput : public OutputFormatter {
public:
    void WriteTitle(std::string_view text, int level) override;
    void WriteHeader(const std::vector<std::string>& cells, const std::vector<size_t>& widths) override;
    void WriteRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) override;
};

// Cells joined by ';'; a cell holding ';' or '"' is quoted, its quotes doubled.
class CsvOutput : public OutputFormatter {
public:
    void WriteHeader(const std::vector<std::string>& cells, const std::vector<size_t>& widths) override;
    void WriteRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) override;
};

// "par. NOR", "DataFlash", "(Q)SPI NOR", "NAND", else "[unknown]".
std::string_view DeviceKindText(int kind);

// Writes the title and the sorted table of the catalogue's devices through the formatter: rows
// compared cell by cell, byte by byte; equal rows in catalogue order.
void ListDevices(const FlashDeviceCatalog& catalog, OutputFormatter& output);

enum class DeviceListFormat { Text = 0, Csv = 1 };

// The list as the file's new contents (replaced whole, or left as it was on failure); false with
// the reason in `error` when it could not be written.
bool ExportDeviceList(const FlashDeviceCatalog& catalog, const std::string& path, DeviceListFormat format,
                      std::string& error);

} // namespace qor

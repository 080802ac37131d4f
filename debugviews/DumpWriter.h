// The memory view's dump files. The format follows the file's extension: "html" or "htm" an HTML
// page of the list as shown, "bin" the memory itself, "c" or "cpp" a C initialiser list, anything
// else comma-separated text. Every file is written to a temporary file beside it and renamed over
// it at the end, so a failed, refused or cancelled dump leaves no file that looks complete and
// any file of that name as it was.
#pragma once
#include "debug/target/TargetLocation.h"
#include "debugviews/HtmlTemplateWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

class ITargetAccess;

enum class DumpFormat { Html, Binary, Csv, CSource };

// Case-insensitive; no extension gives comma-separated text.
DumpFormat DumpFormatOfPath(const std::string& path);

// The list of the memory view as shown.
struct DumpTable {
    std::vector<std::string> titles;
    ListRows rows;
};

// The HTML page of the dump: the project name as title, the expression in the heading, every
// text escaped.
class DumpHtmlPage : public HtmlTemplateWriter {
public:
    DumpHtmlPage(std::string expression, std::vector<std::string> titles)
        : expression_(std::move(expression)), titles_(std::move(titles)) {}
    std::string Page(const std::string& title, const ListRows& rows) const override;

private:
    std::string expression_;
    std::vector<std::string> titles_;
};

std::string DumpCsvText(const std::string& title, const std::string& expression, const DumpTable& table);
std::string DumpCText(const std::string& title, const std::string& expression, const DumpTable& table);

// Writes a text format; false with the reason in `error`.
bool WriteDumpText(const std::string& path, DumpFormat format, const std::string& title, const std::string& expression,
                   const DumpTable& table, std::string& error);

// What a binary dump reads: `count` elements of `elementBytes` bytes from the location.
struct BinaryDumpSource {
    ITargetAccess& target;
    TargetLocation location;
    uint32_t elementBytes = 2;
    uint32_t count = 0;
};

// Progress of a binary dump: the number of words to read once, then the words read so far; a
// true answer of `cancelled` ends the dump.
struct DumpProgress {
    std::function<void(uint32_t total)> begin;
    std::function<void(uint32_t done)> step;
    std::function<bool()> cancelled;
};

// At most this many elements go into one binary dump.
inline constexpr uint32_t MaxBinaryDumpElements = 0x8000000;
// Memory is read in pieces of at most this many words, each written before the next is read.
inline constexpr uint32_t BinaryDumpPieceWords = 512;

// Memory words give two bytes each, low byte first; I/O registers and internal RAM are read a word
// at a time, Wyx memory three bytes per 24-bit word. False with the reason in `error` for a
// location that does not resolve, a failed read, a cancel or a failed write.
bool WriteBinaryDump(const std::string& path, const BinaryDumpSource& source, const DumpProgress& progress,
                     std::string& error);

} // namespace qor

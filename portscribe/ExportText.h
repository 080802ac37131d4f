// The export files of a descriptor set, as pure functions: the annotated assembler source, the
// binary block as dw lines, as a C array, as a hex dump (saved as the raw block), the header
// equates and an object file the linker takes directly. Every form but the source and the
// equates comes from converting the table's text into its bytes.
#pragma once
#include "portscribe/ConfigRecord.h"
#include "portscribe/DescriptorBuffers.h"
#include "portscribe/DescriptorSet.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor::portscribe {

// The id of the button that asks for the export.
enum class ExportKind : int {
    Assembler = 9001,
    Block = 9002,
    CArray = 9003,
    Binary = 9004,
    Equates = 9005,
    Object = 9006,
};

struct ExportOutput {
    ExportKind kind = ExportKind::Assembler;
    std::string text;           // what the preview shows (CR LF line ends)
    std::vector<uint8_t> block; // the converted block; empty when the conversion failed
    bool conversionFailed = false;

    // What "Save as File" writes: the block itself for the binary kind, else the text.
    std::string_view FileContent() const;
};

// The configuration's path after its last separator, cut before its last dot; "unnamed" when
// nothing is left.
std::string ExportBaseName(std::string_view configurationPath);

// The base name with every character removed that is not an ASCII letter, a digit, '-' or '_'.
std::string DefaultExportFileName(std::string_view baseName);

// The export symbol as 8-bit text.
std::string ExportSymbolName(const ConfigText& symbolName);

// The object file of a block: three areas (cst and text empty, the words in const), the symbol
// at the block's start, and a data record and its area record per word; after a conversion
// error the error text stands in place of the data.
void WriteObjectFile(TextBuffer& text, std::span<const uint16_t> words, std::string_view baseName,
                     std::string_view symbolName, std::string_view errorText = {});

// The text of one export kind; version is the program's version text for the banner.
ExportOutput BuildExportText(DescriptorSet& set, ExportKind kind, std::string_view baseName,
                             std::string_view symbolName, std::string_view version);

} // namespace qor::portscribe

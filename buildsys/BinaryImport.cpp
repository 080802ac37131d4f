/*
 * Builds assembler text that spells out a binary file's bytes as words, and checks or repairs the
 * names that go into it. WriteAsmDump drives the import: it reads the whole file, has AsmDumpText
 * build the source in memory and only then replaces the output, so a failed read or an empty input
 * leaves the output path untouched. The name functions are plain text rules that WriteAsmDump does
 * not call, so a caller has to apply them before it fills the request.
 */
#include "buildsys/BinaryImport.h"

#include "common/BoundedFileRead.h"
#include "common/Numbers.h"
#include "common/SequentialFiles.h"

#include <algorithm>

namespace qor {

namespace {

// Sixteen words of a "dw" line.
constexpr size_t BytesPerLine = 32;
// Data files of the chips' flash run to a few megabytes; the source grows about fourfold.
constexpr size_t MaxBinaryImportBytes = 64u << 20;

bool IsSymbolCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string AsmDumpText(std::string_view sourcePath, std::string_view segment, std::string_view symbol,
                        std::string_view bytes) {
    std::string text;
    // A full line turns 32 bytes into 132 characters, so four per byte plus room for the heading
    // comes close to the final size and avoids repeated regrowth.
    text.reserve(bytes.size() * 4 + 256);
    text += ";\r\n; Binary Dump of ";
    text += sourcePath;
    text += "\r\n;\r\n\tSEGMENT\t";
    text += segment;
    text += "\r\n_";
    text += symbol;
    text += ":\r\n\tPUBLIC _";
    text += symbol;
    text += "\r\n";
    for (size_t line = 0; line < bytes.size(); line += BytesPerLine) {
        text += "\tdw\t";
        const size_t end = std::min(bytes.size(), line + BytesPerLine);
        for (size_t i = line; i < end; i += 2) {
            if (i != line)
                text += ", ";
            const uint8_t low = static_cast<uint8_t>(bytes[i]);
            // The bytes 0x34, 0x12 give 0x1234. Only the last line can end on half a pair, because
            // a full line holds an even 32 bytes; the missing high byte then counts as 0.
            const uint8_t high = i + 1 < end ? static_cast<uint8_t>(bytes[i + 1]) : 0;
            text += "0x";
            AppendHexWidth(text, high * 256u + low, 4);
        }
        text += "\r\n";
    }
    return text;
}

std::string SymbolNameFromTitle(std::string_view title) {
    std::string symbol(title);
    // "my-table 1" becomes "my_table_1". An empty title stays empty, which IsValidSymbolName
    // refuses.
    for (char& c : symbol)
        if (!IsSymbolCharacter(c))
            c = '_';
    return symbol;
}

bool IsValidSymbolName(std::string_view symbol) {
    if (symbol.empty())
        return false;
    for (char c : symbol)
        if (!IsSymbolCharacter(c))
            return false;
    return true;
}

std::string DestinationWithExtension(std::string_view destination) {
    std::string name(destination);
    if (name.find('.') == std::string::npos)
        name += ".s";
    return name;
}

bool WriteAsmDump(const BinaryImportRequest& request, std::string& message) {
    message.clear();
    std::string bytes, readError;
    if (!ReadWholeFile(request.sourcePath, MaxBinaryImportBytes, bytes, readError)) {
        message = "Can't open " + request.sourcePath;
        return false;
    }
    if (bytes.empty())
        return false;
    if (!ReplaceFileContents(request.outputPath,
                             AsmDumpText(request.sourcePath, request.segment, request.symbol, bytes))) {
        message = "Can't create " + request.destination;
        return false;
    }
    return true;
}

} // namespace qor

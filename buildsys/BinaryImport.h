// Binary import: any file (a table, a sound, a picture) becomes an assembler source that defines
// its bytes as a public table of 16-bit words in a constant segment, so that programs link data
// files like code. The Import Binary File dialog fills the request; the rules for the names it
// proposes and accepts live here with the generator, so that they hold without a window.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace qor {

// The segments a table may go to, in the order the dialog lists them.
inline constexpr std::array<std::string_view, 3> BinaryImportSegments = {"CONST", "CONSTUPPER", "CONSTHIGH"};
inline constexpr size_t DefaultBinaryImportSegment = 1; // CONSTUPPER

// The source text (CR LF lines): a comment naming the source path, the segment, the label
// "_symbol:" and its PUBLIC line, then one "dw" line per 32 bytes, each word as 0xHHLL from a
// little-endian byte pair; a last single byte gives 0x00LL.
std::string AsmDumpText(std::string_view sourcePath, std::string_view segment, std::string_view symbol,
                        std::string_view bytes);

// The symbol proposed for a file title: every character other than A-Z, a-z, 0-9 and '_'
// becomes '_'.
std::string SymbolNameFromTitle(std::string_view title);
// A symbol of A-Z, a-z, 0-9 and '_' only (an empty one is no valid symbol).
bool IsValidSymbolName(std::string_view symbol);
// The destination file name with ".s" appended when it holds no '.' at all.
std::string DestinationWithExtension(std::string_view destination);

struct BinaryImportRequest {
    std::string sourcePath;  // the binary file
    std::string segment;     // one of BinaryImportSegments
    std::string symbol;      // without the leading '_'
    std::string outputPath;  // the source to write
    std::string destination; // the output file's name as the user gave it, for messages
};

// Reads the binary file and writes the source, replacing any file at the output path (the
// caller asks first) through a temporary file, so that a failed write keeps the old one. On
// failure the message is "Can't open " + source path, "Can't create " + destination, or empty
// for an empty source file, which gives no table.
bool WriteAsmDump(const BinaryImportRequest& request, std::string& message);

} // namespace qor

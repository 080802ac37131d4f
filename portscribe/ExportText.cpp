/*
 * Turns a descriptor set into the text or bytes of one export kind. BuildExportText has two paths:
 * the assembler source and the equates are printed straight into the result, while the other kinds
 * first print the descriptor table into a scratch buffer, convert that text to a block and format
 * the block's words or bytes. When the conversion fails, its error text takes the place of the
 * data, so the preview shows it. FileContent later picks between the text and the raw block. The
 * name helpers derive the module, file and symbol names used around this.
 */
#include "portscribe/ExportText.h"

#include "portscribe/DescriptorTable.h"
#include "portscribe/DescriptorTableText.h"
#include "portscribe/DescriptorTextConverter.h"

namespace qor::portscribe {
namespace {

// The object file's areas: the data goes into the third, const.
constexpr const char* ConstArea = "02";

// The leading underscore must match the one in WriteObjectFile's symbol line, so that C code finds
// the block under the same name in either form.
void WriteSegmentLines(TextBuffer& text, const std::string& symbol) {
    text.Print("\tsegment CONST\n");
    text.Print("_%s\n", symbol.c_str());
    text.Print("\tPUBLIC _%s\n", symbol.c_str());
}

// The module name as the object format reads it: one token, blanks as '?'.
std::string ModuleName(std::string_view baseName) {
    // Blanks and control characters would split the token, so "USB Dev 1" gives "USB?Dev?1". The
    // cast to unsigned matters: where char is signed, a byte such as 0xE4 is negative and would be
    // replaced too.
    std::string name = CommentText(baseName);
    for (char& c : name) {
        if (static_cast<uint8_t>(c) <= ' ')
            c = '?';
    }
    return name;
}

} // namespace

void WriteObjectFile(TextBuffer& text, std::span<const uint16_t> words, std::string_view baseName,
                     std::string_view symbolName, std::string_view errorText) {
    text.Print("XH\n");
    text.Print("H 03 areas 0001 global symbols\n");
    text.Print("M %s.s\n", ModuleName(baseName).c_str());
    // The order of the area lines fixes their numbers, counted from 0; ConstArea must follow if
    // they are moved.
    text.Print("A cst size 0000 flags 00\n");
    text.Print("A text size 0000 flags 00\n");
    text.Print("A const size %04X flags 00\n", static_cast<unsigned>(words.size()));
    // The views need not end in a null character, so their length is passed with the precision.
    text.Print("S _%.*s Def0000\n", static_cast<int>(symbolName.size()), symbolName.data());
    if (!errorText.empty()) {
        text.Print("%.*s", static_cast<int>(errorText.size()), errorText.data());
        return;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        // The first two bytes are the word's byte offset, high byte first, and the last two its
        // value, also high byte first. Word 200 gives 200 >> 7 = 1 and (200 & 127) * 2 = 144,
        // printed as 01 90, which is 0x190 = 400 = 200 * 2.
        text.Print("T %02X %02X %02X %02X\n", static_cast<unsigned>((i >> 7) & 255),
                   static_cast<unsigned>((i & 127) * 2), static_cast<unsigned>(words[i] >> 8),
                   static_cast<unsigned>(words[i] & 255));
        text.Print("U 00 00 00 %s\n", ConstArea);
    }
}

std::string_view ExportOutput::FileContent() const {
    if (kind == ExportKind::Binary)
        return {reinterpret_cast<const char*>(block.data()), block.size()};
    return text;
}

std::string ExportBaseName(std::string_view configurationPath) {
    // Both separators count, and the dot is searched only after the last one, so a dot in a folder
    // name cuts nothing. "cfg/v1.2/my.dev.ucf" gives "my.dev", and ".ucf" leaves nothing and gives
    // "unnamed".
    const size_t separator = configurationPath.find_last_of("/\\");
    std::string_view name =
        separator == std::string_view::npos ? configurationPath : configurationPath.substr(separator + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    return name.empty() ? "unnamed" : std::string(name);
}

std::string DefaultExportFileName(std::string_view baseName) {
    std::string name;
    for (char c : baseName) {
        // Dots and blanks go too: "My Device 2.1" becomes "MyDevice21". A name without a permitted
        // character gives an empty result.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            name += c;
    }
    return name;
}

std::string ExportSymbolName(const ConfigText& symbolName) {
    return CommentText(symbolName);
}

ExportOutput BuildExportText(DescriptorSet& set, ExportKind kind, std::string_view baseName,
                             std::string_view symbolName, std::string_view version) {
    ExportOutput output;
    output.kind = kind;
    const std::string symbol(symbolName);
    TextBuffer text;
    if (kind == ExportKind::Assembler) {
        WriteBanner(text, set, ";", version, baseName);
        WriteSegmentLines(text, symbol);
        WriteDescriptorTable(set, text);
        output.text = text.Text();
        return output;
    }
    if (kind == ExportKind::Equates) {
        WriteBanner(text, set, ";", version, baseName);
        WriteEquates(text);
        output.text = text.Text();
        return output;
    }

    // Kept apart from text because this table is only the converter's input and must not show up
    // in the export.
    TextBuffer source;
    WriteDescriptorTable(set, source);
    const ConvertedBlock block = ConvertDescriptorText(source.Text());
    output.conversionFailed = block.Failed();
    output.block = block.bytes;
    const std::vector<uint16_t> words = block.Words();
    const unsigned wordCount = static_cast<unsigned>(words.size());
    switch (kind) {
    case ExportKind::Block:
        WriteBanner(text, set, ";", version, baseName);
        if (block.result != 0) {
            text.Print(";\n; Binary Descriptor-Block: %u Words\n;\n", wordCount);
            WriteSegmentLines(text, symbol);
            if (block.Failed())
                text.Print("%s", block.errorText.c_str());
            else
                FormatWordsAsDw(text, words);
            text.Print("\n");
        }
        break;
    case ExportKind::CArray:
        // The banner sits inside a C comment opened here, and both branches below must close it.
        text.Print("/*\n");
        WriteBanner(text, set, " *", version, baseName);
        if (block.result != 0) {
            text.Print(" *\n * Binary Descriptor-Block: %u Words\n */\n", wordCount);
            text.Print("const unsigned short %s[%u] = {\n", symbol.c_str(), wordCount);
            if (block.Failed())
                text.Print("%s", block.errorText.c_str());
            else
                FormatWordsAsC(text, words);
            text.Print("\n\t};\n");
        } else {
            text.Print("*/\n");
        }
        break;
    case ExportKind::Binary:
        // This hex dump is for the preview only; FileContent hands out the block's bytes for this
        // kind.
        if (block.Failed())
            text.Print("%s", block.errorText.c_str());
        else
            FormatBytesAsHex(text, block.bytes);
        break;
    case ExportKind::Object:
        if (block.result != 0)
            WriteObjectFile(text, words, baseName, symbol, block.errorText);
        break;
    case ExportKind::Assembler:
    case ExportKind::Equates:
        break;
    }
    output.text = text.Text();
    return output;
}

} // namespace qor::portscribe

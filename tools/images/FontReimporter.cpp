/*
 * Rebuilds a bitmap font from its assembler source in the editor. Run finds the header lines from
 * the selection on, reads the glyph index into the state's glyph table, gathers the data bytes in
 * a GlyphArea and finally draws a picture for each glyph that owns its data. Labels tie the steps
 * together: the index creates them, their byte offsets come from the index or from the data
 * section, and the drawing reads from there. The order therefore cannot be changed.
 */
#include "tools/images/FontReimporter.h"

#include <cstdio>
#include <vector>

#include "common/TextHelpers.h"
#include "platform/Prompt.h"
#include "tools/images/EditorLines.h"
#include "tools/images/ImporterState.h"
#include "tools/images/ReimportPatterns.h"

namespace qor::tools {

namespace {

// The glyph area as the assembler lays it out: the index's bytes (zero here), then every data
// byte in source order. Reads beyond the end give zero.
class GlyphArea {
public:
    explicit GlyphArea(size_t indexBytes) : bytes_(indexBytes, 0) { bytes_.reserve(2048); }
    size_t Size() const { return bytes_.size(); }
    void Append(uint8_t byte) { bytes_.push_back(byte); }
    uint8_t At(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    // Low byte first, matching the order in which Run appends dw values.
    unsigned WordAt(size_t offset) const { return At(offset) | unsigned{At(offset + 1)} << 8; }

private:
    std::vector<uint8_t> bytes_;
};

// Names glyphs whose index entry carries no label: code 0x41 becomes C$41.
std::string CodeLabel(int code) {
    char name[16];
    std::snprintf(name, sizeof name, "C$%02X", static_cast<unsigned>(code));
    return name;
}

std::string GlyphFileName(int code) {
    char name[32];
    if (code >= 33 && code <= 126)
        std::snprintf(name, sizeof name, "%c - Glyph 0x%02X", static_cast<char>(code), static_cast<unsigned>(code));
    else
        std::snprintf(name, sizeof name, "Glyph 0x%02X", static_cast<unsigned>(code));
    return name;
}

// A width word: "0x" with up to four hex digits (extent in the high byte, pixel width in the
// low one), or a decimal pixel width.
bool ReadWidthWord(const std::string& text, GlyphEntry& entry) {
    long value = 0;
    if (!ReadTableValue(text, value) || value < 0 || value > 0xFFFF)
        return false;
    // The second character tells the forms apart: 0x0805 gives extent 8 and pixel width 5, while a
    // plain 5 gives extent 0.
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) {
        entry.extent = static_cast<int>(value >> 8);
        entry.pixelWidth = static_cast<int>(value & 0xFF);
    } else {
        if (value > 0xFF)
            return false;
        entry.extent = 0;
        entry.pixelWidth = static_cast<int>(value);
    }
    return true;
}

// A sign or a hex prefix makes this false, so an offset must be plain digits to count as numeric.
bool IsDecimal(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

} // namespace

// False means that no usable font header was found or a pattern did not compile. Once the header
// is accepted the result is true even if a later step reports an error; when such an error ends
// the run, the mode stays FontIncomplete, and only a run to the end sets Font.
bool FontReimporter::Run() {
    ReimportPattern label("^([_A-Za-z][_A-Za-z0-9$]+):");
    ReimportPattern twoWords("^\\s+([_A-Za-z]\\w+)\\s+([_A-Za-z]\\w+)");
    ReimportPattern bytePair("^\\s+[dD][bB]\\s+(-?\\d+)\\s*,\\s*(-?\\d+)");
    ReimportPattern address("^\\s+[dD]{2}\\s+([_A-Za-z0-9$]+)");
    ReimportPattern wordList("^\\s+[dD][wW]\\s+(\\d[^;]+)\\s*;?");
    ReimportPattern data("^\\s+([dD][bBwW])\\s+(\\d[^;]*)");
    ReimportPattern byteList("^\\s+[dD][bB]\\s+(\\d[^;]*)\\s*;?");
    // Checked before the state is reset, so a pattern that fails to compile leaves the earlier
    // font in place.
    for (const ReimportPattern* p : {&label, &twoWords, &bytePair, &address, &wordList, &data, &byteList}) {
        if (!p->Compiled()) {
            ShowError(prompt_,
                      std::string("Check:\r\n") + label.Text() + "\r\n" + twoWords.Text() + "\r\n" + bytePair.Text(),
                      "Unable to compile");
            return false;
        }
    }
    state_.ResetFont();
    state_.ClearLabels();

    const int lineCount = lines_.LineCount();
    const int startLine = lines_.SelectionStartLine();
    // Clamped to the last line of the document; label and height must lie in the selection, while
    // the parts after them may run beyond it.
    const int endLine = std::min(lines_.SelectionEndLine(), lineCount - 1);
    int labelLine = -1;
    for (int line = startLine; line <= endLine && labelLine < 0; ++line)
        if (label.Match(lines_.LineText(line)))
            labelLine = line;
    if (labelLine < 0)
        return false;

    int heightLine = -1;
    for (int line = labelLine + 1; line <= endLine && heightLine < 0; ++line)
        if (bytePair.Match(lines_.LineText(line)))
            heightLine = line;
    if (heightLine < 0)
        return false;
    auto pairAt = [&](int line, long& a, long& b) {
        return bytePair.Match(lines_.LineText(line)) && ReadTableValue(bytePair.Group(1), a) &&
               ReadTableValue(bytePair.Group(2), b);
    };
    // Each value is a byte of the table. Glyphkiln's cells grow to hold every glyph's ink, so a
    // large size (48 points and above) gives a height beyond 64.
    long height = 0, ascent = 0, first = 0, last = 0, internal = 0, external = 0;
    // The three byte pairs sit on consecutive lines: height and ascent, first and last code,
    // internal and external values. A first code of 0 is refused.
    if (!pairAt(heightLine, height, ascent) || height < 2 || height > 255 || ascent < 1 || ascent > 255)
        return false;
    if (!pairAt(heightLine + 1, first, last) || first < 1 || first > last || last > 255)
        return false;
    if (!pairAt(heightLine + 2, internal, external) || internal < -255 || internal > 255 || external < -255 ||
        external > 255)
        return false;
    if (!address.Match(lines_.LineText(heightLine + 4)))
        return false;
    const std::string fontLabel = address.Group(1);

    int glyphsLine = -1;
    // Searches at most 15 lines, from 5 to 19 after the height.
    for (int line = heightLine + 5; line < heightLine + 20 && line < lineCount && glyphsLine < 0; ++line)
        if (lines_.LineText(line).starts_with(fontLabel + ":"))
            glyphsLine = line;
    if (glyphsLine < 0)
        return false;
    int indexLine = -1;
    for (int line = glyphsLine + 1; line < lineCount && indexLine < 0; ++line)
        if (wordList.Match(lines_.LineText(line)))
            indexLine = line;
    if (indexLine < 0)
        return false;

    state_.font = FontValues{static_cast<int>(height),   static_cast<int>(ascent), static_cast<int>(internal),
                             static_cast<int>(external), static_cast<int>(first),  static_cast<int>(last)};
    state_.fontLabel = fontLabel;
    state_.lines.label = labelLine;
    state_.lines.header = heightLine;
    state_.lines.indexStart = indexLine;
    state_.mode = ImporterMode::FontIncomplete;

    // The glyph index.
    enum class Style { Unknown, Numeric, Labels } style = Style::Unknown;
    auto& glyphs = state_.Glyphs();
    int code = static_cast<int>(first);
    int line = indexLine;
    for (; line < lineCount; ++line) {
        const std::string text = lines_.LineText(line);
        if (!wordList.Match(text))
            break;
        std::string list = text.substr(text.find_first_not_of(" \t"));
        // Cuts off the two letters of dw and any comment: the length is the semicolon's position
        // less those two characters.
        list = list.substr(2, list.find(';') == std::string::npos ? std::string::npos : list.find(';') - 2);
        std::vector<std::string> pieces;
        SplitAtSeparator(pieces, list, ",", true);
        // Entries are pairs of a width word and an offset, and a pair may not be split across
        // lines.
        if (pieces.size() % 2 != 0) {
            ShowError(prompt_, text, "Unable to interpret Font");
            return true;
        }
        for (size_t i = 0; i < pieces.size(); i += 2, ++code) {
            // Lines may list more glyphs than the header announced, so the table is guarded here;
            // the exact count is compared after the loop.
            if (code >= GlyphTableSize) {
                ShowError(prompt_, "Glyph count exceeded", "Font import failed");
                return true;
            }
            GlyphEntry& entry = glyphs[static_cast<size_t>(code)];
            const std::string& offset = pieces[i + 1];
            bool fits = ReadWidthWord(pieces[i], entry);
            // "0" (a glyph without data) stands in both styles: the importer's own output writes
            // it among label offsets.
            const bool noData = offset == "0";
            if (fits && noData) {
                entry.label = &state_.AddLabel(CodeLabel(code), code, 0);
            } else if (fits && IsDecimal(offset) && style != Style::Labels) {
                // The first offset other than 0 fixes the style, and an index that mixes both is
                // refused.
                style = Style::Numeric;
                long words = 0;
                // Offsets count words, so 190 means byte 380; the limit keeps the doubled value
                // within an int.
                fits = ReadTableValue(offset, words) && words <= 0x7FFFFFF;
                // An offset seen before makes the glyph share the earlier label. Zero is left out
                // because glyphs without data do not share.
                if (fits && words != 0 && state_.FindLabelAtOffset(static_cast<int>(2 * words))) {
                    entry.label = state_.FindLabelAtOffset(static_cast<int>(2 * words));
                    entry.shared = true;
                } else if (fits) {
                    entry.label = &state_.AddLabel(CodeLabel(code), code, static_cast<int>(2 * words));
                }
            } else if (fits && !IsDecimal(offset) && style != Style::Numeric) {
                style = Style::Labels;
                const size_t dash = offset.find('-');
                // Expected is a difference such as C$41-Font, with the font's own label as the
                // base.
                fits = dash != std::string::npos && offset.substr(dash + 1) == fontLabel && dash > 0;
                if (fits) {
                    const std::string name = offset.substr(0, dash);
                    if (GlyphLabel* known = state_.FindLabel(name)) {
                        entry.label = known;
                        entry.shared = true;
                    } else {
                        // The offset stays -1 until the data section defines the label.
                        entry.label = &state_.AddLabel(name, code, -1);
                    }
                }
            } else {
                fits = false;
            }
            if (!fits) {
                ShowError(prompt_, text, "Unable to interpret Font");
                return true;
            }
        }
    }
    if (code != last + 1) {
        ShowError(prompt_, "Glyph Count mismatch in Glyph Index", "Unable to import font");
        return true;
    }

    // The glyph data, to the end of the document.
    GlyphArea area(4 * static_cast<size_t>(last - first + 1));
    state_.lines.dataStart = line;
    int stoppedAt = -1;
    for (; line < lineCount; ++line) {
        std::string text = lines_.LineText(line);
        text = text.substr(0, text.find(';'));
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
            text.pop_back();
        if (text.empty())
            continue;
        if (const size_t colon = text.find(':'); colon != std::string::npos) {
            if (GlyphLabel* known = state_.FindLabel(TrimmedText(text.substr(0, colon))))
                known->offset = static_cast<int>(area.Size());
            else
                ShowError(prompt_, text, "Unreferenced Label");
            continue;
        }
        if (!data.Match(text)) {
            ShowError(prompt_, text, "Unable to parse line");
            stoppedAt = line;
            break;
        }
        const bool words = AsciiToUpper(data.Group(1)[1]) == 'W';
        std::vector<std::string> values;
        SplitAtSeparator(values, data.Group(2), ",", true);
        for (const std::string& value : values) {
            long number = 0;
            // Adds a zero byte only when the size is odd, so the next value starts at an even
            // offset.
            if (!words && StrEqualNoCase(value, "WORDALIGN")) {
                if (area.Size() % 2)
                    area.Append(0);
                continue;
            }
            if (!ReadTableValue(value, number)) {
                ShowError(prompt_, text, words ? "Unable to parse DW line" : "Unable to parse DB line");
                break;
            }
            // The casts keep the low 8 bits, so dw 0x1234 is appended as 0x34, 0x12.
            area.Append(static_cast<uint8_t>(number));
            if (words)
                area.Append(static_cast<uint8_t>(number >> 8));
        }
    }
    if (stoppedAt >= 0) {
        ShowError(prompt_, lines_.LineText(stoppedAt), "Unrecognized Font Format");
        state_.lines.end = stoppedAt;
        lines_.SelectLines(indexLine, stoppedAt, true);
        return true;
    }

    // A picture per glyph that owns its data.
    for (int c = static_cast<int>(first); c <= last; ++c) {
        GlyphEntry& entry = glyphs[static_cast<size_t>(c)];
        if (!entry.label || entry.shared)
            continue;
        // Offsets of 0 and -1 both mean no data; such a glyph keeps a blank white picture.
        const size_t offset = entry.label->offset > 0 ? static_cast<size_t>(entry.label->offset) : 0;
        // The data opens with two bytes, the first ink row and the number of ink rows; the bits
        // follow at offset + 2.
        const int firstInk = offset ? area.At(offset) : 0;
        const int inkRows = offset ? area.At(offset + 1) : 0;
        // Rounds up to a multiple of 16, at least 16: width 17 gives 0 / 16 * 16 + 32 = 32.
        const int width = entry.pixelWidth <= 16 ? 16 : (entry.pixelWidth - 17) / 16 * 16 + 32;
        const int rows = std::max(static_cast<int>(height), firstInk + inkRows);
        auto image = std::make_unique<MemoryImage>(MemoryImage::Blank32(width, rows));
        std::fill(image->pixels().begin(), image->pixels().end(), uint8_t{0xFF});
        image->setImported(true);
        image->setGlyph(static_cast<char>(c), &entry.pixelWidth, static_cast<int>(ascent));
        image->setFilename(GlyphFileName(c));
        // Rows are stored bottom-up: with 16 by 10 pixels, x = 3 and y = 2 start at byte (7 * 16 +
        // 3) * 4 = 460. Bits outside the picture are dropped.
        auto ink = [&](int x, int y) {
            if (x < width && y < rows) {
                const size_t at =
                    (static_cast<size_t>(rows - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                std::fill_n(image->pixels().begin() + static_cast<std::ptrdiff_t>(at), 4, uint8_t{0});
            }
        };
        size_t at = offset + 2;
        if (offset && entry.pixelWidth > 8) {
            // Wide glyphs are stored in vertical strips of 16 pixels, each with a word for every
            // ink row: width 20 reads the strips at 0 and 16 in turn.
            for (int strip = 0; strip < entry.pixelWidth; strip += 16) {
                for (int row = 0; row < inkRows; ++row, at += 2) {
                    const unsigned word = area.WordAt(at);
                    for (int x = 0; x < 16; ++x)
                        if (word & (0x8000u >> x))
                            ink(strip + x, firstInk + row);
                }
            }
        } else if (offset) {
            // Glyphs up to 8 pixels wide take one byte per ink row, leftmost pixel in bit 7.
            for (int row = 0; row < inkRows; ++row, ++at) {
                const unsigned byte = area.At(at);
                for (int x = 0; x < 8; ++x)
                    if (byte & (0x80u >> x))
                        ink(x, firstInk + row);
            }
        }
        entry.image = state_.AddImage(std::move(image));
    }
    state_.lines.end = lineCount - 1;
    state_.mode = ImporterMode::Font;
    lines_.SelectLines(indexLine, lineCount - 1, true);
    return true;
}

} // namespace qor::tools

/*
 * Rebuilds a picture from a table of 16-bit words in the editor's selected source, in either C or
 * assembler form. Run matches the head line, the dimension line and then one line per pixel row,
 * showing an error and returning false at the first that doesn't fit. The selection and the
 * importer state are touched only after the last row has been read, so a failed attempt leaves
 * both as they were.
 */
#include "tools/images/ImageReimporter.h"

#include <vector>

#include "common/TextHelpers.h"
#include "platform/Prompt.h"
#include "tools/images/EditorLines.h"
#include "tools/images/ImporterState.h"
#include "tools/images/PictureEditing.h"
#include "tools/images/PictureLimits.h"
#include "tools/images/ReimportPatterns.h"

namespace qor::tools {

bool ImageReimporter::Run() {
    const int start = lines_.SelectionStartLine();
    if (lines_.SelectionEndLine() - start < 3) {
        ShowError(prompt_, "Please select at least three lines, starting with the label to import image",
                  "Invalid Image Selection");
        return false;
    }
    // Both syntaxes use the same group numbers, so the code below needs no further distinction
    // when it reads them: name, width and height in the head, four numbers in the dimension line,
    // words and row number in a row.
    const bool c = state_.cSyntax;
    ReimportPattern head(c ? "const\\s+word\\s+([^\\[]+)\\[\\]\\s*=\\s*{\\s*//\\s*(\\d+)\\s*x\\s*(\\d+)"
                           : "([^:]+):\\s*;\\s*(\\d+)\\s*x\\s*(\\d+)");
    ReimportPattern dimension(c ? "\\s+(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*//\\s*Width"
                                : "\\s+dw\\s+(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)[^;]+");
    ReimportPattern row(c ? "\\s+([^/]+)//\\s*Row\\s+(\\d+)" : "\\s+dw\\s+([^;]+);\\s*Row\\s+(\\d+)");
    if (!head.Compiled() || !dimension.Compiled() || !row.Compiled()) {
        ShowError(prompt_, std::string("Check:\r\n") + head.Text() + "\r\n" + dimension.Text() + "\r\n" + row.Text(),
                  "Unable to compile");
        return false;
    }

    const std::string headLine = lines_.LineText(start);
    long headWidth = 0, headHeight = 0;
    if (!head.Match(headLine) || !ReadTableValue(head.Group(2), headWidth) ||
        !ReadTableValue(head.Group(3), headHeight)) {
        ShowError(prompt_, headLine, "Invalid Image Header");
        return false;
    }
    std::string name = TrimmedText(head.Group(1));
    const std::string configLine = lines_.LineText(start + 1);
    long width = 0, height = 0;
    // The third and fourth numbers must be present to match, but their values aren't used.
    if (!dimension.Match(configLine) || !ReadTableValue(dimension.Group(1), width) ||
        !ReadTableValue(dimension.Group(2), height)) {
        ShowError(prompt_, configLine, "Invalid Image Configuration");
        return false;
    }
    // The size stands twice in the source, in the head's comment and in the data, and the two must
    // agree.
    if (width != headWidth || height != headHeight) {
        ShowError(prompt_,
                  "Head: " + std::to_string(headWidth) + "x" + std::to_string(headHeight) +
                      "\r\nConfig: " + std::to_string(width) + "x" + std::to_string(height),
                  "Mismatch in dimension");
        return false;
    }
    std::string sizeError;
    // Has to come before the narrowing casts and the allocation below, which take the size from
    // the text.
    if (!CheckPictureSize(width, height, sizeError)) {
        ShowError(prompt_, configLine + "\r\n" + sizeError, "Invalid Image Configuration");
        return false;
    }
    // The two extra lines are the head and the dimensions, so a picture of 16 rows needs 18 lines
    // counted from the head. This looks at the whole text, not just the selected part.
    const long available = lines_.LineCount() - start;
    if (available < height + 2) {
        ShowError(prompt_,
                  "Only " + std::to_string(available) + " available, " + std::to_string(height + 2) + " required",
                  "Truncated Image");
        return false;
    }

    auto image =
        std::make_unique<MemoryImage>(MemoryImage::Blank32(static_cast<int32_t>(width), static_cast<int32_t>(height)));
    image->setImported(true);
    for (int y = 0; y < height; ++y) {
        const std::string text = lines_.LineText(start + 2 + y);
        long number = -1;
        if (!row.Match(text) || !ReadTableValue(row.Group(2), number)) {
            ShowError(prompt_, text, "Unable to parse line");
            return false;
        }
        // Row comments must count up from 0 without gaps, which catches missing, repeated or
        // swapped lines. The message adds 3 because row 0 is the third line of the table.
        if (number != y) {
            ShowError(prompt_, text + " in line " + std::to_string(y + 3), "Line Mismatch");
            return false;
        }
        std::vector<std::string> values;
        SplitAtSeparator(values, row.Group(1), ",", true);
        // A comma after the last word leaves an empty value at the end. Empty values elsewhere
        // stay and fail the check below.
        while (!values.empty() && values.back().empty())
            values.pop_back();
        int x = 0;
        for (const std::string& value : values) {
            long word = 0;
            // Only values with a hexadecimal prefix are accepted, so a plain decimal number stops
            // the import.
            if (value.size() < 3 || (value[1] != 'x' && value[1] != 'X') || !ReadTableValue(value, word)) {
                ShowError(prompt_, value + " in line " + std::to_string(y + 3), "Unable to decode Word");
                return false;
            }
            // Inverting also sets bits above the sixteenth, but the loop below reads only bits 15
            // to 0.
            if (inverted_)
                word = ~word;
            // The top bit is the leftmost pixel. At width 20 the first word fills columns 0 to 15
            // and the second gives 16 to 19 from bits 15 to 12, its other bits being ignored.
            // Further words are still checked but place no pixels, and a row with too few words
            // leaves its remaining pixels as Blank32 made them.
            for (int bit = 15; bit >= 0 && x < width; --bit, ++x) {
                const bool ink = (word >> bit) & 1;
                // Dark pixels are 0x00000000, light ones 0x00FFFFFF.
                if (!ink)
                    PictureSetPixel(*image, x, y, true);
            }
        }
    }

    int after = start + 2 + static_cast<int>(height);
    if (c && after < lines_.LineCount() && TrimmedText(lines_.LineText(after)) == "};")
        ++after;
    lines_.SelectLines(start, after, false);
    // Assembler labels lose one leading underscore, while C names are kept as written.
    if (!c && name.starts_with('_'))
        name.erase(0, 1);
    image->setFilename(name);
    // Ownership passes to the state here. On the earlier returns the unique pointer frees the
    // unfinished picture.
    state_.AddImage(std::move(image));
    return true;
}

} // namespace qor::tools

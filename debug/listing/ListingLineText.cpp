// Reading and rewriting the fields of module listing lines.
#include "debug/listing/ListingLineText.h"

#include "common/Numbers.h"

#include <algorithm>

namespace qor {
namespace {

// Takes listing lines and statements apart and puts new addresses and code words in. The readers
// leave the line as it is; the two setters find their field again, through AddressStart or the
// first TAB, and replace it in place. A '>' at the start decides the widths: 3 address and 6 code
// digits on a Wyx line, else 5 and 4. Statements go through NormalizeAsmLine before
// SplitStatement, which relies on single blanks.
bool IsWyxLine(std::string_view line) {
    return !line.empty() && line[0] == '>';
}

// Where the address field starts: behind the Wyx mark and an 'M'.
size_t AddressStart(std::string_view line) {
    size_t position = IsWyxLine(line) ? 1 : 0;
    if (position < line.size() && line[position] == 'M')
        ++position;
    return position;
}

// Replaces up to `count` characters from `position` by `text`; a field cut short by a TAB or
// the line's end is replaced as far as it goes.
void ReplaceField(std::string& line, size_t position, size_t count, const std::string& text) {
    if (position > line.size())
        return;
    const size_t tab = line.find('\t', position);
    // The field ends at whichever comes first, so the TAB and the fields behind it are kept. A
    // shorter field grows: "12" in front of a TAB is replaced by all five digits.
    const size_t end = std::min(tab == std::string::npos ? line.size() : tab, position + count);
    line.replace(position, end - position, text);
}

} // namespace

std::string NormalizeAsmLine(std::string_view text) {
    text = text.substr(0, text.find(';'));
    if (!text.empty() && text[0] == '>')
        text.remove_prefix(1);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            c = ' ';
        // Runs shrink to one blank, also at the start, where the single blank left tells
        // SplitStatement that there is no label.
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

SplitOperand SplitFirstOperand(std::string_view text) {
    size_t from = 0;
    // A comma inside the quotes does not split: "'a,b',c" gives "'a,b'" and "c". Without a closing
    // quote the whole text is the operand.
    if (!text.empty() && text[0] == '\'') {
        const size_t close = text.find('\'', 1);
        from = close == std::string_view::npos ? text.size() : close + 1;
    }
    const size_t comma = text.find(',', from);
    if (comma == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, comma)), std::string(text.substr(comma + 1))};
}

AsmStatement SplitStatement(std::string_view statement) {
    AsmStatement out;
    std::string_view rest = statement;
    if (!rest.empty() && rest[0] == ' ') {
        rest.remove_prefix(1);
    } else {
        const size_t blank = rest.find(' ');
        out.label = std::string(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    }
    const size_t blank = rest.find(' ');
    out.mnemonic = std::string(rest.substr(0, blank));
    std::string operands = blank == std::string_view::npos ? std::string{} : std::string(rest.substr(blank + 1));
    // Each pass cuts one operand off the front; missing ones come out empty, and anything behind
    // the third is dropped.
    for (std::string& operand : out.operands) {
        SplitOperand split = SplitFirstOperand(operands);
        operand = std::move(split.operand);
        operands = std::move(split.rest);
    }
    return out;
}

int32_t ListingLineAddress(std::string_view line) {
    if (line.empty())
        return 0;
    const size_t start = AddressStart(line);
    if (start >= line.size() || line[start] == '\t' || line[start] == '!')
        return -1;
    const size_t digits = IsWyxLine(line) ? 3 : 5;
    // A line too short for its digits has no address. "0001A" gives 26 and ">M01F" gives 31.
    if (line.size() - start < digits)
        return -1;
    int32_t value = 0;
    for (size_t i = start; i < start + digits; ++i) {
        const int digit = HexDigitValue(line[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void SetListingAddress(std::string& line, uint32_t address) {
    if (IsWyxLine(line))
        ReplaceField(line, AddressStart(line), 3, HexString3(address));
    else
        ReplaceField(line, AddressStart(line), 5, HexString5(address));
}

bool HasCodeField(std::string_view line, bool& continuation) {
    continuation = false;
    const size_t first = line.find('\t');
    if (first == std::string_view::npos)
        return false;
    const size_t second = line.find('\t', first + 1);
    if (second == first + 1)
        return false;
    // Behind a five-digit address the first TAB is at 5, so a second one at 9 encloses three
    // characters, the last of them at 8.
    if (second == 9 && line[8] == '.')
        continuation = true;
    if (second != std::string_view::npos)
        return true;
    // Without a second TAB, five or more characters behind the first one count as a code field.
    return line.size() - (first + 1) >= 5;
}

void SetListingCode(std::string& line, uint32_t word) {
    const size_t first = line.find('\t');
    if (first == std::string::npos)
        return;
    if (IsWyxLine(line))
        ReplaceField(line, first + 1, 6, HexString6(word));
    else
        ReplaceField(line, first + 1, 4, HexString4(word));
}

} // namespace qor

/*
 * Cuts statement text into label, opcode and operand fields. It relies on the form that LexLine
 * produces: the first two blanks separate the parts, a leading blank means an empty label, and
 * commas separate operands, while those inside a call are already codes and do not split. The
 * functions keep no state and write into the caller's strings.
 */
#include "asm/wyx/front/WyxStatementFields.h"

#include "asm/base/AsmTextHelpers.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

int SplitStatement(std::string_view text, std::string& label, std::string& opcode, std::vector<std::string>& operands,
                   int maximum) {
    // The outputs are cleared before text is read, so text must not be a view into them.
    label.clear();
    opcode.clear();
    operands.assign(static_cast<size_t>(std::max(maximum, 0)), std::string());
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        label = text;
        return 0;
    }
    label = text.substr(0, blank);
    const size_t opEnd = text.find(' ', blank + 1);
    opcode = text.substr(blank + 1, opEnd == std::string_view::npos ? std::string_view::npos : opEnd - blank - 1);
    const std::string_view rest = opEnd == std::string_view::npos ? std::string_view() : text.substr(opEnd + 1);
    // The rest is handed over whole, blanks and commas included, and the count is 0 although
    // operands[0] is filled.
    if (StrEqualNoCase(opcode, "IS") || StrEqualNoCase(opcode, "ISGLOBAL")) {
        if (!operands.empty())
            operands[0] = rest;
        return 0;
    }
    int count = 0;
    std::string remaining = WithoutBlanks(rest);
    if (remaining.empty())
        return 0;
    for (;;) {
        std::string field;
        // Decided before the field is cut off, so a trailing comma counts as one more, empty
        // operand: "A," gives 2, as in CountOperands. Operands beyond maximum are counted but not
        // stored.
        const bool last = remaining.find(',') == std::string::npos;
        remaining = NextOperand(remaining, field);
        if (count < maximum)
            operands[static_cast<size_t>(count)] = field;
        ++count;
        if (last)
            return count;
    }
}

void SplitHead(std::string_view text, std::string& word, std::string& rest) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        word = text;
        rest.clear();
        return;
    }
    word = text.substr(0, blank);
    rest = WithoutBlanks(text.substr(blank + 1));
}

std::string OperandText(std::string_view text) {
    const size_t first = text.find(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t second = text.find(' ', first + 1);
    if (second == std::string_view::npos)
        return {};
    return WithoutBlanks(text.substr(second + 1));
}

int CountOperands(std::string_view text) {
    const std::string operands = OperandText(text);
    if (operands.empty())
        return 0;
    return static_cast<int>(std::count(operands.begin(), operands.end(), ',')) + 1;
}

// An empty return can mean the last field or a trailing comma; a caller that must tell them apart
// looks for the comma first.
std::string NextOperand(std::string_view operands, std::string& field) {
    const size_t comma = operands.find(',');
    if (comma == std::string_view::npos) {
        field = operands;
        return {};
    }
    field = operands.substr(0, comma);
    return std::string(operands.substr(comma + 1));
}

} // namespace qor

#include "asm/kyv/front/KyvStatementFields.h"

#include "common/OperatorBytes.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

bool IsControlOrBlank(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x01 && u <= 0x20;
}

// Fields are a few characters long: a loop, not a library search with its call.
size_t Find(std::string_view text, char c, size_t from) {
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == c)
            return i;
    return std::string_view::npos;
}

// NextCommaField on views, which the passes read in place.
bool CommaField(std::string_view& cursor, std::string_view& field) {
    size_t start = 0;
    while (start < cursor.size() && IsControlOrBlank(cursor[start]))
        ++start;
    if (start >= cursor.size()) {
        cursor = {};
        field = {};
        return false;
    }
    const size_t comma = Find(cursor, ',', start);
    if (comma == std::string_view::npos) {
        field = cursor.substr(start);
        cursor = {};
    } else {
        field = cursor.substr(start, comma - start);
        cursor.remove_prefix(comma + 1);
    }
    return true;
}

// Whether the operation is IS or ISGLOBAL, which take the text after them whole. Every
// statement comes through here: the lengths first, a comparison only where they fit.
// Two-letter operations are common: those two letters are compared here, in either case (a
// byte ORed with 0x20 gives 'i' or 's' only for the letter in either case).
bool TakesOperandTextWhole(std::string_view operation) {
    const size_t length = operation.size();
    const bool is = length == 2 && (operation[0] | 0x20) == 'i' && (operation[1] | 0x20) == 's';
    return is || (length == 8 && StrEqualNoCase(operation, "ISGLOBAL"));
}

// The operands of the text after an operation: IS and ISGLOBAL take it whole.
void SplitOperands(std::string_view operation, std::string_view rest, std::string_view operands[3]) {
    for (int i = 0; i < 3; ++i)
        operands[i] = {};
    if (TakesOperandTextWhole(operation)) {
        operands[0] = rest;
        return;
    }
    // CommaField three times, in one walk: blanks and control characters before a field are
    // skipped, and a field runs to its comma.
    const char* p = rest.data();
    const char* const end = p + rest.size();
    for (int i = 0; i < 3; ++i) {
        while (p != end && IsControlOrBlank(*p))
            ++p;
        const char* const start = p;
        while (p != end && *p != ',')
            ++p;
        operands[i] = std::string_view(start, static_cast<size_t>(p - start));
        if (p == end)
            return;
        ++p;
    }
}

// The label and the operation of the text from start to end, where the label ends (at the first
// blank or the end) and where the operation begins and ends; returns the text after the
// operation's blank (empty when there is none).
std::string_view CutLabelAndOperation(const char* start, const char* end, const char* labelEnd, const char* head,
                                      const char* operationEnd, std::string_view& label, std::string_view& operation) {
    label = std::string_view(start, static_cast<size_t>(labelEnd - start));
    operation = {};
    if (labelEnd == end)
        return {};
    if (operationEnd > head)
        operation = std::string_view(head, static_cast<size_t>(operationEnd - head));
    if (operationEnd == end)
        return {};
    return std::string_view(operationEnd + 1, static_cast<size_t>(end - operationEnd - 1));
}

// SplitStatement's fields, found in place.
void SplitFields(std::string_view text, std::string_view& label, std::string_view& operation,
                 std::string_view operands[3]) {
    const std::string_view rest = kyv::SplitLabelAndOperation(text, label, operation);
    SplitOperands(operation, rest, operands);
}

// What a character is to a line read as its own words: a character of a word; a control character,
// which an operand skips before it; a comma, which ends an operand; a blank, which ends a word;
// the comment or the end mark. One look-up a character.
enum class Word : unsigned char { Text, Control, Comma, Blank, End };
constexpr std::array<Word, 256> WordClasses = [] {
    std::array<Word, 256> table{};
    for (size_t c = 0x01; c <= 0x20; ++c)
        table[c] = Word::Control;
    table[' '] = table['\t'] = Word::Blank;
    table[';'] = table[0x1B] = Word::End;
    table[','] = Word::Comma;
    return table;
}();

Word WordClass(char c) {
    return WordClasses[static_cast<unsigned char>(c)];
}

// The word of a line that starts at p, which is left at the next word (or at the comment).
std::string_view NextSourceWord(const char*& p, const char* end) {
    const char* const start = p;
    while (p != end && WordClass(*p) < Word::Blank)
        ++p;
    const std::string_view word(start, static_cast<size_t>(p - start));
    while (p != end && WordClass(*p) == Word::Blank)
        ++p;
    return word;
}

} // namespace

bool kyv::NextCommaField(std::string_view& cursor, std::string& field) {
    std::string_view found;
    const bool more = CommaField(cursor, found);
    field.assign(found);
    return more;
}

void kyv::SplitStatement(std::string_view text, std::string& label, std::string& operation, std::string& operand1,
                         std::string& operand2, std::string& operand3) {
    std::string_view fields[5];
    SplitFields(text, fields[0], fields[1], fields + 2);
    label.assign(fields[0]);
    operation.assign(fields[1]);
    operand1.assign(fields[2]);
    operand2.assign(fields[3]);
    operand3.assign(fields[4]);
}

void kyv::SplitStatement(ScannedStatement& statement) {
    SplitFields(statement.text, statement.label, statement.operation, statement.operands);
}

void kyv::SplitStatementAtBlanks(ScannedStatement& statement, size_t first, size_t second) {
    // SplitLabelAndOperation's cut, its walks to a blank a look at the two: the operation begins
    // after the first (after both where the text begins with them, and then runs to the end).
    const char* const text = statement.text.data();
    const size_t size = statement.text.size();
    first = std::min(first, size);
    second = std::min(second, size);
    const bool leading = first == 0 && second == 1;
    const std::string_view rest =
        CutLabelAndOperation(text, text + size, text + first, text + (leading ? 2 : first + 1),
                             text + (leading ? size : second), statement.label, statement.operation);
    SplitOperands(statement.operation, rest, statement.operands);
}

std::string_view kyv::SplitLabelAndOperation(std::string_view text, std::string_view& label,
                                             std::string_view& operation) {
    // Every statement of the preprocessor and the passes comes through here: one walk through
    // a pointer to the blanks that end the label (none when the text begins with one) and the
    // operation.
    const char* const start = text.data();
    const char* const end = start + text.size();
    const char* p = start;
    while (p != end && *p != ' ')
        ++p;
    const char* const labelEnd = p;
    if (p != end) {
        ++p;
        if (labelEnd == start)
            while (p != end && *p == ' ')
                ++p;
    }
    const char* const head = p;
    while (p != end && *p != ' ')
        ++p;
    return CutLabelAndOperation(start, end, labelEnd, head, p, label, operation);
}

void kyv::SplitSourceWords(std::string_view source, ScannedStatement& statement) {
    // The label, the operation and the operands cut from the operand text (SplitOperands) in
    // one walk: pass 2 reads most lines this way. The operand text ends where a word ends.
    const char* p = source.data();
    const char* const end = p + source.size();
    statement.label = NextSourceWord(p, end);
    statement.operation = NextSourceWord(p, end);
    std::string_view* const operands = statement.operands;
    for (int i = 0; i < 3; ++i)
        operands[i] = {};
    if (TakesOperandTextWhole(statement.operation)) {
        operands[0] = NextSourceWord(p, end);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        while (p != end && WordClass(*p) == Word::Control)
            ++p;
        const char* const start = p;
        while (p != end && WordClass(*p) < Word::Comma)
            ++p;
        operands[i] = std::string_view(start, static_cast<size_t>(p - start));
        if (p == end || *p != ',')
            return;
        ++p;
    }
}

void kyv::JoinSourceWords(std::string_view source, std::string& text) {
    // The words before the comment, split at blanks: label, operation and operand text.
    const char* p = source.data();
    const char* const end = p + source.size();
    text.assign(NextSourceWord(p, end));
    text += ' ';
    text.append(NextSourceWord(p, end));
    const std::string_view operands = NextSourceWord(p, end);
    if (operands.empty())
        return;
    text += ' ';
    text.append(operands);
}

void kyv::SplitHead(std::string_view text, std::string& word, std::string& rest) {
    const size_t blank = text.find(' ');
    word.assign(text.substr(0, blank));
    rest.clear();
    if (blank == std::string_view::npos)
        return;
    for (char c : text.substr(blank))
        if (c != ' ')
            rest += c;
}

std::string kyv::OperandText(std::string_view statement) {
    const size_t first = statement.find(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t second = statement.find(' ', first + 1);
    if (second == std::string_view::npos)
        return {};
    // Every operand of every statement comes through here: sized once, written through a
    // pointer.
    const std::string_view operands = statement.substr(second + 1);
    std::string out(operands.size(), '\0');
    char* w = out.data();
    bool quoted = false;
    for (char c : operands) {
        if (c == '\'')
            quoted = !quoted;
        if (c != ' ' || quoted)
            *w++ = c;
    }
    out.resize(static_cast<size_t>(w - out.data()));
    return out;
}

int kyv::CountOperands(std::string_view statement) {
    const std::string operands = OperandText(statement);
    if (operands.empty())
        return 0;
    int count = 1;
    for (char c : operands)
        if (c == ',')
            ++count;
    return count;
}

std::string_view kyv::NextOperand(std::string_view operands, std::string& field) {
    const size_t start = operands.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        field.clear();
        return {};
    }
    operands.remove_prefix(start);
    const size_t comma = operands.find(',');
    field.assign(operands.substr(0, comma));
    return comma == std::string_view::npos ? std::string_view() : operands.substr(comma + 1);
}

void kyv::SplitBlankFields(std::string_view text, std::string* label, std::string* field1, std::string* field2,
                           std::string* field3, std::string* field4, std::string* field5) {
    std::string line(text.substr(0, text.find(';')));
    for (char& c : line)
        if (c == '\t')
            c = ' ';
    std::string collapsed;
    collapsed.reserve(line.size() + 1);
    for (char c : line)
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ')
            collapsed += c;
    collapsed += ' ';

    std::string* fields[] = {field1, field2, field3, field4, field5};
    if (label)
        label->clear();
    for (std::string* field : fields)
        if (field)
            field->clear();

    size_t pos = 0;
    if (collapsed[0] == ' ') {
        pos = 1;
    } else {
        const size_t blank = collapsed.find(' ');
        if (label)
            label->assign(collapsed, 0, blank);
        pos = blank + 1;
    }
    for (std::string* field : fields) {
        const size_t blank = collapsed.find(' ', pos);
        if (blank == std::string::npos)
            break;
        if (field)
            field->assign(collapsed, pos, blank - pos);
        pos = blank + 1;
    }
}

std::string kyv::SplitArgumentSpec(const std::string& text, std::string& argumentText) {
    const size_t open = text.find(static_cast<char>(OpCallOpen));
    if (open == std::string::npos || open == 0)
        return text;
    const size_t close = text.find(static_cast<char>(OpCallClose));
    if (close == std::string::npos || close < open)
        argumentText.clear();
    else if (close == open + 1)
        argumentText = "void";
    else
        argumentText = text.substr(open + 1, close - open - 1);
    return text.substr(0, open);
}

} // namespace qor

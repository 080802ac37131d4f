/*
 * Turns one line of the debug file into a keyword code, up to three further words and two numbers.
 * Parse works in a fixed order: it copies the line, matches the keyword, cuts the words and then
 * reads the numbers, because the code decides how far the second word runs and whether it is hex.
 * Words are kept as positions in the record's own text, so copies of a record stay valid. The
 * keyword matcher is built once and shared by all records.
 */
#include "debug/info/DebugRecord.h"

#include "common/Numbers.h"

#include <array>

namespace qor {

namespace {

// The trailing blank belongs to the keyword: it keeps "FILE " from matching FILEPATH and "BLOCK "
// from matching BLOCKEND.
constexpr std::array<TokenRow, 18> KeywordRows{{
    {"DIR ", DebugCode::Dir},
    {"FILE ", DebugCode::File},
    {"FILEPATH", DebugCode::FilePath},
    {"FUNC ", DebugCode::Func},
    {"FUNCEND ", DebugCode::FuncEnd},
    {"DEFGLOBAL ", DebugCode::DefGlobal},
    {"DEFSTATIC ", DebugCode::DefStatic},
    {"BLOCK ", DebugCode::Block},
    {"BLOCKEND ", DebugCode::BlockEnd},
    {"LINE ", DebugCode::Line},
    {"DEFLOCAL ", DebugCode::DefLocal},
    {"STRUCT ", DebugCode::Struct},
    {"UNION ", DebugCode::Union},
    {"FIELD ", DebugCode::Field},
    {"WYXNAME ", DebugCode::WyxName},
    {"KYV ", DebugCode::Kyv},
    {"KYVLIST ", DebugCode::KyvList},
    {"END", DebugCode::End},
}};

bool AboveBlank(char c) {
    // Without the cast, characters above 127 would be negative where char is signed and would
    // count as blanks.
    return static_cast<unsigned char>(c) > ' ';
}

// Leading decimal digits, wrapping like the 32-bit number they are stored in.
uint32_t LeadingDecimal(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10u + static_cast<uint32_t>(c - '0');
    }
    return value;
}

} // namespace

std::span<const TokenRow> DebugKeywordRows() {
    return KeywordRows;
}

const TokenTrie& DebugKeywords() {
    static const TokenTrie keywords(KeywordRows, false);
    return keywords;
}

std::string_view DebugRecord::Word(int number) const {
    if (number < 2 || number > 4)
        return {};
    const Span& span = words_[number - 2];
    // The view points into text_ and ends with the next Parse or with the record. A missing word
    // has the span 0, 0 and gives an empty view.
    return std::string_view(text_).substr(span.start, span.length);
}

void DebugRecord::Parse(std::string_view line) {
    *this = DebugRecord();
    text_.assign(line);
    for (char& c : text_) {
        if (c == '\t')
            c = ' ';
    }
    const TokenRow* row = DebugKeywords().Match(text_, true);
    code_ = row != nullptr ? row->code : DebugCode::None;

    // Each word starts behind a run of blanks when the character there is above the blank; a
    // missing word ends the splitting.
    size_t at = 0;
    for (int word = 0; word < 3; ++word) {
        at = text_.find(' ', at);
        if (at == std::string::npos)
            break;
        at = text_.find_first_not_of(' ', at);
        if (at == std::string::npos || !AboveBlank(text_[at]))
            break;
        // "DEFLOCAL x -4 p i" gives "x", "-4" and "p i", since the last word keeps its blanks.
        bool restOfLine = word == 2 || (word == 0 && code_ == DebugCode::FilePath);
        size_t end = restOfLine ? text_.size() : text_.find(' ', at);
        if (end == std::string::npos)
            end = text_.size();
        words_[word] = Span{at, end - at};
        if (restOfLine)
            break;
        at = end;
    }

    bool hexFirst = code_ == DebugCode::FuncEnd || code_ == DebugCode::Block || code_ == DebugCode::BlockEnd;
    firstNumber_ = hexFirst ? ParseHex(Word(2)) : LeadingDecimal(Word(2));
    secondNumber_ = HasWord(2) ? ParseHex(Word(3)) : 0;
}

std::string DecodeFileRecordName(std::string_view raw) {
    std::string name(raw);
    for (char& c : name) {
        if (c == '*')
            c = ':';
        else if (c == '|')
            c = '\\';
        else if (c == '?')
            c = ' ';
    }
    return name;
}

} // namespace qor

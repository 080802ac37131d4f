// Statement splitting: fields are cut from a working copy of the line, so that each field
// can be read in place as a zero-terminated text.
#include "asm/kyv/StatementRecord.h"

#include "common/TextHelpers.h"

#include <utility>

namespace qor {
namespace {

// Splits a source line into label, operation and operands. SetText keeps one copy of the line as
// given and cuts a second, working_, with NextToken, which writes zero bytes over the separators
// and moves one shared cursor from field to field. Tokens hold offsets into working_ rather than
// pointers, so they still fit after the record is moved. A zero byte is no blank, because it ends
// the text.
constexpr bool IsBlank(unsigned char c) {
    return c >= 1 && c <= 32;
}

constexpr int IsCode = 0xE1;
constexpr int IsGlobalCode = 0xE2;

} // namespace

// For "A , B" with separator ',' and trim, the token is "A" with length 1, the comma at 2 becomes
// zero and the cursor stops at 4, on the "B". Without trim the length is 2.
void NextToken(StatementToken& token, std::string& data, size_t& cursor, bool trim, char separator) {
    token = {};
    // The working text ends at its first zero byte, as a cut field does.
    size_t end = data.find('\0', cursor);
    if (end == std::string::npos)
        end = data.size();
    while (cursor < end && IsBlank(static_cast<unsigned char>(data[cursor])))
        ++cursor;
    // At the end of the text the token stays absent. An empty field differs: in "A,,B" the second
    // one is present with length 0.
    if (cursor >= end)
        return;
    token.start = cursor;
    token.present = true;
    size_t stop = end;
    if (separator != '\0') {
        for (size_t i = cursor; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(data[i]);
            if (separator == ' ' ? IsBlank(c) : c == static_cast<unsigned char>(separator)) {
                stop = i;
                break;
            }
        }
    }
    size_t tokenEnd = stop;
    if (trim)
        while (tokenEnd > token.start && IsBlank(static_cast<unsigned char>(data[tokenEnd - 1])))
            --tokenEnd;
    token.length = tokenEnd - token.start;
    if (stop < end) {
        data[stop] = '\0';
        cursor = stop + 1;
        while (cursor < end && IsBlank(static_cast<unsigned char>(data[cursor])))
            ++cursor;
    } else {
        cursor = end;
    }
}

StatementRecord::StatementRecord(StatementRecord&& other) noexcept {
    *this = std::move(other);
}

StatementRecord& StatementRecord::operator=(StatementRecord&& other) noexcept {
    if (this != &other) {
        lineValue_ = other.lineValue_;
        lineText_ = std::move(other.lineText_);
        working_ = std::move(other.working_);
        labelKeyword_ = other.labelKeyword_;
        operationKeyword_ = other.operationKeyword_;
        label_ = other.label_;
        operation_ = other.operation_;
        for (int i = 0; i < 3; ++i)
            operands_[i] = other.operands_[i];
        // Moved-from strings have no specified content, so the source is cleared to keep its
        // tokens from pointing into them.
        other.Clear();
    }
    return *this;
}

void StatementRecord::Clear() {
    lineValue_ = 0;
    lineText_.clear();
    working_.clear();
    labelKeyword_ = {};
    operationKeyword_ = {};
    label_ = {};
    operation_ = {};
    for (auto& operand : operands_)
        operand = {};
}

bool StatementRecord::SetText(const KeywordTrie* trie, int lineValue, std::string_view text) {
    Clear();
    lineValue_ = lineValue;
    if (text.empty())
        return true;
    lineText_.assign(text);
    working_.assign(text);
    size_t cursor = 0;
    // A line that begins with a blank has no label; its first word is the operation.
    if (!IsBlank(static_cast<unsigned char>(working_[0])))
        NextToken(label_, working_, cursor, false, ' ');
    NextToken(operation_, working_, cursor, false, ' ');
    if (trie) {
        if (!label_.IsEmpty())
            labelKeyword_ = trie->Lookup(Text(label_));
        if (!operation_.IsEmpty())
            operationKeyword_ = trie->Lookup(Text(operation_));
    }
    bool wholeRest;
    if (trie)
        wholeRest = operationKeyword_.kind == KeywordKind::MacroOrCondition &&
                    (operationKeyword_.code == IsCode || operationKeyword_.code == IsGlobalCode);
    else
        wholeRest = StrEqualNoCase(Text(operation_), "IS") || StrEqualNoCase(Text(operation_), "ISGLOBAL");
    // "X IS A,B" gives the single operand "A,B", where another operation gets "A" and "B". Text
    // behind a third comma goes into no operand.
    if (wholeRest) {
        NextToken(operands_[0], working_, cursor, false, '\0');
    } else {
        for (auto& operand : operands_)
            NextToken(operand, working_, cursor, false, ',');
    }
    return true;
}

// The view points into working_ and is invalid once the record is set, cleared or moved.
std::string_view StatementRecord::Text(const StatementToken& token) const {
    if (!token.present)
        return {};
    return std::string_view(working_).substr(token.start, token.length);
}

} // namespace qor

// The parsed form of one source line: label, operation and up to three operands, each cut
// out of a working copy of the line, with the keyword that the label and the operation
// spell. A record is moved, never copied.
#pragma once
#include "asm/kyv/front/KeywordTrie.h"

#include <string>
#include <string_view>

namespace qor {

// One field of a statement: where its token starts in the working text and how long it is.
struct StatementToken {
    size_t start = 0;
    size_t length = 0;
    bool present = false;
    bool IsEmpty() const { return !present || length == 0; }
};

// Cuts the next token out of data from cursor: blanks (bytes 1 to 32) are skipped; the
// token ends at the separator, which becomes a zero byte (a blank separator matches any
// blank); with trim, trailing blanks are left out; the cursor then moves behind the
// separator and the blanks after it. A zero separator takes the rest of the text.
void NextToken(StatementToken& token, std::string& data, size_t& cursor, bool trim, char separator);

class StatementRecord {
public:
    StatementRecord() = default;
    StatementRecord(StatementRecord&& other) noexcept;
    StatementRecord& operator=(StatementRecord&& other) noexcept;
    StatementRecord(const StatementRecord&) = delete;
    StatementRecord& operator=(const StatementRecord&) = delete;

    // Replaces the record by the fields of text; with a trie the label and operation
    // keywords are looked up. For IS and ISGLOBAL operand 1 is the whole rest of the line.
    bool SetText(const KeywordTrie* trie, int lineValue, std::string_view text);
    void Clear();

    int LineValue() const { return lineValue_; }
    const std::string& LineText() const { return lineText_; }
    KeywordMatch LabelKeyword() const { return labelKeyword_; }
    KeywordMatch OperationKeyword() const { return operationKeyword_; }
    const StatementToken& Label() const { return label_; }
    const StatementToken& Operation() const { return operation_; }
    // Operand n, n from 0 to 2.
    const StatementToken& Operand(int n) const { return operands_[n]; }
    // The text of a field (empty when the field is missing).
    std::string_view Text(const StatementToken& token) const;

private:
    int lineValue_ = 0;
    std::string lineText_;
    std::string working_;
    KeywordMatch labelKeyword_;
    KeywordMatch operationKeyword_;
    StatementToken label_;
    StatementToken operation_;
    StatementToken operands_[3];
};

} // namespace qor

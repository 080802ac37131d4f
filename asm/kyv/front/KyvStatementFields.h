// Splitting internal statement text into its fields: label, operation and operands, the
// comma-separated operand list, and the blank-separated words that debug records, object
// lines and a few directives are read from. None of these keeps state or reports anything.
#pragma once
#include <string>
#include <string_view>

namespace qor::kyv {

// A statement as ScanLine gives it and its fields as SplitStatement cuts them, read in place:
// the fields view the text, or a copy of the line's text where it gives them unchanged. A pass keeps
// one across its statements, so that its text keeps the room the longest line needed.
struct ScannedStatement {
    std::string text;
    std::string_view label;
    std::string_view operation;
    std::string_view operands[3];
};

// Most lines are their own words: their scanned text is their label, operation and operand
// text joined by single blanks, unchanged otherwise (ScanLine tells). The fields of such a line
// lie in it, found by a walk over its blanks: pass 1 notes which lines are, in a bit each, and
// pass 2 reads their fields from a copy of the line's text instead of scanning it again.
void SplitSourceWords(std::string_view source, ScannedStatement& statement);
// The scanned text of a line that is its own words.
void JoinSourceWords(std::string_view source, std::string& text);

// The label and the operation of the text as SplitStatement finds them, read in place; returns
// the text after the operation's blank (empty when there is none).
std::string_view SplitLabelAndOperation(std::string_view text, std::string_view& label, std::string_view& operation);
void SplitStatement(std::string_view text, std::string& label, std::string& operation, std::string& operand1,
                    std::string& operand2, std::string& operand3);
void SplitStatement(ScannedStatement& statement);
// SplitStatement for a text whose first two blanks are at first and second (npos for none; a
// position at or past the text's end is a blank the text lost there), as the lexer's plain walk
// wrote them, and that holds no other blanks where it begins with both: the label and the
// operation are cut without a walk.
void SplitStatementAtBlanks(ScannedStatement& statement, size_t first, size_t second);
void SplitHead(std::string_view text, std::string& word, std::string& rest);
std::string OperandText(std::string_view statement);
int CountOperands(std::string_view statement);
// The field before the first comma of the operand text; returns the text after it.
std::string_view NextOperand(std::string_view operands, std::string& field);
bool NextCommaField(std::string_view& cursor, std::string& field);
void SplitBlankFields(std::string_view text, std::string* label, std::string* field1 = nullptr,
                      std::string* field2 = nullptr, std::string* field3 = nullptr, std::string* field4 = nullptr,
                      std::string* field5 = nullptr);
// The name before a call's argument brackets; argumentText takes what they hold ("void" for
// none, empty when they do not close).
std::string SplitArgumentSpec(const std::string& text, std::string& argumentText);

} // namespace qor::kyv

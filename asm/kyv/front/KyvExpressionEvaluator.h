// The Kyv expression evaluator: an expression of the internal statement text gives a 32-bit
// value and its kind word (absolute, relocatable into an area, external, scaled), and leaves
// behind the relocation symbol that the object writer needs for the word it goes into. Two
// syntaxes: the current one and the old one that $OLDSYNTAX selects for the rest of the run.
// Built from the run state, a diagnostic sink, the lexer and the symbol table, so that it is
// tried without an assembler. Every evaluation is for a statement, whose location it is given:
// its problems are reported there, also when an EQU text read on the way is evaluated.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct KyvChipState;
class KyvDiagnosticSink;
class KyvStatementLexer;
class KyvSymbolTable;

class KyvExpressionEvaluator {
public:
    KyvExpressionEvaluator(const KyvChipState& chip, KyvDiagnosticSink& diagnostics, KyvStatementLexer& lexer,
                           KyvSymbolTable& symbols)
        : chip_(chip), diagnostics_(diagnostics), lexer_(lexer), symbols_(symbols) {}

    // Source text: lexed first, then evaluated in the syntax the source chose.
    bool Evaluate(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind,
                  bool rejectRegisterName);
    // Text that the lexer has seen already (a field of a scanned statement).
    bool EvaluateLexed(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind,
                       bool rejectRegisterName);
    // A field of a scanned statement: the text is lexed already, so it is evaluated as it stands.
    bool EvaluateScanned(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind) {
        return EvaluateLexed(at, text, value, kind, false);
    }
    bool EvalExpression(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind,
                        bool rejectRegisterName);
    bool EvalExpressionOld(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind,
                           bool reportErrors);

    // A number literal of an operand; a malformed quoted literal is 0, with a statement message.
    bool ParseLiteral(std::string_view token, int32_t& value);
    // The value text of a relocatable value: literal;name;kind, as groups are written back.
    static std::string ValueToText(std::string_view name, int32_t value, uint32_t flags);
    bool TextToValue(std::string_view text, int32_t& value, uint32_t& flags);

    // The relocation of the last value evaluated (kind 1, no name: nothing to relocate).
    const std::string& RelocationName() const { return relocationName_; }
    uint32_t RelocationKind() const { return relocationKind_; }
    void SetRelocation(std::string_view name, uint32_t kind);
    void ClearRelocation() {
        relocationName_.clear();
        relocationKind_ = 1;
    }
    // A field relative to the program counter: the linker has nothing to relocate in it.
    void ClearRelocationName() { relocationName_.clear(); }

    // The syntax is the lexer's to know, which reads the text first.
    bool OldSyntax() const;
    void SetOldSyntax(bool on);

private:
    bool EvaluateOperand(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind,
                         bool rejectRegisterName);
    // Most fields are one name (a register, a label): letters, digits and '_', starting with a
    // letter or '_'. Such a field takes no walk for operators and groups.
    static bool IsPlainName(std::string_view text);
    bool EvaluateName(const KyvSourceLocation& at, std::string_view name, int32_t& value, uint32_t& kind,
                      bool rejectRegisterName);
    // A lexed field that is no plain name: a number, else an expression. Apart, so that the
    // names, most fields, take no saved registers for it.
    [[gnu::noinline]] bool EvaluateNumberOrExpression(const KyvSourceLocation& at, std::string_view text,
                                                      int32_t& value, uint32_t& kind, bool rejectRegisterName);
    [[gnu::noinline]] bool EvaluateNameInFull(const KyvSourceLocation& at, std::string_view name, int32_t& value,
                                              uint32_t& kind, bool rejectRegisterName);
    // Numbers are the other common field: a digit first, then digits and letters (a radix
    // letter, hex digits). Such a field holds no group, operator, name or quote; false when
    // the text is no such number or does not read as a literal.
    bool ParsePlainNumber(std::string_view text, int32_t& value);
    // How a name to look up was written: plain (IsPlainName), qualified by @IRAM (internal
    // RAM), or any other way.
    enum class NameForm { Plain, InternalRam, Other };
    // The value, kind and relocation of a symbol.
    bool ValueOfName(const KyvSourceLocation& at, std::string_view name, NameForm form, int32_t& value, uint32_t& kind);
    // The statement message of a name that has no value; false.
    bool Undefined(std::string_view name);
    // The messages of the rare failures, composed out of line so that the paths every operand
    // takes keep no string of them; false.
    [[gnu::cold, gnu::noinline]] bool TooDeep(const KyvSourceLocation& at);
    [[gnu::cold, gnu::noinline]] bool RegisterInExpression(std::string_view name);
    static bool IsRegisterName(std::string_view text);
    // Every literal starts with a quote, a digit, a sign or a point; a name never does.
    static bool MayStartLiteral(char c) {
        return (c >= '0' && c <= '9') || c == '\'' || c == '+' || c == '-' || c == '.';
    }

    const KyvChipState& chip_;
    KyvDiagnosticSink& diagnostics_;
    KyvStatementLexer& lexer_;
    KyvSymbolTable& symbols_;
    std::string relocationName_;
    uint32_t relocationKind_ = 1;
};

} // namespace qor

// The symbols of a Wyx program. A Wyx program reaches the symbols of the Kyv program that embeds
// it with a leading ':'; its own names are checked against the register names and the target's
// mnemonics before they are defined, and an EQU whose names are not known yet keeps its text
// until the first look-up.
#pragma once
#include "asm/base/SymbolHashMap.h"
#include "asm/wyx/front/WyxSourceLocation.h"
#include "asm/wyx/front/WyxValue.h"

#include <cstdint>
#include <string_view>

namespace qor {

class WyxDiagnosticSink;
class WyxIncluder;
class WyxInstructionIndex;
class WyxSymbolHost;

class WyxSymbolTable {
public:
    static constexpr uint32_t Buckets = 7919;

    // The host evaluates the EQU texts and the sink takes the reports, each for the statement
    // whose location the table is given; the includer answers the ':' names; a new name may not
    // be one of the instructions.
    WyxSymbolTable(WyxSymbolHost& host, WyxDiagnosticSink& reports, const WyxIncluder& includer,
                   const WyxInstructionIndex& instructions);

    // In set mode the record takes value's number before it is read back. An EQU text evaluated
    // at this first use is evaluated for the statement at the location.
    bool Lookup(const WyxSourceLocation& at, std::string_view name, WyxValue& value, bool setMode = false);
    // True when the program's own table holds the name, defined or not.
    bool Contains(std::string_view name) { return symbols_.Lookup(name) != nullptr; }
    // A name the statement at the location defines: checked first, and reported there when it
    // cannot be defined.
    bool Define(const WyxSourceLocation& at, std::string_view name, int64_t intValue, uint32_t flags);
    // A name the assembler itself defines, known to be valid.
    bool DefineUnchecked(std::string_view name, int64_t intValue, uint32_t flags);
    // EQU (redefinable false) and SET, of the statement at the location.
    bool DefineFromExpression(const WyxSourceLocation& at, std::string_view name, std::string_view expressionText,
                              bool redefinable);
    // Reports at the location why the name cannot be defined; true when it can.
    bool ValidateNewSymbol(const WyxSourceLocation& at, std::string_view name, bool redefinable);
    // True when the text refers to '$'; value is then the expression's (undefined when it does
    // not evaluate).
    bool EvaluateDollarExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& value);
    void SetDollar(int32_t value);
    // The start of a run: no symbols but the ';' record, no '$' yet.
    void Clear();

private:
    WyxSymbolHost& host_;
    WyxDiagnosticSink& reports_;
    const WyxIncluder& includer_;
    const WyxInstructionIndex& instructions_;
    SymbolHashMap symbols_;
    SymbolRecord* dollar_ = nullptr;
};

} // namespace qor

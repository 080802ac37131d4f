// What the Kyv symbol table asks of the run it serves, beyond its own records: the reports of
// names it refuses, the evaluation of an EQU text at its first use and of a '$' expression (each
// for the statement whose location the table was given), the names of an included Wyx program,
// the checksum $CHECKSUM stands for and the externals the object declares. The assembler
// implements it over its parts; a test implements it with a small fake, so that the table is
// tried without an assembler.
#pragma once
#include "asm/base/AsmValue.h"
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class KyvSymbolHost {
public:
    virtual ~KyvSymbolHost() = default;

    virtual void ReportError(const KyvSourceLocation& at, const std::string& message) = 0;
    // Evaluates an expression through the run's steps (an EQU text at its first use, a '$'
    // expression); false when it does not.
    virtual bool EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& result,
                                    uint32_t& flags) = 0;
    // Evaluates a SET text with the statement evaluator, to a plain 32-bit value.
    virtual bool EvaluateValue(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& flags) = 0;
    // A NAME:symbol of an included Wyx program: true when the name is one, found then says
    // whether it is known (value and flags filled).
    virtual bool LookupProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found) = 0;
    // The checksum of the code words written so far.
    virtual uint32_t CodeChecksum() = 0;
    // A name the object lists among its externals.
    virtual void DeclareExternal(std::string_view name) = 0;

protected:
    KyvSymbolHost() = default;
    KyvSymbolHost(const KyvSymbolHost&) = default;
    KyvSymbolHost& operator=(const KyvSymbolHost&) = default;
};

} // namespace qor

// What the Wyx front end (lexer, literal parser), the evaluator and the instruction encoder
// need of the Wyx assembler object that drives them. The assembler holds a WyxAssemblerState
// and implements WyxAssemblerLink; tests implement it with a small fake. Nothing here prints: a
// feature that finds a problem either leaves its text in the pending message (the caller
// decides whether it is reported) or hands it to ReportError/ReportWarning, which the
// assembler's diagnostics own. Each request names the statement it is made for, whose location
// a report (of the request or of an EQU text evaluated on the way) names.
#pragma once
#include "asm/wyx/front/WyxSourceLocation.h"
#include "asm/wyx/front/WyxValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct WyxAssemblerState {
    // The last problem found by the lexer, the literal parser or the evaluator.
    std::string pendingMessage;
    // The relocatable Kyv reference the last evaluated value is relative to ("" and 1: none).
    std::string pendingRelocationName;
    int32_t pendingRelocationClass = 1;

    // -1 while the source is preprocessed, 0 in pass 1, 1 in pass 2.
    int passIndex = -1;
    // Copied from the including Kyv assembly's $OLDSYNTAX setting.
    bool oldSyntax = false;
    // Set when a lexed line used one of the operators "<<" ">>" "<=" ">=" "!=" "&&" "||" "%%" "==".
    bool newOperatorFlag = false;
    // Set when a lexed line contains '%'; macro %-substitution is skipped while it is clear.
    bool percentFlag = false;

    // The target's chip-class mask (0x1000 = every class; 0x10 = the extended Cxxx classes)
    // and its flag word (0x80: eight sync-bus registers instead of four).
    uint32_t chipClassMask = 0x1000;
    uint32_t chipFlags = 0;
    // The word address of the statement being encoded (PC of jump distances).
    int32_t locationCounter = 0;
    // Integer bits of the current fixed-point format (0, 2, 8 or 15; FIXFORMAT), used by SAT.
    int fixedFormatBits = 0;

    // Moves the location counter on; it wraps as a 32-bit word would, so that a runaway DS is
    // reported by the range checks rather than by undefined arithmetic.
    void AdvanceLocation(int32_t words) {
        locationCounter = static_cast<int32_t>(static_cast<uint32_t>(locationCounter) + static_cast<uint32_t>(words));
    }

    void ClearPendingRelocation() {
        pendingRelocationName.clear();
        pendingRelocationClass = 1;
    }
};

class WyxAssemblerLink {
public:
    virtual ~WyxAssemblerLink() = default;

    virtual void ReportError(const WyxSourceLocation& at, const std::string& message) = 0;
    virtual void ReportWarning(const WyxSourceLocation& at, const std::string& message, int level) = 0;
    // Evaluates an operand expression (lexed statement text); false leaves the reason in the
    // pending message. Sets the pending relocation of the result.
    virtual bool EvaluateExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& result) = 0;
    // The value of a Wyx symbol, or of a symbol of the including Kyv program when the name
    // begins with ':' (its class is then the Kyv flag word). False when the name is unknown or
    // its value is still undefined.
    virtual bool LookupSymbol(const WyxSourceLocation& at, std::string_view name, WyxValue& value) = 0;

    WyxAssemblerState state;

protected:
    WyxAssemblerLink() = default;
    WyxAssemblerLink(const WyxAssemblerLink&) = default;
    WyxAssemblerLink& operator=(const WyxAssemblerLink&) = default;
};

} // namespace qor

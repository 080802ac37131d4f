// The addressing-mode operands of the Kyv instructions: data pointers with index register and
// displacement (LX, STX, DLX, DSTX), the base pointer with a displacement (LXS, STXS, DLXS,
// DSTXS), register pairs with offset register or displacement (LXIL, STXIL, DLXI, ..., TSET,
// TDEC) and stack words (LWIS, STWIS). The operand arrives as pass 2 holds it: upper case, no
// blanks. A parser reports its own problems and gives 0 bits after an error, so that pass 2
// still emits the words pass 1 counted.
#include "asm/kyv/passes/KyvEncoder.h"

#include "asm/base/AsmTextHelpers.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

namespace qor {
// Reads DP0 or DP1, then optionally +R1 to +R3, ++ and a displacement, and packs all of it into
// the returned bits. No extra word is requested on any path. With pairRegister the pointer is bit
// 2 and the index the low two bits, so DP1+R3 gives 4 | 3 = 7. Without it DP1+R2++ gives 0x1000 |
// 0x20 | 0x40 = 0x1060.
uint32_t KyvEncoder::EncodeDpOperand(FieldRequest&, std::string_view text, bool pairRegister) {
    if (text.size() < 3) {
        reporter_.ReportError(at_, "Operand syntax");
        return 0;
    }
    uint32_t bits = 0;
    if (HasPrefixNoCase(text, "DP1")) {
        bits = pairRegister ? 4 : 0x1000;
    } else if (!HasPrefixNoCase(text, "DP0")) {
        reporter_.ReportError(at_, "Invalid DPx");
        return 0;
    }
    if (text.size() == 3)
        return bits;
    if (text[3] != '+') {
        reporter_.ReportError(at_, "Syntax error");
        return 0;
    }
    std::string_view rest = text.substr(4);
    // Only R1 to R3 count as an index register. Other text stays in rest and is tried as a
    // displacement, which is why R0 and R4 to R7 get their own error further down.
    if (rest.size() >= 2 && (rest[0] == 'R' || rest[0] == 'r') && rest[1] >= '1' && rest[1] <= '3') {
        const uint32_t n = static_cast<uint32_t>(rest[1] - '0');
        bits |= pairRegister ? n : n << 4;
        rest.remove_prefix(2);
        if (rest.starts_with("++")) {
            if (pairRegister) {
                reporter_.ReportError(at_, "No AutoIncrement with DREG");
                return 0;
            }
            rest.remove_prefix(2);
            bits |= 0x40;
        }
    }
    // Reached after DP0+, DP0+R1 or DP0+R1++, which are complete without a displacement.
    if (rest.empty())
        return bits;
    if (rest.size() >= 2 && (rest[0] == 'R' || rest[0] == 'r') &&
        std::string_view("04567").find(rest[1]) != std::string_view::npos) {
        reporter_.ReportError(at_, "Invalid index register");
        return 0;
    }
    int32_t value = 0;
    uint32_t kind = 0;
    if (!evaluator_.Evaluate(at_, rest, value, kind, true)) {
        reporter_.ReportError(at_, "Cannot evaluate disp");
        return 0;
    }
    // A register pair has no displacement bits, so a written displacement is accepted only if it
    // evaluates to 0.
    if (pairRegister) {
        if (value != 0) {
            reporter_.ReportError(at_, "Only Zero Offset for DREG");
            return 0;
        }
        return bits;
    }
    // The unsigned comparison also rejects negative values: -1 becomes 0xFFFFFFFF. What passes
    // fits the low four bits, which nothing above has set in this form, so DP0+R1+5 gives 0x10 + 5
    // = 0x15.
    if (static_cast<uint32_t>(value) > 15) {
        reporter_.ReportError(at_, "Disp out of range [0:15]");
        return 0;
    }
    if (!IsAbsolute(kind))
        reporter_.ReportError(at_, "Disp cannot be relocatable");
    return bits + static_cast<uint32_t>(value);
}

// Reduces BP with an expression to BP with one signed number. A text without the BP prefix, a bare
// BP, or an expression that does not evaluate comes back as written, and this method reports
// nothing itself.
std::string KyvEncoder::FoldBpOperand(std::string_view text) {
    if (text.size() <= 2 || !HasPrefixNoCase(text, "BP"))
        return std::string(text);
    std::string rest(text.substr(2));
    const size_t plus = rest.find('+');
    // Moves a leading negative term behind the rest of the expression: BP-2+10 has the rest -2+10,
    // which becomes 10-2 and folds to BP+8. Only the part before the first plus is moved.
    if (!rest.empty() && rest[0] == '-' && plus != std::string::npos)
        rest = rest.substr(plus + 1) + rest.substr(0, plus);
    int32_t value = 0;
    uint32_t kind = 0;
    if (!evaluator_.Evaluate(at_, rest, value, kind, false))
        return std::string(text);
    // The plus is written explicitly because a number that is not negative brings no sign of its
    // own.
    return std::string("BP") + (value >= 0 ? "+" : "") + IntToString(value);
}

// Folds the operand first and evaluates the folded text again. A text that FoldBpOperand gave back
// unchanged is therefore evaluated here as well, and a failure is reported here.
uint32_t KyvEncoder::EncodeBpOperand(FieldRequest& request, std::string_view text) {
    // Set before the first check, so that the request for a second word stands on the error
    // returns too.
    request.extraWordKind = ExtraWord::HighHalf;
    const std::string folded = FoldBpOperand(text);
    if (!HasPrefixNoCase(folded, "BP")) {
        reporter_.ReportError(at_, "Syntax Error");
        return 0;
    }
    const std::string_view rest = std::string_view(folded).substr(2);
    if (rest.empty())
        return 0;
    int32_t value = 0;
    uint32_t kind = 0;
    if (!evaluator_.Evaluate(at_, rest, value, kind, false)) {
        reporter_.ReportError(at_, "Invalid disp");
        return 0;
    }
    // The displacement fills the upper half as 16-bit two's complement: BP+8 gives 0x00080000 and
    // BP-4 gives 0xFFFC0000.
    return static_cast<uint32_t>(value) << 16;
}

// Takes DR0 to DR7, an optional +R1 to +R7, a displacement from 0 to 255 and a trailing ++. The
// upper half of the result holds pointer, offset register, increment bit and displacement byte.
// The second word is requested before any check, so an error return keeps it.
uint32_t KyvEncoder::EncodeIndexedOperand(FieldRequest& request, std::string_view text) {
    request.extraWordKind = ExtraWord::HighHalf;
    uint32_t autoIncrement = 0;
    // The ++ is cut off first. Left in place, it would remain after the offset register and be
    // evaluated as a displacement.
    if (const size_t twice = text.find("++"); twice != std::string_view::npos) {
        autoIncrement = 1;
        text = text.substr(0, twice);
    }
    if (text.size() < 3 || !HasPrefixNoCase(text, "DR")) {
        reporter_.ReportError(at_, "Syntax Error");
        return 0;
    }
    if (text[2] < '0' || text[2] > '7') {
        reporter_.ReportError(at_, "Invalid address pointer register");
        return 0;
    }
    const uint32_t pointer = static_cast<uint32_t>(text[2] - '0');
    std::string_view rest = text.substr(3);
    uint32_t offsetRegister = 0;
    uint32_t displacement = 0;
    if (!rest.empty()) {
        if ((rest[0] != '+' && rest[0] != '-') || rest.size() < 2) {
            reporter_.ReportError(at_, "Syntax Error");
            return 0;
        }
        // A digit after R decides that a register is meant, so R0, R8 and R9 are errors here. R
        // followed by another character goes on to the evaluator as part of an expression.
        if (rest.size() >= 3 && rest[0] == '+' && (rest[1] == 'R' || rest[1] == 'r') && rest[2] >= '0' &&
            rest[2] <= '9') {
            if (rest[2] < '1' || rest[2] > '7') {
                reporter_.ReportError(at_, "Invalid offset register");
                return 0;
            }
            offsetRegister = static_cast<uint32_t>(rest[2] - '0');
            rest.remove_prefix(3);
        }
    }
    if (!rest.empty()) {
        int32_t value = 0;
        uint32_t kind = 0;
        if (!evaluator_.Evaluate(at_, rest, value, kind, true)) {
            reporter_.ReportError(at_, "Cannot evaluate disp");
            return 0;
        }
        // A minus sign is accepted as syntax, but the unsigned comparison lets only results from 0
        // to 255 through.
        if (static_cast<uint32_t>(value) > 255) {
            reporter_.ReportError(at_, "Invalid disp [0, +255]");
            return 0;
        }
        displacement = static_cast<uint32_t>(value);
        // Set only when a displacement was written. An operand without one leaves this part of the
        // request as it came in.
        request.secondWordRelocationExtra = 0x4000;
    }
    // The increment needs an offset register. Without one the operand is still encoded, minus the
    // increment bit, so DR2++ gives the same bits as DR2.
    if (autoIncrement && offsetRegister == 0) {
        reporter_.ReportMessage(at_, "Auto-increment without offset register. ++ ignored", 1);
        autoIncrement = 0;
    }
    // DR2+R3++ gives 2 | 3 << 3 | 1 << 6 = 0x5A in the upper byte, so 0x5A000000. DR2+R3+4 gives
    // 0x1A040000.
    return ((pointer | offsetRegister << 3 | autoIncrement << 6) << 8 | (displacement & 0xFF)) << 16;
}

// The form with pointer and displacement only: no offset register and no ++ are parsed, and what
// follows the pointer goes to the evaluator whole. The displacement limits are those of
// EncodeIndexedOperand.
uint32_t KyvEncoder::EncodeDrOperand(FieldRequest& request, std::string_view text) {
    request.extraWordKind = ExtraWord::HighHalf;
    if (text.size() < 3 || !HasPrefixNoCase(text, "DR")) {
        reporter_.ReportError(at_, "Syntax Error");
        return 0;
    }
    if (text[2] < '0' || text[2] > '7') {
        reporter_.ReportError(at_, "Invalid address pointer register");
        return 0;
    }
    const uint32_t pointer = static_cast<uint32_t>(text[2] - '0');
    const std::string_view rest = text.substr(3);
    uint32_t displacement = 0;
    if (!rest.empty()) {
        if ((rest[0] != '+' && rest[0] != '-') || rest.size() < 2) {
            reporter_.ReportError(at_, "Syntax Error");
            return 0;
        }
        int32_t value = 0;
        uint32_t kind = 0;
        if (!evaluator_.Evaluate(at_, rest, value, kind, true)) {
            reporter_.ReportError(at_, "Cannot evaluate disp");
            return 0;
        }
        if (static_cast<uint32_t>(value) > 255) {
            reporter_.ReportError(at_, "Invalid disp [0, +255]");
            return 0;
        }
        displacement = static_cast<uint32_t>(value);
        request.secondWordRelocationExtra = 0x4000;
    }
    // Bit 0x40 is set whatever the operand says, the position EncodeIndexedOperand uses for its
    // increment. DR3+16 gives 0x4310 in the upper half, so 0x43100000.
    return ((0x40 | pointer) << 8 | displacement) << 16;
}

// Parses from the right: first ++, then the signed displacement, until only the two-character
// register name is left. The mnemonic adds just the store bit.
uint32_t KyvEncoder::EncodeStackOperand(FieldRequest& request, std::string_view mnemonic, std::string_view text) {
    request.extraWordKind = ExtraWord::HighHalf;
    const uint32_t store = StrEqualNoCase(mnemonic, "STWIS") ? 0x8000 : 0;
    uint32_t increment = 0;
    // This must come before the search for a sign, which would otherwise stop at the first plus of
    // ++ and hand it to the evaluator.
    if (const size_t twice = text.find("++"); twice != std::string_view::npos) {
        increment = 0x4000;
        text = text.substr(0, twice);
    }
    int32_t displacement = 0;
    if (const size_t sign = text.find_first_of("+-"); sign != std::string_view::npos) {
        uint32_t kind = 0;
        if (!evaluator_.Evaluate(at_, text.substr(sign), displacement, kind, true)) {
            reporter_.ReportError(at_, "Invalid disp");
            return 0;
        }
        // The displacement is signed here, unlike in the DR forms, because it is stored as a two's
        // complement byte.
        if (displacement < -128 || displacement > 127) {
            reporter_.ReportError(at_, "disp out of range [-128, 127]");
            return 0;
        }
        text = text.substr(0, sign);
    }
    const int n = text.size() == 2 ? ParseRegisterName(text) : -1;
    if (n < 0) {
        reporter_.ReportError(at_, "Invalid register");
        return 0;
    }
    // With register number 2 and displacement -4 the upper half is 0x02FC for LWIS and 0x82FC for
    // STWIS. The mask keeps the sign bits of the displacement out of the register field.
    return ((static_cast<uint32_t>(displacement) & 0xFF) | static_cast<uint32_t>(n) << 8 | increment | store) << 16;
}

} // namespace qor

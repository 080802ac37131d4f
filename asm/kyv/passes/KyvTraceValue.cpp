// The TRACE statement of a value: the code that loads the value (a register, a memory word
// through a qualifier, a frame or stack slot, a local variable of the open XFUNC, a symbol)
// into R5 (and R6 for two words) around the call of the trace library's entry.

#include "asm/kyv/passes/KyvTrace.h"

#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <string>
#include <vector>

namespace qor {
namespace {

// Builds the code sequence for a TRACE statement that has a format string and a value. ValueTrace
// checks the operands, then picks a load sequence by the shape of the value: a qualifier with a
// colon, a base register with a signed offset, a bare register, a local variable or a plain
// symbol. Its emit helper notes each register pushed, so that the end of the method can restore
// them in reverse. LocalVariable supplies the load for frame variables through the same helper and
// hands back the kind. Kind, value and format end up in the mangled label on the call or jump.
std::string Lower(std::string text) {
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

// Expects text already in lower case: "R5" is refused, as are byte registers such as "r5h".
bool IsTraceRegister(const std::string& lower) {
    return lower.size() == 2 && lower[0] == 'r' && lower[1] >= '0' && lower[1] <= '7';
}

} // namespace

void KyvTrace::ValueTrace(const PreprocessStatement& statement, int32_t lineNumber) {
    if (statement.operands[0].empty()) {
        reporter_.ReportError(at_, "TRACE: no argument");
        return;
    }
    if (!IsQuotedLiteral(statement.operands[0])) {
        reporter_.ReportError(at_, "TRACE: 1st argument must be a string");
        return;
    }
    std::string format;
    // A malformed literal is reported but does not stop the trace, which goes on with what format
    // holds.
    if (!QuotedHexToBytes(statement.operands[0], format)) {
        std::string problem;
        QuotedHexByteCount(statement.operands[0], &problem);
        reporter_.ReportMessage(at_, problem.empty() ? std::string("String format") : problem, 3);
    }
    // The count is raised before the test, so number 64 is still expanded and 65 is refused.
    // Statements rejected above have not been counted.
    fifo_.traceCount = static_cast<int32_t>(static_cast<uint32_t>(fifo_.traceCount) + 1u);
    if (fifo_.traceCount > MaxTraces) {
        reporter_.ReportError(at_, "TRACE: max number of traces reached (" + IntToString(fifo_.traceCount) + ")");
        return;
    }

    std::string value = statement.operands[1];
    DecodeLineText(value, DecodeOptionsAsm16(false));
    // A TRACE without a second operand records just its format; "nil" selects the branch that
    // loads no value.
    if (value.empty())
        value = "nil";
    // The star is remembered and then removed, so "*r1" gives star and the value "r1", and the
    // tests below compare bare names.
    bool star = !value.empty() && value[0] == '*';
    std::erase(value, '*');
    if (switches_.relocatable)
        output_.AddExternName("___trace_entryA");

    std::vector<std::string> pushed;
    const auto emit = [&](const std::string& text) {
        output_.WriteGeneratedLine(text, lineNumber);
        // Matches the start of the line, and 6 is the length of " push ". A push must therefore be
        // written in exactly this form, with one register, or the final loop will not restore it.
        if (text.rfind(" push ", 0) == 0)
            pushed.push_back(text.substr(6));
    };
    // R4 receives the kind before the call, so it is saved for each value, "nil" included.
    emit(" push r4");
    int kind = 2;
    bool nameStar = star; // the value in the name text is marked as read through a pointer
    const bool capable = (chip_.target.Cpu().flags & CpuFlag::ExtendedStack) != 0 && !options_.genericTarget;
    const std::string lower = Lower(value);
    const auto fail = [&](const std::string& message) {
        reporter_.ReportError(at_, message);
        return;
    };
    // Reads the word at page q, offset n through DP0. R5 is overwritten, so the caller has to push
    // it first.
    const auto dpRead = [&](const std::string& q, const std::string& n) {
        emit(" push dp0");
        emit(" liw dp0h," + q);
        emit(" liw dp0l," + n);
        emit(" lx r5,dp0");
    };
    // Reads through the page in R4 and the offset in R3; R4 is free for this because it is already
    // saved and gets the kind later. The byte moves depend on their order: R6L has to reach R5H
    // before R6H replaces it. With 1234h in R6, R5H becomes 34h and R6L 12h.
    const auto wyxRead = [&](uint32_t page, const std::string& n) {
        emit(" push r3");
        emit(" push r6");
        emit(" li r4," + HexString4(page) + "h");
        emit(" li r3," + n);
        emit(" rdsp");
        emit(" lbb r5h,r6l");
        emit(" lbb r6l,r6h");
    };

    const size_t colon = value.find(':');
    const size_t sign = value.find_first_of("+-");
    const LocalVariableTable& locals = locals_;
    // The number of names doubles as the "not found" index. Names are compared with their case,
    // the first match wins, and a module outside an XFUNC has no match.
    const size_t local = locals.names.size();
    size_t localIndex = local;
    if (switches_.relocatable && position_.openFunction.xfuncLine != 0)
        for (size_t i = 0; i < local && localIndex == local; ++i)
            if (locals.names[i] == value)
                localIndex = i;

    // The order of these tests decides ambiguous values: a colon goes before a sign, so "X:a+2" is
    // a qualified address, and register names go before locals, so a local called sp is read as
    // the register.
    if (lower == "nil") {
        kind = 0;
    } else if (colon != std::string::npos) {
        const std::string q = value.substr(0, colon);
        const std::string n = value.substr(colon + 1);
        const std::string lowerQ = Lower(q);
        if (star)
            reporter_.ReportMessage(at_, "TRACE: '*' ignored", 1);
        emit(" push r5");
        // I, X and IO are matched in upper case only, while the register qualifiers below are
        // compared in lower case.
        if (q == "I") {
            emit(" lw r5," + n);
        } else if (q == "X") {
            if (!switches_.relocatable)
                return fail("TRACE: use of X: qualifier outside of C context");
            emit(" push r1");
            emit(" li r1," + n);
            emit(" lx r5,dp0+r1");
        } else if (lowerQ == "dp0h" || lowerQ == "dp1h") {
            // For "dp1h:20h" this is "dp1". Just its low half is loaded, so the high half supplies
            // the page it already holds.
            const std::string d = q.substr(0, 3);
            emit(" push " + d);
            emit(" liw " + d + "l," + n);
            emit(" lx r5," + d);
        } else if (q == "IO") {
            emit(" push r0");
            emit(" li r0," + n);
            emit(" rdio r5");
        } else if (IsTraceRegister(lowerQ) && IsTraceRegister(Lower(n))) {
            // Both registers go through the stack, so that overlapping names work: for "r5:r6", R5
            // receives the old R6 and R6 the old R5, where two plain moves would lose one of them.
            emit(" push r6");
            emit(" push " + q);
            emit(" push " + n);
            output_.WriteGeneratedLine(" pop r5", lineNumber);
            output_.WriteGeneratedLine(" pop r6", lineNumber);
            // These two pushes have just been popped by the lines above, so they must leave the
            // list or the closing loop would pop them again.
            pushed.resize(pushed.size() - 2);
            kind = 132;
        } else if (!q.empty() && q[0] == '#' && chip_.WyxCoreCapable()) {
            int32_t number = 0;
            // The number is combined with 800h, so "#5" selects page 805h. This start value is
            // used if the literal cannot be parsed; the error is reported and the sequence is
            // still written.
            uint32_t page = 0x83F;
            if (evaluator_.ParseLiteral(std::string_view(q).substr(1), number))
                page = static_cast<uint32_t>(number) | 0x800;
            else
                reporter_.ReportError(at_, "TRACE: Wyx# does not resolve to value");
            wyxRead(page, n);
            kind = 3;
        } else if (chip_.WyxCoreCapable()) {
            int32_t number = 0;
            uint32_t flags = 0;
            std::string scanned;
            // Symbol names are folded to upper case unless the module keeps case, so the evaluator
            // sees the qualifier in the matching form.
            lexer_.ScanLine(scanned, switches_.keepCase ? q : AsciiUpperCopy(q), false, false);
            if (evaluator_.Evaluate(at_, std::string_view(scanned), number, flags, false) &&
                (flags & SymbolFlag::Absolute) != 0) {
                // Page 3FFh is read through DP0, 400h and up by the other sequence. A negative
                // number turns into a large unsigned one and takes the latter too.
                if (static_cast<uint32_t>(number) >= 0x400) {
                    wyxRead(static_cast<uint32_t>(number), n);
                    kind = 3;
                } else {
                    dpRead(q, n);
                }
            } else {
                // The page has no absolute value yet in this pass, so the code is chosen without
                // it.
                reporter_.ReportMessage(at_, "TRACE: cannot determine memory page at this time, 16 bits assumed", 1);
                dpRead(q, n);
            }
        } else {
            dpRead(q, n);
        }
    } else if (sign != std::string::npos) {
        // For "BP+4" the base is "bp" and the offset "4". The offset comes from value and not from
        // lower, so a symbol in it keeps its case.
        const std::string base = lower.substr(0, sign);
        const std::string offset = value.substr(sign + 1);
        const bool plus = value[sign] == '+';
        if (!star)
            reporter_.ReportMessage(at_, "TRACE: '*' assumed", 1);
        nameStar = true;
        if (base == "bp") {
            if (!switches_.relocatable)
                return fail("TRACE: bp used outside of C context");
            emit(" push r5");
            if (capable) {
                emit(" lxs r5," + lower);
            } else {
                // Without the extended stack access, the address is computed in R5 and put into
                // DP0 with XSPH as its page, then read from there.
                emit(" push dp0");
                emit(" lw r5,bp");
                emit((plus ? " adi r5," : " sbi r5,") + offset);
                emit(" stw r5,dp0l");
                emit(" lw r5,xsph");
                emit(" stw r5,dp0h");
                emit(" lx r5,dp0");
            }
        } else if (base == "sp") {
            emit(" push r5");
            emit(" lw r5,sp");
            emit((plus ? " adi r5," : " sbi r5,") + offset);
            emit(" lwi r5,r5");
        } else if (base == "dp0" || base == "dp1") {
            if (offset.size() != 2)
                return fail("TRACE: " + offset + " should be a register");
            if (!plus)
                return fail("TRACE: only '+' operator allowed");
            emit(" push r5");
            // R1 to R3 serve directly as the index. Another register is copied to R1 first:
            // "dp0+r6" becomes "lw r1,r6" and "lx r5,dp0+r1".
            if (offset[1] == '1' || offset[1] == '2' || offset[1] == '3') {
                emit(" lx r5," + base + "+" + offset);
            } else {
                emit(" push r1");
                emit(" lw r1," + offset);
                emit(" lx r5," + base + "+r1");
            }
        } else {
            return fail("TRACE: " + base + " is not a valid register in this expression");
        }
    } else if (IsTraceRegister(lower)) {
        if (star)
            reporter_.ReportMessage(at_, "TRACE: '*' not allowed here", 1);
        // R5 is where the value has to be, so tracing R5 itself needs no code and no extra push.
        if (lower != "r5") {
            emit(" push r5");
            emit(" lw r5," + value);
        }
    } else if (lower == "bp") {
        if (!switches_.relocatable)
            return fail("TRACE: BP used outside of C context");
        emit(" push r5");
        if (star) {
            emit(" push r6");
            emit(" lw r5,bp");
            emit(" lw r6,xsph");
            kind = 132;
        } else if (capable) {
            emit(" lxs r5,bp");
            nameStar = true;
        } else {
            emit(" push r1");
            emit(" lw r1,bp");
            emit(" lx r5,dp0+r1");
            nameStar = true;
        }
    } else if (lower == "sp") {
        emit(" push r5");
        emit(" lw r5,sp");
        if (star)
            emit(" lwi r5,r5");
    } else if (lower == "dp0" || lower == "dp1") {
        emit(" push r5");
        if (star) {
            emit(" push r6");
            emit(" lw r5," + value + "l");
            emit(" lw r6," + value + "h");
            kind = 132;
        } else {
            emit(" lx r5," + value);
            nameStar = true;
        }
    } else if (localIndex < local) {
        // On false the error has been reported already, so nothing is added here.
        if (!LocalVariable(localIndex, star, capable, kind, nameStar, emit))
            return;
    } else {
        if (star)
            reporter_.ReportMessage(at_, "TRACE: '*' ignored", 1);
        emit(" push r5");
        // A relocatable module takes the symbol's address into R1 first; an absolute one reads the
        // symbol directly.
        if (switches_.relocatable) {
            emit(" push r1");
            emit(" li r1," + value);
            emit(" __trace$patch r5," + value);
        } else {
            emit(" lw r5," + value);
        }
    }

    // Has to follow the load, since R4 may be the traced register or hold a page until then. Bit 7
    // of the kind is dropped here and stays in the name alone: 132 and 4 both give 1024, 2 gives
    // 512.
    emit(" lil r4," + IntToString((kind & 0x7F) * 256));
    // '$' shows as '#' in the name text only: the code above must name the symbol as written.
    for (char& c : value)
        if (c == '$')
            c = '#';
    std::string name = "*" + FileField(CurrentFile()) + " " + IntToString(lineNumber) + " " + (nameStar ? "*" : "") +
                       value + " " + IntToString(kind) + " " + format;
    MangleName(name);
    if (switches_.relocatable)
        output_.WriteGeneratedLine("_" + name + " lcall ___trace_entryA", lineNumber);
    else
        output_.WriteGeneratedLine(name + " ljmp $+2", lineNumber);
    // Pops in reverse order of the pushes, ending with R4. The pops are written directly, past
    // emit.
    for (size_t i = pushed.size(); i-- > 0;)
        output_.WriteGeneratedLine(" pop " + pushed[i], lineNumber);
}

bool KyvTrace::LocalVariable(size_t index, bool star, bool capable, int& kind, bool& nameStar, const Emit& emit) {
    const LocalVariableTable& locals = locals_;
    const int32_t o = locals.offsets[index];
    const std::string& type = locals.types[index];
    // Widened to 64 bits before the sign changes, so the lowest int32_t offset has a magnitude
    // too.
    const int64_t magnitude = o >= 0 ? static_cast<int64_t>(o) : -static_cast<int64_t>(o);
    const std::string offsetText = (o >= 0 ? "+" : "-") + std::to_string(magnitude);
    const std::string page = type.find('k') != std::string::npos ? "dp1" : "dp0";
    const bool pointer = !type.empty() && type[0] == 'p';
    const bool isLong = !type.empty() && (type.back() == 'L' || type.back() == 'l');
    // The value the pointer in R1 points to: into R5, or R5 and R6 for a long.
    const auto loadThroughR1 = [&] {
        // The word at the higher address goes to R5 and the one at the lower address to R6, the
        // same split as for a long read straight from the frame.
        if (isLong) {
            emit(" push r6");
            emit(" lx r5," + page + "+r1+1");
            emit(" lx r6," + page + "+r1");
            kind = 4;
        } else {
            emit(" lx r5," + page + "+r1");
        }
    };
    nameStar = false;
    if (capable) {
        if (star && !pointer) {
            reporter_.ReportError(at_, "TRACE: '*' used and local variable is not a pointer");
            return false;
        }
        emit(" push r5");
        if (star) {
            emit(" push r1");
            emit(" lxs r1,bp" + offsetText);
            loadThroughR1();
            nameStar = true;
        } else if (isLong) {
            emit(" push r6");
            emit(" lxs r6,bp" + offsetText);
            // The extra word is added in front of the signed offset text: "bp+1+4" is bp+5 and
            // "bp+1-6" is bp-5.
            emit(" lxs r5,bp+1" + offsetText);
            kind = 4;
        } else {
            emit(" lxs r5,bp" + offsetText);
        }
        return true;
    }
    emit(" push r1");
    emit(" lw r1,bp");
    // A pointer to follow is read into R1, which loadThroughR1 expects. A long starts with R6, and
    // its second word goes to R5 further down.
    const std::string target = pointer && star ? "r1" : isLong ? "r6" : "r5";
    // R1 was saved before it took BP, so it must not be pushed a second time.
    if (target != "r1")
        emit(" push " + target);
    int64_t offset = o;
    // Up to 14 the offset goes into the instruction, which leaves 15 for the second word of a
    // long. Otherwise R1 is moved and offset set to 0: an offset of 20 adds 20 to R1, and the
    // second word is then read at R1+1.
    if (offset >= 0 && offset <= 14) {
        emit(" lx " + target + ",dp0+r1+" + std::to_string(offset));
    } else {
        emit(offset > 14 ? " adi r1," + std::to_string(offset) : " sbi r1," + std::to_string(-offset));
        emit(" lx " + target + ",dp0+r1");
        offset = 0;
    }
    if (target == "r6") {
        emit(" push r5");
        emit(" lx r5,dp0+r1+" + std::to_string(offset + 1));
        kind = 4;
    } else if (target == "r1") {
        // R5 is pushed just here because it was not the first target; loadThroughR1 is about to
        // overwrite it.
        emit(" push r5");
        loadThroughR1();
    }
    nameStar = star;
    return true;
}

} // namespace qor

// Pass 2 of the Wyx assembler; see WyxPass2.h. Its listing lines are written in
// WyxListing.cpp.
#include "asm/wyx/passes/WyxPass2.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxProgramRam.h"
#include "asm/wyx/front/WyxStatementFields.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/front/WyxWordEmitter.h"
#include "asm/wyx/passes/WyxOperandEncoder.h"
#include "asm/wyx/passes/WyxPassStatement.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"

#include <cstdio>

namespace qor {
namespace {

// integerBits is the middle number of the text, for example 2 in "1.2.21", whose three parts add
// up to the 24 bits of a word. It becomes fixedFormatBits, which scales data and fill values;
// addresses, counts and moduli are converted with 0.
struct FixedFormat {
    const char* text;
    int integerBits;
};
constexpr FixedFormat FixedFormats[] = {{"1.0.23", 0}, {"1.2.21", 2}, {"1.8.15", 8}, {"1.15.8", 15}};

// Turns the 'S' marker's number, which counts from 1, into an index from 0: marker 12 gives 11. A
// missing marker gives -1.
int32_t SourceLineIndex(const std::string& line) {
    int number = -1;
    GetMarkerItem(line, 'S', &number);
    return number < 0 ? -1 : number - 1;
}

// A word above 0x7FFFFF that fits 24 bits may have been meant as a negative fraction.
std::string AsNegativeFraction(uint32_t word) {
    // Subtracts 2^24 to get the two's complement value, then divides by 2^23: 0xC00000 becomes
    // -4194304 / 8388608, shown as "-0.50".
    const double x = static_cast<double>(static_cast<int32_t>(word) - 0x1000000) / 8388608.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

} // namespace

// Listing switches left by $NOLIST in an earlier run must not carry over, so both are put back
// here before the first line.
void WyxPass2::Begin(int32_t lineIndexBase) {
    lineIndexBase_ = lineIndexBase;
    listing_.SetOff(false);
    listing_.SetCompactMacros(false);
}

// A trial run never sets a listing module in Line, so there is no module to take the symbol and
// the call returns first.
void WyxPass2::RecordLabel(const std::string& label, const WyxValue& value, const std::string& line) {
    if (host_.trial)
        return;
    ProgramModuleRef module = listing_.Module();
    module.AddSymbol(label, static_cast<int32_t>(value.value.ToFixedWord(0)), 0, SourceLineIndex(line));
}

// Handles lines that SplitWyxStatement marks as directives. $NOLIST lists itself before it
// switches the listing off, and $LIST switches it on before it lists itself, so both directives
// show. With IF neither changes a switch.
void WyxPass2::DirectiveLine(const WyxSourceLocation& where, const WyxStatement& s, const std::string& line) {
    const std::string listed = "\t\t\t" + line;
    if (s.label == "$NOLIST") {
        // The warning is given before the line is listed, so that it shows under it.
        const bool known = s.opcode.empty() || s.opcode == "MACRO" || s.opcode == "IF";
        if (!known)
            host_.diagnostics.ReportMessage(where, "Unrecognized parameter, assuming $NOLIST", 3);
        ListLine(listed, -1);
        if (s.opcode == "MACRO")
            listing_.SetCompactMacros(true);
        else if (s.opcode != "IF")
            listing_.SetOff(true);
        return;
    }
    if (s.label == "$LIST") {
        if (s.opcode == "MACRO") {
            listing_.SetCompactMacros(false);
        } else if (s.opcode != "IF") {
            listing_.SetOff(false);
            if (!s.opcode.empty())
                host_.diagnostics.ReportMessage(where, "Unrecognized parameter, assuming $LIST", 3);
        }
        ListLine(listed, -1);
        return;
    }
    // Directive lines from a macro are left out at macro debug level 0, unless they carry
    // messages. The line is the copy made in Line, so only messages attached before that copy
    // count here.
    const bool macroLine = !GetMarkerItem(line, 'M').empty();
    const bool hasMessages = !GetMarkerItem(line, 'E').empty();
    if (macroLine && !hasMessages && host_.macroDebugLevel == 0)
        return;
    ListLine(listed, -1);
}

// Reserves count words and, with a fill operand, writes them: "DS 3, 1, 2" at 0x010 gives 1, 3 and
// 5 at 0x010 to 0x012 and leaves the counter at 0x013. Without a fill nothing is emitted and the
// statement gets one listing line.
void WyxPass2::FillStatement(const WyxSourceLocation& where, const WyxStatement& s, const std::string& line,
                             int32_t address) {
    WyxAssemblerState& state = host_.link.state;
    WyxValue countValue;
    host_.link.EvaluateExpression(where, s.Operand(0), countValue); // pass 1 has reported a failure
    const int32_t count = static_cast<int32_t>(countValue.value.ToFixedWord(0));
    const std::string addressText = HexString3(static_cast<uint32_t>(address));

    // Only the first address is tested here, with or without a fill. The range test comes first so
    // that IsWritten is asked only about addresses inside the program RAM.
    if (address >= 0 && address < WyxRamWords && host_.output.IsWritten(address))
        host_.diagnostics.ReportMessage(where, "Data overlap", 2);

    // Gives true only for an operand that is present, evaluates and is not relocatable. An empty
    // operand gives false silently, a refused one gives false with an error, so the caller can go
    // on without it in both cases.
    const auto optional = [&](int index, const char* message, WyxValue& value) {
        const std::string& text = s.Operand(index);
        if (text.empty())
            return false;
        if (host_.link.EvaluateExpression(where, text, value) && !value.IsRelocatable())
            return true;
        std::string shown = text;
        DecodeLineText(shown, DecodeOptionsAsm24(false));
        host_.diagnostics.ReportError(where, message + shown);
        return false;
    };
    WyxValue fill;
    WyxValue increment;
    // Both operands are evaluated before either result is used, so a bad increment is reported
    // even when the fill was refused too.
    const bool hasFill = optional(1, "Invalid Fill Argument ", fill);
    const bool hasIncrement = optional(2, "Invalid Increment Argument ", increment);

    // A statement written with a fill counts into the program size even when its fill is
    // refused, as in pass 1, so that both passes give one size.
    const bool sized = !s.Operand(1).empty();
    if (!hasFill) {
        ListLine(addressText + "\t\t\t" + line, address);
        state.AdvanceLocation(count);
        if (sized)
            host_.statementEnd = state.locationCounter;
        return;
    }
    // The fill follows the current fixed format, while the increment below is converted with 0
    // integer bits. The range check covers this first value only and gives warnings; the words are
    // emitted anyway.
    const uint32_t first = fill.value.ToFixedWord(state.fixedFormatBits);
    const int32_t signedFirst = static_cast<int32_t>(first);
    if (signedFirst < -0x800000) {
        host_.diagnostics.ReportMessage(where, "Potential argument underflow (" + HexToString(first) + "H)", 3);
    } else if (signedFirst > 0x7FFFFF) {
        if (first <= 0xFFFFFF)
            host_.diagnostics.ReportMessage(where,
                                            "Potential argument overflow (" + HexToString(first) + "H, maybe " +
                                                AsNegativeFraction(first) + "?)",
                                            3);
        else
            host_.diagnostics.ReportMessage(where, "Potential argument overflow (" + HexToString(first) + "H)", 3);
    }
    const uint32_t step = hasIncrement ? increment.value.ToFixedWord(0) : 0;
    uint32_t word = first;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(i));
        const std::string shown = HexString6(word & 0xFFFFFF);
        host_.output.EmitWord(where, at, word, "", 1, false);
        if (i == 0)
            ListLine(addressText + "\t" + shown + "\t" + line, at);
        else
            ListLine(HexString3(static_cast<uint32_t>(at)) + "\t" + shown + "\t\tdd\t0x" + shown, at);
        // The emitter refuses every word outside the program RAM; one refusal says it all.
        if (at < 0 || at >= WyxRamWords)
            break;
        // Unsigned addition makes a negative increment work by wrapping: a step of -1 is
        // 0xFFFFFFFF, so 2 is followed by 1, then 0, then a word listed as FFFFFF.
        word += step;
    }
    // Advances by the full count even when the loop stopped early, because pass 1 did the same and
    // later labels depend on it.
    state.AdvanceLocation(count);
    host_.statementEnd = state.locationCounter;
}

// Emits one word per DW or DD operand and two per DQ operand. An operand that fails still gives
// its words, as zero, so that the addresses after it agree with pass 1.
void WyxPass2::DataStatement(const WyxSourceLocation& where, const WyxStatement& s, const std::string& line,
                             int32_t address) {
    WyxAssemblerState& state = host_.link.state;
    if (s.operandCount == 0) {
        host_.diagnostics.ReportError(where, "Missing argument");
        ListLine("\t\t" + line, -1);
        return;
    }
    const bool dq = s.opcode == "DQ";
    const bool dw = s.opcode == "DW";
    const int bits = state.fixedFormatBits;
    std::string operands = OperandText(s.text);
    int32_t at = address;
    for (int i = 0; i < s.operandCount; ++i) {
        std::string operand;
        operands = NextOperand(operands, operand);
        WyxValue value;
        // Cleared for each operand, so that a relocation name and class read below can only come
        // from this operand's own expression.
        state.ClearPendingRelocation();
        bool signatureWord = false;
        // Only a DD with $SIGNATURE as its sole operand is special, the same test as in pass 1.
        // The emitted word holds the low 24 bits, while the symbol record takes the whole
        // signature and the word's address.
        if (s.opcode == "DD" && s.operandCount == 1 && operand == "$SIGNATURE") {
            signatureWord = true;
            value = WyxValue{AsmValue::FromInt(static_cast<int32_t>(host_.signature & 0xFFFFFF)), 1};
            if (!host_.trial) {
                ProgramModuleRef module = listing_.Module();
                module.AddSymbol("$SIGNATURE", static_cast<int32_t>(host_.signature), static_cast<uint32_t>(address),
                                 SourceLineIndex(line));
            }
        } else if (!host_.link.EvaluateExpression(where, operand, value)) {
            host_.diagnostics.ReportEvaluationFailure(where, "Argument does not resolve to value");
            value = WyxValue{AsmValue::FromInt(0), 1};
            state.ClearPendingRelocation();
        }
        const bool relocated = !signatureWord && value.IsRelocatable();
        const std::string relocationName = relocated ? state.pendingRelocationName : std::string();
        const int32_t relocationClass = relocated ? state.pendingRelocationClass : 1;
        const std::string mark = relocated ? " R" : " ";

        std::vector<uint32_t> words;
        if (dq) {
            // The range test is for a signed 48-bit value. The low 24 bits go to the lower
            // address: 0x000001000002 is emitted as 000002, then 000001.
            const int64_t v = value.value.Scaled64(bits);
            if (v < -(int64_t{1} << 47))
                host_.diagnostics.ReportMessage(
                    where, "Potential argument underflow (" + HexString64(static_cast<uint64_t>(v)) + "H)", 3);
            else if (v >= (int64_t{1} << 47))
                host_.diagnostics.ReportMessage(
                    where, "Potential argument overflow (" + HexString64(static_cast<uint64_t>(v)) + "H)", 3);
            words = {static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFF),
                     static_cast<uint32_t>((static_cast<uint64_t>(v) >> 24) & 0xFFFFFF)};
        } else if (dw) {
            const uint32_t word = value.value.ToFixedWord(bits);
            // An upper half of 0 or 0xFFFF means that the value fits 16 bits, unsigned or
            // sign-extended. The 16 bits then go to the top of the 24-bit word: 0x1234 becomes
            // 0x123400 and -1 becomes 0xFFFF00.
            const uint32_t high = word >> 16;
            if (high != 0 && high != 0xFFFF)
                host_.diagnostics.ReportMessage(where, "Argument overflow (" + HexToString(word) + "H)", 2);
            words = {(word << 8) & 0xFFFFFF};
        } else {
            const uint32_t word = value.value.ToFixedWord(bits);
            const int32_t signedWord = static_cast<int32_t>(word);
            // The signed 24-bit range is -0x800000 to 0x7FFFFF. Values from 0x800000 to 0xFFFFFF
            // still fit the word, so their warning also shows the negative fraction they could
            // stand for; larger ones lose their upper bits in the mask below.
            if (signedWord < -0x800000) {
                host_.diagnostics.ReportMessage(where, "Potential argument underflow (" + HexToString(word) + "H)", 3);
            } else if (signedWord > 0x7FFFFF) {
                if (word <= 0xFFFFFF)
                    host_.diagnostics.ReportMessage(where,
                                                    "Potential argument overflow (" + HexToString(word) + "H, maybe " +
                                                        AsNegativeFraction(word) + "?)",
                                                    3);
                else
                    host_.diagnostics.ReportMessage(where, "Potential argument overflow (" + HexToString(word) + "H)",
                                                    3);
            }
            words = {word & 0xFFFFFF};
        }
        for (const uint32_t word : words) {
            host_.output.EmitWord(where, at, word, relocationName, relocationClass, dw);
            std::string listed = HexString3(static_cast<uint32_t>(at)) + "\t" + HexString6(word) + mark;
            // The source text goes on the first word's listing line only; further words of the
            // statement show just address and value.
            if (at == address)
                listed += "\t" + line;
            ListLine(listed, at);
            at = static_cast<int32_t>(static_cast<uint32_t>(at) + 1u);
        }
    }
    // at has moved once per emitted word, so it now stands just past the data, where pass 1 put
    // the counter by counting operands.
    state.locationCounter = at;
    host_.statementEnd = state.locationCounter;
}

// Reports when the first operand is not zero, and also when it cannot be evaluated, so a broken
// condition does not pass silently. A quoted message that cannot be decoded is shown as written.
void WyxPass2::ErrorStatement(const WyxSourceLocation& where, const WyxStatement& s) {
    std::string message = s.Operand(1);
    if (IsQuotedLiteral(message)) {
        std::string text;
        if (QuotedHexToBytes(message, text))
            message = text;
    }
    WyxValue condition;
    if (!host_.link.EvaluateExpression(where, s.Operand(0), condition) || condition.value.ToFixedWord(0) != 0)
        host_.diagnostics.ReportError(where, "ERROR: " + message);
}

// Replays the statements in pass 1's order. Empty lines, directives, lone labels, EQU and SET
// return early because they leave the counter alone; the rest pass the label check and then go by
// opcode.
void WyxPass2::Line(int32_t lineIndex) {
    WyxAssemblerState& state = host_.link.state;
    WyxSymbolTable& symbols = host_.symbols;
    // A copy: the reporters append to the line while it is assembled.
    const std::string line = host_.lines.lines[static_cast<size_t>(lineIndex)];
    const std::string file = GetMarkerItem(line, 'F');
    if (!file.empty()) {
        // Each module's lines start at the global index of the next listing line, so that
        // the lines of an include file and of the file after it map to their own places.
        if (!host_.trial)
            listing_.SetModule(host_.directory.AddModule(file, lineIndexBase_ + listing_.Count(), 0, false, true,
                                                         host_.programName, 0, 0));
        host_.lines.currentFile = file;
    }
    const WyxSourceLocation where{lineIndex, host_.lines.currentFile};

    WyxStatement s = SplitWyxStatement(PrepareLine(host_.link.state, host_.link, where, line, false));
    if (s.text.empty()) {
        ListLine("\t\t\t" + line, -1);
        return;
    }
    if (s.IsDirective()) {
        DirectiveLine(where, s, line);
        return;
    }
    const int32_t address = state.locationCounter;
    const std::string addressText = HexString3(static_cast<uint32_t>(address));

    if (s.opcode.empty()) {
        // Drops the ':' just as pass 1 did before defining the label, or the lookup would ask for
        // a different name.
        if (!s.label.empty() && s.label.back() == ':')
            s.label.pop_back();
        WyxValue value;
        if (!s.label.empty() && symbols.Lookup(where, s.label, value))
            RecordLabel(s.label, value, line);
        ListLine(addressText + "\t\t\t" + line, address);
        return;
    }
    if (s.opcode == "EQU") {
        if (s.label.empty()) {
            ListLine("\t\t\t" + line, -1);
            return;
        }
        WyxValue value;
        // EQU is only looked up, since its symbol was defined before this pass. If it is missing,
        // 0 is recorded and listed after the error.
        if (!symbols.Lookup(where, s.label, value)) {
            host_.diagnostics.ReportError(where, "EQU: cannot evaluate or assign argument");
            value = WyxValue::FromInt(0);
        }
        RecordLabel(s.label, value, line);
        ListLine("\t" + HexString6(value.value.ToFixedWord(0)) + "\t" + line, -1);
        return;
    }
    if (s.opcode == "SET") {
        if (s.label.empty()) {
            ListLine("\t\t\t" + line, -1);
            return;
        }
        WyxValue value;
        // SET is evaluated again here, so that a symbol set several times has, at each later
        // statement, the value last given above it and not the final one from pass 1.
        if (!symbols.DefineFromExpression(where, s.label, s.Operand(0), true) ||
            !symbols.Lookup(where, s.label, value)) {
            host_.diagnostics.ReportError(where, "SET: cannot evaluate or assign argument");
            value = WyxValue::FromInt(0);
        }
        ListLine("\t" + HexString8(value.value.ToFixedWord(0)) + "\t" + line, -1);
        return;
    }
    if (!s.label.empty()) {
        WyxValue value;
        const bool known = symbols.Lookup(where, s.label, value);
        // A label whose value differs from this address means that the passes counted different
        // sizes before it. ORG and MOD are exempt because pass 1 gives their labels the address
        // after the move: with the counter at 0x20, a label on "ORG 0x100" is 0x100.
        if (known && static_cast<int32_t>(value.value.ToFixedWord(0)) != address && s.opcode != "ORG" &&
            s.opcode != "MOD")
            host_.diagnostics.ReportError(where, "Phase error between passes");
        RecordLabel(s.label, known ? value : WyxValue::FromInt(0), line);
    }

    // The new format applies to the data and fills after it. An unknown text reports an error and
    // keeps the current format. Pass 1 can ignore this statement because the format does not
    // change any size.
    if (s.opcode == "FIXFORMAT") {
        bool found = false;
        for (const FixedFormat& format : FixedFormats) {
            if (s.Operand(0) == format.text) {
                state.fixedFormatBits = format.integerBits;
                found = true;
            }
        }
        if (!found)
            host_.diagnostics.ReportError(where, "Invalid Fixed Format");
        ListLine(addressText + "\t\t\t" + line, address);
    } else if (s.opcode == "DS") {
        FillStatement(where, s, line, address);
    } else if (s.opcode == "ORG") {
        WyxValue origin;
        // The result is not tested because pass 1 has already reported a failure. The listing text
        // shows the counter after the move.
        host_.link.EvaluateExpression(where, s.Operand(0), origin);
        state.locationCounter = static_cast<int32_t>(origin.value.ToFixedWord(0));
        ListLine(HexString3(static_cast<uint32_t>(state.locationCounter)) + "\t\t\t" + line, address);
    } else if (s.opcode == "MOD") {
        WyxValue modulus;
        host_.link.EvaluateExpression(where, s.Operand(0), modulus);
        const int32_t m = static_cast<int32_t>(modulus.value.ToFixedWord(0));
        // A modulus of 1 would never move the counter, and 0 would divide by zero, so both are
        // skipped; pass 1 has reported values below 1.
        if (m >= 2) {
            const int32_t rest = state.locationCounter % m;
            if (rest != 0)
                state.AdvanceLocation(rest > 0 ? m - rest : -rest);
        }
        ListLine(HexString3(static_cast<uint32_t>(state.locationCounter)) + "\t\t\t" + line, address);
    } else if (s.opcode == "DQ" || s.opcode == "DD" || s.opcode == "DW") {
        DataStatement(where, s, line, address);
    } else if (s.opcode == "ERROR") {
        ErrorStatement(where, s);
        ListLine("\t\t" + line, -1);
    } else {
        // The encoder leaves behind the relocation of an operand that has one. Without this reset,
        // an instruction that has none would be emitted with the relocation of an earlier
        // statement.
        state.ClearPendingRelocation();
        const uint32_t word =
            EncodeInstruction(host_.link, where, host_.instructions, s.opcode, s.operands, s.operandCount);
        host_.output.EmitWord(where, address, word, state.pendingRelocationName, state.pendingRelocationClass, false);
        ListLine(addressText + "\t" + HexString6(word) + "\t" + line, address);
        state.AdvanceLocation(1);
        host_.statementEnd = state.locationCounter;
    }
    // Updated after the statement as in pass 1, so that "$" has the same value in both passes.
    symbols.SetDollar(state.locationCounter);
}

} // namespace qor

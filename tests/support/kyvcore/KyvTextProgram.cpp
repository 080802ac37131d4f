// The assembler-text front end of the Kyv core.
#include "tests/support/kyvcore/KyvTextProgram.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace qor::kyv {

namespace {

// One statement on its way from source text to Instruction. The label and the operands keep their
// spelling, the mnemonic is in upper case, and text holds the whole source line with its comment
// for messages and TextAt.
struct ParsedLine {
    std::string label;
    std::string mnemonic;
    std::vector<std::string> operands;
    std::string text;
};

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char outside ASCII can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Label, mnemonic and operands of a line; false for a line without either (empty, comment).
bool SplitStatement(const std::string& line, ParsedLine& statement) {
    // When there is no ';', find gives npos and substr takes the whole line.
    std::string text = line.substr(0, line.find(';'));
    // Every later step looks for blanks only, so tabs and line ends are turned into blanks first.
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty())
        return false;
    size_t at = 0;
    // Column one decides: text that starts there is a label, with or without a colon, and a
    // mnemonic must be indented. "loop: LW R1,BP" gives the label "loop".
    if (text[0] != ' ') {
        at = text.find(' ');
        statement.label = text.substr(0, at);
        if (!statement.label.empty() && statement.label.back() == ':')
            statement.label.pop_back();
        if (at == std::string::npos)
            at = text.size();
    }
    // For a line with only a label this finds nothing, and the mnemonic stays empty.
    at = text.find_first_not_of(' ', at);
    if (at != std::string::npos) {
        // A mnemonic at the end of the line has no blank behind it, so the end falls back to the
        // text's size.
        const size_t end = std::min(text.find(' ', at), text.size());
        statement.mnemonic = Upper(text.substr(at, end - at));
        // Blanks inside the operands are dropped, so "R1, DP0 + 3" becomes "R1,DP0+3". The operand
        // parsers below rely on this and do not skip blanks themselves.
        std::string operands;
        for (size_t k = end; k < text.size(); ++k)
            if (text[k] != ' ')
                operands += text[k];
        size_t start = 0;
        // The condition only keeps a statement without operands from getting one empty operand;
        // the loop itself ends at the break. "R1," gives two operands, the second one empty, and
        // so counts as two in Decode.
        while (!operands.empty()) {
            const size_t comma = operands.find(',', start);
            statement.operands.push_back(operands.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    statement.text = line;
    return !statement.label.empty() || !statement.mnemonic.empty();
}

// The optimiser's pseudo-instructions as its lowering writes them out: $LX and $STX are LX and
// STX, $LWBPADI r,n is LW r,BP followed (for n other than 0) by ADI r,n, and $LWBPSBI r,n is
// LW r,BP followed by SBI r,n. ($XCALL is left out: before the pushes in front of it become
// register loads it stands for a call through the stack, after that for one through registers.)
void LowerPseudoInstruction(ParsedLine statement, std::vector<ParsedLine>& statements) {
    // A copy, because statement.mnemonic is overwritten below while the original name is still
    // compared.
    const std::string mnemonic = statement.mnemonic;
    if (mnemonic == "$LX" || mnemonic == "$STX") {
        statement.mnemonic = mnemonic == "$LX" ? "LX" : "STX";
    } else if ((mnemonic == "$LWBPADI" || mnemonic == "$LWBPSBI") && statement.operands.size() == 2) {
        // The load is a copy of the statement, so it carries the label, and both instructions keep
        // the source line as their text. "$LWBPADI R1,4" becomes "LW R1,BP" and "ADI R1,4".
        ParsedLine load = statement;
        load.mnemonic = "LW";
        load.operands[1] = "BP";
        statements.push_back(load);
        // The operand is compared as text: just the spelling "0" drops the ADI.
        if (mnemonic == "$LWBPADI" && statement.operands[1] == "0")
            return;
        // The label already sits on the load. Left here too, it would make Build refuse the line
        // as a label defined twice.
        statement.label.clear();
        statement.mnemonic = mnemonic == "$LWBPADI" ? "ADI" : "SBI";
    }
    // A pseudo-instruction with another operand count arrives here unchanged and is looked up by
    // Build under its own name.
    statements.push_back(std::move(statement));
}

// The number of a word register R0 to R7 in either case, or -1. The exact length keeps out byte
// registers such as "R4L" and longer names that begin like a register.
int WordRegister(std::string_view text) {
    if (text.size() == 2 && (text[0] == 'R' || text[0] == 'r') && text[1] >= '0' && text[1] <= '7')
        return text[1] - '0';
    return -1;
}

// Accepts R4L to R7H in either case: "r5h" gives number 5 with high set. On false both outputs are
// left as they were, and no message is given, so a caller can go on to try another operand kind.
bool ByteRegister(std::string_view text, uint8_t& number, bool& high) {
    if (text.size() != 3 || (text[0] != 'R' && text[0] != 'r') || text[1] < '4' || text[1] > '7')
        return false;
    const char half = static_cast<char>(std::toupper(static_cast<unsigned char>(text[2])));
    if (half != 'L' && half != 'H')
        return false;
    number = static_cast<uint8_t>(text[1] - '0');
    high = half == 'H';
    return true;
}

// DR0-DR3 are the register pairs R1:R0 to R7:R6; DR4-DR7 are internal-RAM words 18H to 1FH.
bool PairAddress(std::string_view text, uint8_t& address) {
    if (text.size() != 3 || Upper(std::string(text.substr(0, 2))) != "DR" || text[2] < '0' || text[2] > '7')
        return false;
    const int n = text[2] - '0';
    // DR2 gives 4, the address of R4; DR5 gives 18H + 2 = 1AH. PredefinedName lists the same
    // addresses as 4 and 26, so a change here has to be made there too.
    address = static_cast<uint8_t>(n < 4 ? n * 2 : 0x18 + (n - 4) * 2);
    return true;
}

// Words a statement takes: the size class, with the classes 4 to 8 decided by the operands as an
// assembler's first pass decides them.
int StatementSize(Op op, const std::vector<std::string>& operands, const NameLookup& sizing) {
    // Build calls this twice for a statement, once to lay out addresses and once to fill in
    // Instruction::size. Both calls must pass the same sizing lookup, or the size could differ
    // from the room the layout gave.
    const int sizeClass = InfoOf(op).sizeClass;
    // A missing operand reads as empty text, so sizing never fails on a wrong operand count;
    // Decode reports that later.
    const auto operand = [&](size_t k) { return k < operands.size() ? operands[k] : std::string(); };
    // True only for an expression that can be evaluated and does not depend on an address. Labels
    // are not placed yet while sizes are worked out, so an operand naming one has to take the
    // longer form.
    const auto absolute = [&](const std::string& text, int64_t& value) {
        ExpressionValue result;
        std::string why;
        if (!EvaluateExpression(text, 0, sizing, result, why) || result.relocatable)
            return false;
        value = result.value;
        return true;
    };
    int64_t value = 0;
    switch (sizeClass) {
    case 4:
        if (operand(0).empty())
            return 1;
        // A plain 6 fits in one word; 7, or anything with an address in it, takes two.
        return absolute(operand(0), value) && value < 7 ? 1 : 2;
    case 5: {
        uint8_t number = 0;
        bool high = false;
        if (ByteRegister(operand(0), number, high))
            return 2;
        // Three characters are a bare data pointer such as "DP0", which fits in one word; an index
        // or displacement makes the text longer and needs the second word. Byte registers have
        // already been given two words.
        return operand(1).size() == 3 ? 1 : 2;
    }
    case 6: {
        uint8_t pair = 0;
        if (operands.size() > 2)
            return 2;
        // Two pairs fit in one word. Another second operand, or a third operand, takes two.
        return PairAddress(operand(1), pair) ? 1 : 2;
    }
    case 7:
        return operand(1).empty() ? 1 : 2;
    case 8:
        // Two characters mean a word register such as "R4". A byte register such as "R4L" has
        // three and takes one word whatever the value is.
        if (operand(0).size() != 2)
            return 1;
        // For a word register the value decides: 255 takes one word, while 256, -1 or an address
        // takes two.
        return absolute(operand(1), value) && value >= 0 && value <= 255 ? 1 : 2;
    default:
        return sizeClass;
    }
}

// Turns one parsed statement into an Instruction at a known address. Decode picks the operand
// kinds from the Op, and the private methods each parse one kind, returning false with why filled
// in, except ByteOperand, which stays silent so that a word register can be tried next.
class Decoder {
public:
    // The lookup is held by reference and must outlive the decoder; passing a lambda directly
    // would leave a dangling reference behind. Build passes a named lookup that lives through its
    // whole loop.
    Decoder(const NameLookup& names, uint32_t address, uint32_t iramSize)
        : names_(names), address_(address), iramSize_(iramSize) {}

    // Operands are written straight into the instruction, so after false it may be half filled and
    // must be dropped, as Build does.
    bool Decode(const ParsedLine& statement, Op op, Instruction& instruction, std::string& why) {
        const std::vector<std::string>& texts = statement.operands;
        std::array<Operand, 3>& out = instruction.operands;
        // Each case calls this first. The && that follows then stops at the first failure, which
        // leaves why describing that failure and not a later one.
        const auto count = [&](size_t low, size_t high) {
            if (texts.size() >= low && texts.size() <= high)
                return true;
            why = "a wrong number of operands";
            return false;
        };
        const auto text = [&](size_t k) { return k < texts.size() ? texts[k] : std::string(); };
        switch (op) {
        case Op::LI:
        case Op::CPI:
        case Op::ADI:
        case Op::ANI:
        case Op::ORI:
        case Op::TSTI:
        case Op::SBI:
            // The byte form is tried first since it leaves why alone. The first operand is
            // complete before the second is parsed, so its kind can set the width: with R4L a
            // plain 255 is accepted and 256 refused, with R4 the limit is 65535.
            return count(2, 2) && (ByteOperand(text(0), out[0]) || WordRegisterOperand(text(0), out[0], why)) &&
                   ImmediateOperand(text(1), out[1], out[0].kind == OperandKind::ByteRegister ? 8 : 16, why);
        case Op::XRI:
            return count(2, 2) && WordRegisterOperand(text(0), out[0], why) &&
                   ImmediateOperand(text(1), out[1], 16, why);
        case Op::DJNZ:
        case Op::JRZ:
        case Op::JRNZ:
            return count(2, 2) && WordRegisterOperand(text(0), out[0], why) && CodeOperand(text(1), out[1], why);
        case Op::SJMP:
        case Op::LJMP:
        case Op::JMP:
        case Op::JC:
        case Op::JNC:
        case Op::JAE:
        case Op::JB:
        case Op::JZ:
        case Op::JNZ:
        case Op::JS:
        case Op::JNS:
        case Op::JE:
        case Op::JNE:
        case Op::JAS:
        case Op::JAES:
        case Op::JBS:
        case Op::JBES:
        case Op::JOV:
        case Op::JNOV:
        case Op::SCALL:
        case Op::LCALL:
        case Op::LLCALL:
        case Op::XCALL:
        case Op::LXCALL:
            return count(1, 1) && CodeOperand(text(0), out[0], why);
        case Op::LIW:
            return count(2, 2) && IramOperand(text(0), out[0], why) && ImmediateOperand(text(1), out[1], 16, why);
        case Op::CLRW:
        case Op::INCW:
        case Op::DECW:
        case Op::XPUSH:
        case Op::XPOP:
            return count(1, 1) && IramOperand(text(0), out[0], why);
        case Op::LW:
        case Op::CMP:
        case Op::ADD:
        case Op::AND:
        case Op::OR:
        case Op::SUB:
        case Op::STW:
            // The second operand is an internal-RAM address even when it is written as a register:
            // in "ADD R1,R3" the name R3 evaluates to address 3.
            return count(2, 2) && WordRegisterOperand(text(0), out[0], why) && IramOperand(text(1), out[1], why);
        case Op::LX:
        case Op::STX:
            return count(2, 2) && (ByteOperand(text(0), out[0]) || WordRegisterOperand(text(0), out[0], why)) &&
                   DataPointerOperand(text(1), out[1], false, why);
        case Op::DLX:
        case Op::DSTX:
            return count(2, 2) && PairOperand(text(0), out[0], why) && DataPointerOperand(text(1), out[1], true, why);
        case Op::LXA:
        case Op::STXA:
            return count(3, 3) && WordRegisterOperand(text(0), out[0], why) &&
                   DataPointerOperand(text(1), out[1], true, why) && ImmediateOperand(text(2), out[2], 16, why);
        case Op::JBZ:
        case Op::JBNZ:
            return count(3, 3) && ByteOperandOrFail(text(0), out[0], why) &&
                   ImmediateOperand(text(1), out[1], 8, why) && CodeOperand(text(2), out[2], why);
        case Op::STL:
        case Op::SHL:
        case Op::RL:
        case Op::RLC:
        case Op::SAR:
        case Op::SHR:
        case Op::RR:
        case Op::RRC:
            if (!count(2, 2) || !(ByteOperand(text(0), out[0]) || WordRegisterOperand(text(0), out[0], why)))
                return false;
            // Registers must be tried before the expression. PredefinedName gives R2 the value 2,
            // so "SHL R4,R2" would otherwise decode as a shift by the constant 2.
            if (WordRegister(text(1)) >= 0)
                return WordRegisterOperand(text(1), out[1], why);
            if (ByteOperand(text(1), out[1]))
                return true;
            return ImmediateOperand(text(1), out[1], 16, why);
        case Op::LBI:
        case Op::LWI:
        case Op::STBI:
        case Op::STWI: {
            if (!count(2, 2) || !(ByteOperand(text(0), out[0]) || WordRegisterOperand(text(0), out[0], why)))
                return false;
            std::string pointer = text(1);
            // "++" is cut off because WordRegister accepts exactly two characters: "R2++" is
            // parsed as "R2".
            const bool increment = pointer.ends_with("++");
            if (increment)
                pointer.resize(pointer.size() - 2);
            if (!WordRegisterOperand(pointer, out[1], why))
                return false;
            // Set only now, since WordRegisterOperand assigns the whole operand and would wipe a
            // flag set earlier.
            out[1].postIncrement = increment;
            return true;
        }
        case Op::NOT:
        case Op::NEG:
            return count(1, 1) && (ByteOperand(text(0), out[0]) || WordRegisterOperand(text(0), out[0], why));
        case Op::ADC:
        case Op::MUL:
        case Op::RJMP:
        case Op::RCALL:
        case Op::RDTR0:
        case Op::RDTR1:
        case Op::XRCALL:
        case Op::CWD:
        case Op::UMUL:
        case Op::QPUSH:
        case Op::QPOP:
            return count(1, 1) && WordRegisterOperand(text(0), out[0], why);
        case Op::PUSH:
        case Op::POP:
            if (!count(1, 1))
                return false;
            if (text(0) == "DP0" || text(0) == "DP1") {
                out[0].kind = OperandKind::DataPointer;
                out[0].number = text(0) == "DP0" ? 0 : 1;
                return true;
            }
            return WordRegisterOperand(text(0), out[0], why);
        case Op::RDIO:
        case Op::WRIO:
            if (!count(1, 2) || !WordRegisterOperand(text(0), out[0], why))
                return false;
            // With one operand the second stays as the Instruction was created.
            if (texts.size() == 1)
                return true;
            // As with the shifts, a register has to be recognised before the evaluator turns its
            // name into a number.
            if (WordRegister(text(1)) >= 0)
                return WordRegisterOperand(text(1), out[1], why);
            return ImmediateOperand(text(1), out[1], 16, why);
        case Op::LBB:
        case Op::ADB:
            return count(2, 2) && ByteOperandOrFail(text(0), out[0], why) && ByteOperandOrFail(text(1), out[1], why);
        case Op::LWHB:
        case Op::LWBS:
            return count(2, 2) && WordRegisterOperand(text(0), out[0], why) && ByteOperandOrFail(text(1), out[1], why);
        case Op::ORIO:
        case Op::ANDIO:
        case Op::SXSP:
        case Op::XPUSHI:
        case Op::ROM:
            return count(1, 1) && ImmediateOperand(text(0), out[0], 16, why);
        case Op::DW:
            return count(1, 1) && ImmediateOperand(text(0), out[0], 16, why);
        case Op::LXS:
        case Op::STXS:
            return count(2, 2) && WordRegisterOperand(text(0), out[0], why) && FrameOperand(text(1), out[1], why);
        case Op::DLXS:
        case Op::DSTXS:
            return count(2, 2) && PairOperand(text(0), out[0], why) && FrameOperand(text(1), out[1], why);
        case Op::XRET:
            if (!count(0, 1))
                return false;
            return texts.empty() || ImmediateOperand(text(0), out[0], 16, why);
        case Op::STC:
        case Op::CLC:
        case Op::RET:
        case Op::RDFIFO:
        case Op::RDT0:
        case Op::RDT1:
            return count(0, 0);
        case Op::TST:
        case Op::XOR:
        case Op::SMUL:
        case Op::FFL:
        case Op::FFR:
            return count(2, 2) && WordRegisterOperand(text(0), out[0], why) &&
                   WordRegisterOperand(text(1), out[1], why);
        case Op::DSUB:
        case Op::DCMP:
        case Op::DAND:
        case Op::DTST:
        case Op::DADD:
        case Op::DOR:
        case Op::DXOR:
        case Op::DMUL:
        case Op::DLR:
            return count(2, 2) && PairOperand(text(0), out[0], why) && PairOperand(text(1), out[1], why);
        case Op::DADI:
        case Op::DSBI:
        case Op::DLIS:
        case Op::DLA:
            // Twenty bits take -524288 to 1048575; an address is cut to its low 20 bits.
            return count(2, 2) && PairOperand(text(0), out[0], why) && ImmediateOperand(text(1), out[1], 20, why);
        case Op::DLI:
            return count(2, 2) && PairOperand(text(0), out[0], why) && ImmediateOperand(text(1), out[1], 32, why);
        case Op::DNEG:
        case Op::DNOT:
        case Op::DPUSH:
        case Op::DPOP:
        case Op::DXPUSH:
        case Op::DINC:
        case Op::DDEC:
        case Op::SWAP:
        case Op::BSWAP:
            return count(1, 1) && PairOperand(text(0), out[0], why);
        case Op::LXI:
        case Op::STXI:
            return count(2, 2) && (ByteOperand(text(0), out[0]) || WordRegisterOperand(text(0), out[0], why)) &&
                   IndexedOperand(text(1), out[1], why);
        case Op::DLXI:
        case Op::DSTXI:
            return count(2, 2) && PairOperand(text(0), out[0], why) && IndexedOperand(text(1), out[1], why);
        case Op::DSHR:
        case Op::DSAR:
        case Op::DSHL:
            if (!count(2, 2) || !PairOperand(text(0), out[0], why))
                return false;
            // This is the one constant count taken here, and it is matched as text; other counts
            // must be in a word register.
            if (op == Op::DSHR && text(1) == "1") {
                out[1] = {OperandKind::Immediate, 1};
                return true;
            }
            return WordRegisterOperand(text(1), out[1], why);
        default:
            break;
        }
        // Refused when run; their operands are not looked at.
        if (EffectIsOpen(op))
            return true;
        why = "an instruction the text front end does not decode";
        return false;
    }

private:
    // Evaluates an operand with the fixed register names in front of the caller's names. A label
    // spelled like one of them, such as "SP", is therefore not reached from an operand.
    bool Evaluate(const std::string& text, ExpressionValue& value, std::string& why) {
        const NameLookup lookup = [this](std::string_view name, int64_t& result, bool& relocatable) {
            relocatable = false;
            if (PredefinedName(name, result))
                return true;
            // Names count as addresses unless the lookup says otherwise, so one that leaves the
            // flag untouched gets the address treatment in ImmediateOperand.
            relocatable = true;
            return names_(name, result, relocatable);
        };
        return EvaluateExpression(text, address_, lookup, value, why);
    }

    bool WordRegisterOperand(const std::string& text, Operand& operand, std::string& why) {
        const int reg = WordRegister(text);
        if (reg < 0) {
            why = "no word register: " + text;
            return false;
        }
        operand = {OperandKind::Register, 0, static_cast<uint8_t>(reg)};
        return true;
    }

    static bool ByteOperand(const std::string& text, Operand& operand) {
        uint8_t number = 0;
        bool high = false;
        if (!ByteRegister(text, number, high))
            return false;
        operand = {OperandKind::ByteRegister, 0, number, 0, high};
        return true;
    }

    // For places where only a byte register fits: it adds the message that ByteOperand leaves out.
    static bool ByteOperandOrFail(const std::string& text, Operand& operand, std::string& why) {
        if (ByteOperand(text, operand))
            return true;
        why = "no byte register: " + text;
        return false;
    }

    bool PairOperand(const std::string& text, Operand& operand, std::string& why) {
        uint8_t address = 0;
        if (!PairAddress(text, address)) {
            why = "no register pair: " + text;
            return false;
        }
        // The pair is stored by its internal-RAM address and not by its number: DR1 is kept as 2.
        operand = {OperandKind::Pair, 0, address};
        return true;
    }

    // A field of `bits` bits takes -2^(bits-1) to 2^bits - 1 (the assembler's range of a field
    // that holds a signed or an unsigned value).
    bool ImmediateOperand(const std::string& text, Operand& operand, int bits, std::string& why) {
        ExpressionValue value;
        if (!Evaluate(text, value, why))
            return false;
        // For 8 bits this gives -128 to 255, for 16 bits -32768 to 65535.
        const int64_t low = bits >= 32 ? INT32_MIN : -(int64_t{1} << (bits - 1));
        const int64_t high = bits >= 32 ? UINT32_MAX : (int64_t{1} << bits) - 1;
        // An address takes the field's low bits, as the link fills them in.
        if (value.relocatable && bits < 32)
            value.value &= high;
        if (value.value < low || value.value > high) {
            why = "a value out of the field's range: " + text;
            return false;
        }
        // The sign is kept as written, so -1 and 65535 stay different values in a 16-bit field. In
        // a 32-bit field 4294967295 becomes -1, the same bit pattern.
        operand = {OperandKind::Immediate, static_cast<int32_t>(value.value)};
        return true;
    }

    bool IramOperand(const std::string& text, Operand& operand, std::string& why) {
        ExpressionValue value;
        if (!Evaluate(text, value, why))
            return false;
        // An address is never cut to fit here, unlike in ImmediateOperand; a value outside 0 to
        // 255 is an error.
        if (value.value < 0 || value.value > 255 || static_cast<uint32_t>(value.value) >= iramSize_) {
            why = "an internal-RAM address out of range: " + text;
            return false;
        }
        operand = {OperandKind::Iram, static_cast<int32_t>(value.value)};
        return true;
    }

    bool CodeOperand(const std::string& text, Operand& operand, std::string& why) {
        ExpressionValue value;
        if (!Evaluate(text, value, why))
            return false;
        // Code addresses have 19 bits, up to 7FFFFH. The full address is stored, also for the
        // short jumps and calls.
        if (value.value < 0 || value.value > 0x7FFFF) {
            why = "a code address out of range: " + text;
            return false;
        }
        operand = {OperandKind::CodeAddress, static_cast<int32_t>(value.value)};
        return true;
    }

    // DP0 or DP1, then optionally "+", an index register R1-R3 with "++", and a displacement
    // 0-15; a pair access takes neither the increment nor a displacement.
    bool DataPointerOperand(const std::string& text, Operand& operand, bool pair, std::string& why) {
        // Upper case is used only to recognise the pointer. The rest is taken from the original
        // text, so names in a displacement reach the lookup as they were spelled.
        const std::string upper = Upper(text);
        if (!upper.starts_with("DP0") && !upper.starts_with("DP1")) {
            why = "no data pointer: " + text;
            return false;
        }
        operand = {OperandKind::DataPointer, 0, static_cast<uint8_t>(upper[2] - '0')};
        if (upper.size() == 3)
            return true;
        if (upper[3] != '+') {
            why = "no data pointer: " + text;
            return false;
        }
        // Skips the pointer and the '+'. "DP0+R1++" leaves "R1++", which gives index 1 with the
        // increment; "DP1+5" leaves "5", which goes on to the displacement.
        std::string rest = text.substr(4);
        if (rest.size() >= 2 && (rest[0] == 'R' || rest[0] == 'r') && rest[1] >= '1' && rest[1] <= '3') {
            operand.index = static_cast<uint8_t>(rest[1] - '0');
            rest.erase(0, 2);
            if (rest.starts_with("++")) {
                if (pair) {
                    why = "no auto-increment with a register pair: " + text;
                    return false;
                }
                operand.postIncrement = true;
                rest.erase(0, 2);
            }
        }
        if (rest.empty())
            return true;
        // Without this test "DP0+R5" would pass as displacement 5, because PredefinedName gives
        // register names a value.
        if (WordRegister(rest.substr(0, 2)) >= 0) {
            why = "no index register: " + text;
            return false;
        }
        ExpressionValue value;
        if (!Evaluate(rest, value, why))
            return false;
        // The displacement must be a plain number, since an address is not known to fit 0 to 15. A
        // pair access may still write out a displacement of 0.
        if (value.relocatable || value.value < 0 || value.value > 15 || (pair && value.value != 0)) {
            why = "a displacement out of range: " + text;
            return false;
        }
        operand.value = static_cast<int32_t>(value.value);
        return true;
    }

    bool FrameOperand(const std::string& text, Operand& operand, std::string& why) {
        // substr stops at the end of a shorter text, so an empty operand is refused here too.
        if (Upper(text.substr(0, 2)) != "BP") {
            why = "no frame address: " + text;
            return false;
        }
        operand = {OperandKind::Frame};
        if (text.size() == 2)
            return true;
        ExpressionValue value;
        // The sign stays in front of the expression: "BP-4" evaluates "-4".
        if (!Evaluate(text.substr(2), value, why))
            return false;
        // Offsets may be written signed or unsigned, and the value is stored as written: -4 is not
        // turned into 65532.
        if (value.relocatable || value.value < -32768 || value.value > 65535) {
            why = "a frame offset out of range: " + text;
            return false;
        }
        operand.value = static_cast<int32_t>(value.value);
        return true;
    }

    // DRp, then optionally "+R" and an offset register 1-7, a displacement 0-255 and "++".
    bool IndexedOperand(const std::string& text, Operand& operand, std::string& why) {
        std::string rest = text;
        // The increment stands at the end, so it is removed before the rest is taken apart.
        // "DR1+R2+4++" is left as "DR1+R2+4", which gives pair address 2, index 2 and displacement
        // 4.
        const bool increment = rest.find("++") != std::string::npos;
        if (increment)
            rest.resize(rest.find("++"));
        uint8_t pair = 0;
        if (rest.size() < 3 || !PairAddress(rest.substr(0, 3), pair)) {
            why = "no register pair: " + text;
            return false;
        }
        operand = {OperandKind::Indexed, 0, pair};
        // Has to follow the assignment above, which resets the flag.
        operand.postIncrement = increment;
        rest.erase(0, 3);
        // The offset register is taken off before the evaluator sees the text; otherwise "+R2"
        // would count as displacement 2.
        if (rest.size() >= 3 && rest[0] == '+' && (rest[1] == 'R' || rest[1] == 'r') && rest[2] >= '1' &&
            rest[2] <= '7') {
            operand.index = static_cast<uint8_t>(rest[2] - '0');
            rest.erase(0, 3);
        }
        if (rest.empty())
            return true;
        ExpressionValue value;
        if (!Evaluate(rest, value, why))
            return false;
        if (value.relocatable || value.value < 0 || value.value > 255) {
            why = "a displacement out of range: " + text;
            return false;
        }
        operand.value = static_cast<int32_t>(value.value);
        return true;
    }

    const NameLookup& names_;
    uint32_t address_;
    uint32_t iramSize_;
};

} // namespace

bool PredefinedName(std::string_view name, int64_t& value) {
    // Values are internal-RAM byte addresses. The pairs repeat what PairAddress computes, so that
    // a pair name also works where an address is expected, as in "LW R1,DR2", which reads address
    // 4.
    static const std::array<std::pair<std::string_view, int>, 18> Names = {{
        {"DP0", 8},
        {"DP1", 10},
        {"DP0L", 8},
        {"DP0H", 9},
        {"DP1L", 10},
        {"DP1H", 11},
        {"SP", 12},
        {"BP", 13},
        {"XSPL", 14},
        {"XSPH", 15},
        {"DR0", 0},
        {"DR1", 2},
        {"DR2", 4},
        {"DR3", 6},
        {"DR4", 24},
        {"DR5", 26},
        {"DR6", 28},
        {"DR7", 30},
    }};
    // Matching ignores case, unlike the search for labels in Build.
    const std::string upper = Upper(std::string(name));
    const int reg = WordRegister(upper);
    // R0 to R7 are worth their own number, which lets a register name stand as an internal-RAM
    // operand.
    if (reg >= 0) {
        value = reg;
        return true;
    }
    for (const auto& [text, address] : Names)
        if (text == upper) {
            value = address;
            return true;
        }
    // value is left untouched for an unknown name; the sizing lookup in Build relies only on the
    // result.
    return false;
}

// Works in two passes: the first gives each statement an address and collects the labels, the
// second decodes with all labels known, so a jump can name a label further down. After false the
// program may hold labels and part of the instructions and should not be run.
bool TextProgram::Build(const std::vector<std::string>& lines, uint32_t origin, bool cxxx, const NameLookup& names,
                        std::string& why) {
    // The object can be built again; pointers handed out by At end here.
    statements_.clear();
    labels_.clear();
    origin_ = origin;
    // Layout: every size follows from the operands' texts, names counting as addresses.
    const NameLookup sizing = [](std::string_view name, int64_t& value, bool& relocatable) {
        relocatable = !PredefinedName(name, value);
        return true;
    };
    std::vector<std::pair<ParsedLine, uint32_t>> laid;
    uint32_t address = origin;
    std::vector<ParsedLine> statements;
    for (const std::string& line : lines) {
        ParsedLine statement;
        // A directive is dropped with its whole line, including a label in front of it.
        if (!SplitStatement(line, statement) || statement.mnemonic.starts_with('.'))
            continue;
        // Expanded before the layout, because one line can become two instructions that each need
        // an address.
        LowerPseudoInstruction(statement, statements);
    }
    for (ParsedLine& statement : statements) {
        const std::string& line = statement.text;
        if (!statement.label.empty()) {
            // emplace does not overwrite, so its flag reveals a second definition. Labels are kept
            // in the case they were written in.
            if (!labels_.emplace(statement.label, address).second) {
                why = "a label defined twice: " + line;
                return false;
            }
        }
        // A line with only a label takes no room, so the label names the next instruction. Several
        // labels can share one address this way.
        if (statement.mnemonic.empty())
            continue;
        Op op = Op::DW;
        if (!FindOp(statement.mnemonic, op)) {
            why = "an unknown instruction: " + line;
            return false;
        }
        // Checked in the first pass, so an instruction of the wrong chip class stops the build
        // before any operand is decoded.
        if (!AvailableOn(op, cxxx)) {
            why = "not an instruction of this chip class: " + line;
            return false;
        }
        // The address is recorded before it moves on by the size. From origin 100H, sizes 2 and 1
        // put the statements at 100H and 102H and end_ at 103H.
        laid.emplace_back(statement, address);
        address += static_cast<uint32_t>(StatementSize(op, statement.operands, sizing));
    }
    end_ = address;
    const NameLookup lookup = [&](std::string_view name, int64_t& value, bool& relocatable) {
        // The program's own labels come first and hide a name of the same spelling in names.
        const auto at = labels_.find(std::string(name));
        if (at != labels_.end()) {
            value = at->second;
            relocatable = true;
            return true;
        }
        return names(name, value, relocatable);
    };
    for (const auto& [statement, at] : laid) {
        Op op = Op::DW;
        // The result needs no test: the same mnemonic was found in the first pass.
        FindOp(statement.mnemonic, op);
        Instruction instruction;
        instruction.op = op;
        // Uses sizing and not lookup. A constant known only to names could fit the short form, and
        // the size would then disagree with the addresses already given out.
        instruction.size = static_cast<uint8_t>(StatementSize(op, statement.operands, sizing));
        Decoder decoder(lookup, at, cxxx ? 1024u : 256u);
        std::string problem;
        if (!decoder.Decode(statement, op, instruction, problem)) {
            why = problem + " in " + statement.text;
            return false;
        }
        statements_[at] = {instruction, statement.text};
    }
    return true;
}

// Finds only the first word of an instruction; an address inside a longer one gives null. The
// pointer refers to the program's own storage and holds until the next Build.
const Instruction* TextProgram::At(uint32_t address) const {
    const auto at = statements_.find(address);
    return at != statements_.end() ? &at->second.instruction : nullptr;
}

bool TextProgram::Word(uint32_t address, uint16_t& value) const {
    const Instruction* instruction = At(address);
    // Only DW statements count as data, so an instruction's own code words cannot be read this
    // way.
    if (!instruction || instruction->op != Op::DW)
        return false;
    // DW accepts signed values too: -1 is read back as FFFFH.
    value = static_cast<uint16_t>(instruction->operands[0].value);
    return true;
}

// Gives the source line as written, so the two halves of a lowered pseudo-instruction return the
// same text. Empty when nothing starts at the address.
std::string TextProgram::TextAt(uint32_t address) const {
    const auto at = statements_.find(address);
    return at != statements_.end() ? at->second.text : std::string();
}

// The name must match the label's spelling exactly, without the colon. On false address keeps its
// old value.
bool TextProgram::LabelAddress(const std::string& name, uint32_t& address) const {
    const auto at = labels_.find(name);
    if (at == labels_.end())
        return false;
    address = at->second;
    return true;
}

} // namespace qor::kyv

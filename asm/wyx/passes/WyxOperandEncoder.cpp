// The regular syntax tries every form of the mnemonic in table order and takes the first one
// whose three lists all hold the operand tokens; while trying, it picks the message that best
// explains a failure (an operand no form accepted so far). The vector syntax of the extended
// chips checks each operand against a 4-bit code instead.
#include "asm/wyx/passes/WyxOperandEncoder.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <array>

namespace qor {
namespace {

// This bit in the chip class mask opens the addresses 1000h to 17ffh and the field codes 30 and
// 31.
constexpr uint32_t ExtendedClass = 0x10;
// This bit in the chip flags gives 8 sync bus registers instead of 4, which sets both the accepted
// range and the field mask.
constexpr uint32_t EightSyncRegisters = 0x80;

const char* const OrdinalNames[3] = {"1st", "2nd", "3rd"};

std::string Decimal(int64_t n) {
    return std::to_string(n);
}

// ---- GenField --------------------------------------------------------------------------------

class FieldBuilder {
public:
    // The builder keeps references to the link and the location, so it must not outlive them;
    // GenField uses it as a temporary within one expression.
    FieldBuilder(WyxAssemblerLink& link, const WyxSourceLocation& at, int32_t value)
        : link_(link), at_(at), value_(value), u_(static_cast<uint32_t>(value)),
          extended_((link.state.chipClassMask & ExtendedClass) != 0),
          syncRegisters_((link.state.chipFlags & EightSyncRegisters) != 0 ? 8 : 4) {}

    // Turns the value into the bits of one operand field, already shifted to their place in the
    // instruction word. A failed check reports and the case goes on, so a word is still produced;
    // where a case masks the value, an out-of-range one is cut to the field's width.
    uint32_t Build(int code) {
        switch (code) {
        case 0:
        case 16:
            return Address12();
        case 1:
        case 3:
            LocalRam();
            return (u_ & 0x7FF) | 0x8000;
        case 2:
        case 12:
            LocalRam();
            return u_ & 0x7FF;
        case 4:
            // Called only for its range check; the bits are taken again below with the lowest one
            // cleared.
            Address12();
            Even();
            return Address12Bits() & 0xFFE;
        case 5:
            LocalRam();
            Even();
            return (u_ & 0xFFE) | 0x8000;
        case 6:
            LocalRam();
            Even();
            return u_ & 0x7FE;
        case 7:
            LocalRam();
            Even();
            return (u_ & 0x7FE) | 0x8000;
        case 8:
            // Negative constants may be written signed or as 16-bit words: -512 and FE00h both
            // leave 200h after the mask and give the field 10000h.
            Check((value_ >= -512 && value_ <= 511) || (value_ >= 0xFE00 && value_ <= 0xFFFF),
                  "Constant out of range [0,1FF][FE00, FEFF]");
            return (u_ & 0x3FF) << 7;
        case 9:
            return Jump(-64, 63, "Jump out of range [-63, 64]") & 0x7F;
        case 10:
            Check(value_ >= -8 && value_ <= 7, "Constant out of range [-8, 7]");
            return (u_ & 0xF) << 16;
        case 11:
            return (Jump(-16, 15, "Jump out of range [-15, 16]") & 0x1F) << 11;
        case 13:
            // Signed and unsigned spellings share the field, so -1 and 65535 both give FFFFh.
            Check(value_ >= -32768 && value_ <= 65535, "Value out of range [-32768, 65535]");
            return u_ & 0xFFFF;
        case 14:
            Check(value_ >= -2048 && value_ <= 2047, "Value out of range [-2048, 2047]");
            return u_ & 0xFFF;
        case 15:
            return Modulo();
        case 17:
            SyncRegister();
            // The mask works because the register count is a power of two. With 8 registers,
            // register 5 gives 14000h; with 4 the mask is just C000h.
            return (u_ << 14) & ((syncRegisters_ - 1) << 14);
        case 18:
            return Jump(-128, 127, "Jump out of range [-128, 127]") & 0xFF;
        case 19:
            Check(value_ >= -16 && value_ <= 15, "Constant out of range [-16, 15]");
            return (u_ & 0x1F) << 12;
        case 20:
            Check(value_ >= 0 && value_ <= 15, "Invalid bit [0, 15]");
            return (u_ & 0xF) << 8;
        case 21:
            Check(value_ >= 0 && value_ <= 15, "Invalid shift count [0, 15]");
            return u_ & 0xF;
        case 22:
            return BrsTableSize();
        case 23:
        case 24:
            LocalRam();
            return (u_ & 0x7FF) | 0x1000;
        case 25:
            Check(value_ >= 0 && value_ <= 15, "Invalid bank [0, 15]");
            return u_ & 0xF;
        case 26:
            SyncRegister();
            return u_ & (syncRegisters_ - 1);
        case 27:
            Check(value_ >= 0 && value_ <= 0x7FF, "Address not in RAM");
            Check((u_ & 3) == 0, "Address should be multiple of 4");
            return u_ & 0x7FC;
        case 28:
            Check(value_ >= 2 && value_ <= static_cast<int32_t>(syncRegisters_),
                  "SOUTM count out of range [1, " + Decimal(syncRegisters_) + "]");
            return (u_ - 1) << 11;
        case 29:
            Check(value_ >= -2047 && value_ <= 2048, "Value out of range [-2047, 2048]");
            // The field holds the negated value, hence the mirrored range: 5 becomes FFBh, and
            // 2048 becomes 800h, the lowest 12-bit two's complement number.
            return (0 - u_) & 0xFFF;
        case 30:
            // This code and the next exist for extended chips only; elsewhere they report an
            // internal error and give an empty field.
            if (!extended_)
                return InternalError();
            Check(value_ >= 0 && value_ <= 0xFFF, "Base out of range [0, 0FFFh]");
            return u_ & 0xFFF;
        case 31:
            if (!extended_)
                return InternalError();
            LocalRam();
            Even();
            return (u_ & 0x7FE) | 0x10000;
        default:
            return InternalError();
        }
    }

private:
    void Check(bool accepted, const std::string& message) {
        if (!accepted)
            link_.ReportError(at_, message);
    }
    uint32_t InternalError() {
        link_.ReportError(at_, "Internal GenField error");
        return 0;
    }
    void LocalRam() { Check(value_ >= 0 && value_ <= 0x7FF, "Address not in local RAM (0-7ffh)"); }
    void Even() { Check((u_ & 1) == 0, "Address should be even"); }

    uint32_t Address12Bits() const {
        // Extended chips fold their upper address range into the top half of the 12-bit field by
        // setting bit 11: 1234h becomes A34h, while 234h stays as it is.
        const uint32_t bits = (extended_ && value_ >= 0x1000) ? ((u_ & 0x7FF) | 0x800) : u_;
        return bits & 0xFFF;
    }
    uint32_t Address12() {
        if (extended_)
            Check((value_ >= 0 && value_ <= 0x7FF) || (value_ >= 0x1000 && value_ <= 0x17FF),
                  "Address out of range, valid addresses = 0-7ffh and 1000h-17ffh");
        else
            Check(value_ >= 0 && value_ <= 0xFFF, "Address out of range");
        return Address12Bits();
    }

    // The distance from the word after the instruction, range-checked; as bits.
    uint32_t Jump(int64_t low, int64_t high, const char* message) {
        // Computed in 64 bits, so that extreme values cannot overflow. With the instruction at
        // 100h, a jump to 100h itself has the distance -1, which field code 9 masks to 7Fh.
        const int64_t distance = int64_t{value_} - (int64_t{link_.state.locationCounter} + 1);
        Check(distance >= low && distance <= high, message);
        return static_cast<uint32_t>(distance);
    }

    void SyncRegister() {
        Check(value_ >= 0 && value_ < static_cast<int32_t>(syncRegisters_),
              "Sync bus register out of range [0, " + Decimal(syncRegisters_ - 1) + "]");
    }

    // The field is the base-2 logarithm of the modulo in the bits from 12 up: 8 is halved three
    // times and gives 3000h. A value below 2 or an odd one is reported and encoded as 2.
    uint32_t Modulo() {
        int32_t m = value_;
        if (m < 2) {
            link_.ReportError(at_, "Modulo cannot be less than 2");
            m = 2;
        } else if ((m & 1) != 0) {
            link_.ReportError(at_, "Modulo should be power of two");
            m = 2;
        }
        uint32_t k = 0;
        while (m > 1) { // halves every round, so at most 31 rounds
            // An odd rest above 1 shows that the value is no power of two: 12 goes to 6 and then
            // 3, is reported there, and k stays at 2.
            if ((m & 1) != 0) {
                link_.ReportError(at_, "Modulo should be power of two");
                break;
            }
            m /= 2;
            ++k;
        }
        if (k > 11) {
            link_.ReportError(at_, "Max modulo = 1024");
            k = 11;
        }
        return k << 12;
    }

    // The four sizes are numbered 0 to 3 in bits 11 and 12. A refused size is reported and returns
    // 0, the same bits as 32.
    uint32_t BrsTableSize() {
        switch (value_) {
        case 32:
            return 0;
        case 64:
            return 0x800;
        case 128:
            return 0x1000;
        case 256:
            return 0x1800;
        default:
            if (value_ > 32 && value_ < 256)
                link_.ReportError(at_, "BRS table size should be power of two");
            else
                link_.ReportError(at_, "BRS table size out of range [32, 256]");
            return 0;
        }
    }

    WyxAssemblerLink& link_;
    const WyxSourceLocation& at_;
    int32_t value_;
    uint32_t u_; // the value's bits, for masking and shifting without signed overflow
    bool extended_;
    uint32_t syncRegisters_;
};

// ---- Vector syntax ---------------------------------------------------------------------------

const char* VectorShownText(uint32_t code) {
    switch (code) {
    case 1:
        return "R[0..7]";
    case 3:
    case 4:
        return "R[67]";
    case 5:
        return "R6";
    case 6:
        return "R7";
    case 7:
        return "*X1";
    case 8:
        return "*X2";
    case 9:
        return "*X2|R[67]";
    case 10:
        return "*X3";
    case 11:
        return "X4";
    default:
        return "???";
    }
}

// Whether the operand fits the code; its bits are ORed into word.
bool FitVectorOperand(uint32_t code, const std::string& operand, uint32_t& word) {
    // The bits depend on the code as well as on the register: R7 adds 100h under code 3 but 700h
    // under code 4. Codes without a case here fit no operand.
    switch (code) {
    case 1:
        if (operand.size() != 2 || operand[0] != 'R' || operand[1] < '0' || operand[1] > '7')
            return false;
        word |= static_cast<uint32_t>(operand[1] - '0') * 0x100;
        return true;
    case 3:
    case 4:
        if (operand == "R6")
            word |= code == 4 ? 0x600 : 0;
        else if (operand == "R7")
            word |= code == 4 ? 0x700 : 0x100;
        else
            return false;
        return true;
    case 5:
        word |= 0x600;
        return StrEqualNoCase(operand, "R6");
    case 9:
        if (operand == "*X2")
            word |= 0x400;
        else if (operand == "R7")
            word |= 0x200;
        else if (operand != "R6")
            return false;
        return true;
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
        // These codes accept exactly the text that the error message shows, whatever its case, and
        // add no bits. Changing a text in VectorShownText therefore changes what is accepted here.
        return StrEqualNoCase(operand, VectorShownText(code));
    default:
        return false;
    }
}

uint32_t EncodeVector(WyxAssemblerLink& link, const WyxSourceLocation& at, const WyxInstruction& record,
                      std::string_view mnemonic, const std::vector<std::string>& operands, int operandCount) {
    std::vector<uint32_t> codes;
    // The codes are packed lowest four bits first and end at the first zero: 31h means code 1 for
    // the first operand and code 3 for the second. The limit of 8 is what a 32-bit word can hold.
    for (uint32_t syntax = record.VectorSyntax(); (syntax & 0xF) != 0 && codes.size() < 8; syntax >>= 4)
        codes.push_back(syntax & 0xF);
    uint32_t word = record.opcodeTemplate;
    bool fits = operandCount == static_cast<int>(codes.size());
    std::string shown;
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string operand = i < operands.size() ? operands[i] : std::string();
        // All operands are checked even after a failure, because the loop also builds the full
        // pattern for the message, such as "R[0..7],R[67]" for 31h.
        if (!FitVectorOperand(codes[i], operand, word))
            fits = false;
        shown += (i == 0 ? "" : ",");
        shown += VectorShownText(codes[i]);
    }
    if (!fits)
        link.ReportError(at, "Invalid Syntax for " + std::string(mnemonic) + ": " + shown);
    return word;
}

// ---- Regular syntax --------------------------------------------------------------------------

const WyxOperandEntry* FindEntry(const WyxOperandList* list, const std::string& token) {
    // A form without a list at this position can never match. A missing operand has an empty
    // token, so a form accepts it only through an entry whose token is empty.
    if (!list)
        return nullptr;
    for (const WyxOperandEntry& entry : *list) {
        // "%" ends the list and is tested before the comparison, so an operand written as "%" does
        // not match the end entry.
        if (entry.token == "%")
            break;
        if (entry.token == token)
            return &entry;
    }
    return nullptr;
}

// The message for operand i that the form does not accept.
std::string Diagnose(size_t i, const WyxOperandList* list, const std::string& text) {
    if (text.empty())
        return std::string("Missing ") + OrdinalNames[i] + " operand";
    std::string typical;
    if (list) {
        // The list must hold at least its end entry, because size() - 1 would wrap around on an
        // empty one. One sample token then stands for the whole list and decides the wording of
        // the message: the second entry if there are two or more, else the only one.
        const size_t entries = list->size() - 1; // without the end entry
        if (entries >= 2)
            typical = (*list)[1].token;
        else if (entries == 1)
            typical = (*list)[0].token;
    }
    const char first = typical.empty() ? '\0' : typical.front();
    switch (i) {
    case 2:
        if (first == 'R' || first == 'X')
            return text + ": not a valid field for 3rd operand";
        break;
    case 0:
        if (first == 'R' || first == 'X' || first == '-')
            return text + ": not a valid register for 1st operand";
        break;
    default:
        if (first == 'R' || first == 'X' || first == '-' || first == '*')
            return text + ": not a valid field for 2nd operand";
        break;
    }
    return text + ": Undefined symbol";
}

} // namespace

uint32_t GenField(WyxAssemblerLink& link, const WyxSourceLocation& at, int fieldCode, int32_t value,
                  int32_t relocationClass) {
    // A negative relocation class marks a reference to a Kyv variable, which only the full 16-bit
    // field, code 13, can take. Any other field reports it and stays 0, without range checks.
    if (fieldCode != 13 && relocationClass < 0) {
        link.ReportError(at, "Argument cannot be a Kyv variable reference");
        return 0;
    }
    return FieldBuilder(link, at, value).Build(fieldCode);
}

uint32_t EncodeInstruction(WyxAssemblerLink& link, const WyxSourceLocation& at, const WyxInstructionIndex& index,
                           std::string_view mnemonic, const std::vector<std::string>& operands, int operandCount) {
    WyxAssemblerState& state = link.state;
    // Cleared before the operands are evaluated, so that nothing left from an earlier instruction
    // is taken for a result of this one.
    state.pendingMessage.clear();
    state.ClearPendingRelocation();

    const WyxInstruction* first = index.FindInstruction(mnemonic);
    if (!first)
        link.ReportError(at, "Instruction not supported by current target configuration");
    else if (first->IsVectorForm())
        return EncodeVector(link, at, *first, mnemonic, operands, operandCount);

    // Classify: "*p" and "p" for operands that evaluate, else the text as written (registers).
    std::array<std::string, 3> texts;
    std::array<std::string, 3> tokens;
    std::array<WyxValue, 3> values;
    for (size_t i = 0; i < 3; ++i) {
        texts[i] = i < operands.size() ? operands[i] : std::string();
        const std::string& text = texts[i];
        if (text.empty())
            continue;
        // The third operand is never tried as "*p". When the part after the star does not
        // evaluate, as with a register, the whole text is tried next and in the end stays its own
        // token. The values are kept for GenField below.
        if (i < 2 && text.front() == '*' && link.EvaluateExpression(at, std::string_view(text).substr(1), values[i]))
            tokens[i] = "*p";
        else if (link.EvaluateExpression(at, text, values[i]))
            tokens[i] = "p";
        else
            tokens[i] = text;
        // The table entries are compared byte by byte, so the one-byte unary minus operator has to
        // become a plain '-' for a token with a minus to match.
        for (char& c : tokens[i])
            if (static_cast<unsigned char>(c) == OpUnaryMinus)
                c = '-';
    }
    state.pendingMessage.clear(); // a register name is no symbol: its evaluation message goes

    const WyxInstruction* matched = nullptr;
    const WyxInstruction* lastTried = nullptr;
    std::array<const WyxOperandEntry*, 3> entries{};
    std::array<bool, 3> seen{};
    std::string message;
    for (const WyxInstruction* record : index.Chain(mnemonic)) {
        if (!StrEqualNoCase(record->mnemonic, mnemonic))
            continue;
        lastTried = record;
        bool all = true;
        std::array<bool, 3> found{};
        for (size_t i = 0; i < 3; ++i) {
            // All three lookups are made even after a miss, because the message needs to know
            // which operands failed. On a match the loop stops at once, so entries still holds
            // that form's three entries.
            entries[i] = FindEntry(record->operands[i], tokens[i]);
            found[i] = entries[i] != nullptr;
            all = all && found[i];
        }
        if (all) {
            matched = record;
            break;
        }
        // The first form that fails always sets the message, since at least one of its operands
        // was not found, and later forms leave it alone. The third operand is looked at first,
        // then the first, then the second.
        if (message.empty()) {
            for (const size_t i : {size_t{2}, size_t{0}, size_t{1}}) {
                if (found[i] || seen[i])
                    continue;
                message = Diagnose(i, record->operands[i], texts[i]);
                break;
            }
        }
        for (size_t i = 0; i < 3; ++i)
            seen[i] = seen[i] || found[i];
    }
    if (!matched) {
        // The message is empty only when the chain held no record of this mnemonic; lastTried is
        // then null too and the result is 0. Otherwise the template of the last form tried is
        // returned without operand bits.
        link.ReportError(at, message.empty() ? std::string(mnemonic) + ": Unknown statement" : message);
        return lastTried ? lastTried->opcodeTemplate : 0;
    }

    std::array<uint32_t, 4> parts{matched->opcodeTemplate, 0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        const WyxOperandEntry& entry = *entries[i];
        // For an evaluated operand the entry's bits are a field code for GenField, not instruction
        // bits; for any other token they are the bits themselves. A new evaluated token kind must
        // be added to this test.
        if (entry.token == "p" || entry.token == "*p")
            parts[i + 1] = GenField(link, at, static_cast<int>(entry.bits),
                                    static_cast<int32_t>(values[i].value.ToFixedWord(0)), values[i].relocationClass);
        else
            parts[i + 1] = entry.bits;
    }
    uint32_t word = 0;
    bool overlap = false;
    for (const uint32_t part : parts) {
        // Each part must bring bits that no earlier part has set. Parts 100h and 300h share bit 8
        // and would be reported, since the OR hides which part set it; the combined word is
        // returned all the same.
        overlap = overlap || (word & part) != 0;
        word |= part;
    }
    if (overlap)
        link.ReportError(at, "Internal error, field overlap, stsk=" + std::string(mnemonic) +
                                 " p1=" + entries[0]->token + " p2=" + entries[1]->token + " p3=" + entries[2]->token);
    return word;
}

} // namespace qor

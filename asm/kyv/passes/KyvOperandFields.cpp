// GenField: checks an operand value against the field of the instruction word it goes into
// and gives the field's bits. A value that cannot fit this form of the instruction gives
// FieldDoesNotFit, so that pass 2 tries the next form; a value that fits the form but not its
// range is reported and still encoded, so that pass 2 emits the words pass 1 counted.
#include "asm/kyv/passes/KyvEncoder.h"

#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvArithmetic.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

// Shifts and masks work on the unsigned value, where a negative number has a defined bit pattern:
// -1 becomes 0xFFFFFFFF.
uint32_t Word(int32_t value) {
    return static_cast<uint32_t>(value);
}

std::string Hex(int32_t value) {
    return HexToString(Word(value));
}

// Both limits are inclusive.
bool InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// The part of a symbol's flag word that GenField compares to tell whether a jump target and the
// current position lie in the same area.
constexpr uint32_t AreaBits = 0xFFFF0000;

} // namespace

// Externals pass, and so does every value of an assembly that is not relocatable. In a relocatable
// one an absolute value needs the InternalRam flag, and an area-relative value must belong to the
// area iram or fixi.
bool KyvEncoder::IsInternalRamValue(uint32_t flags) const {
    if ((flags & SymbolFlag::External) || !switches_.relocatable)
        return true;
    if (IsAbsolute(flags))
        return (flags & SymbolFlag::InternalRam) != 0;
    if ((flags & SymbolFlag::AreaRelative) == 0)
        return false;
    // The area index is packed into the flag word. An index beyond the area table counts as not
    // internal RAM instead of being looked up.
    const size_t index = (flags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift;
    if (index >= segments_.Areas().Count())
        return false;
    const std::string& area = segments_.Areas()[index].name;
    return area == "iram" || area == "fixi";
}

// Matches the whole operand by length, so R3 and DR2 are registers, but R3+1 and DR4 are not.
// GenField uses the answer only for warnings, never to change the bits.
bool KyvEncoder::IsRegisterOperand(std::string_view text) {
    // The word registers and the register pairs that alias them.
    if (text.size() == 2)
        return (text[0] == 'R' || text[0] == 'r') && text[1] >= '0' && text[1] <= '7';
    if (text.size() == 3)
        return AsciiToUpper(text[0]) == 'D' && AsciiToUpper(text[1]) == 'R' && text[2] >= '0' && text[2] <= '3';
    return false;
}

// The code selects both the range check and the place of the bits. Second-word bits go into the
// upper half of the result, and request.extraWordKind tells that such a word exists. The 64-bit
// return carries any 32-bit field unchanged beside the FieldDoesNotFit result. The error helper
// only reports, so after it the case goes on and encodes the masked or shifted value.
int64_t KyvEncoder::GenField(FieldRequest& request, int code, int32_t value, uint32_t flags,
                             std::string_view operandText) {
    const int32_t pc = segments_.LocationCounter();
    const SymbolRecord* dollar = symbols_.Dollar();
    // Without a record for the current position the area bits count as 0.
    const uint32_t dollarArea = (dollar ? dollar->flags : 0) & AreaBits;
    auto error = [this](const std::string& message) { reporter_.ReportError(at_, message); };
    auto warning = [this](const std::string& message) { reporter_.ReportMessage(at_, message, 2); };
    // Eight-bit fields accept an absolute value, or a relocatable one that IsInternalRamValue
    // accepts.
    auto checkRelocation8 = [&] {
        if (!IsAbsolute(flags) && !IsInternalRamValue(flags))
            error("No relocation allowed for 8 bit values, except in iram");
    };
    // The range covers both readings of a 16-bit word, signed and unsigned, so -1 and 65535 both
    // pass and give the same bits. The second word is requested even after an error.
    auto checkWord = [&] {
        if (!InRange(value, -32768, 65535))
            error("Constant out of range: (" + Hex(value) + "H) [-8000H:0FFFFH]");
        request.extraWordKind = ExtraWord::HighHalf;
    };

    switch (code) {
    case 0:
        if (!InRange(value, -128, 255))
            error("Constant out of range: (" + Hex(value) + "H) [-80H:0FFH]");
        checkRelocation8();
        return Word(value) & 0xFF;
    case 1:
        // The return comes before any report, so a value such as 300 moves on to the next form
        // without a message.
        if (!InRange(value, 0, 255))
            return FieldDoesNotFit;
        checkRelocation8();
        if (IsRegisterOperand(operandText))
            warning("Loading register with address from register");
        return Word(value) & 0xFF;
    case 2:
        checkWord();
        return Word(value) << 16;
    case 3:
        checkWord();
        // An absolute value is negated here: 5 becomes -5 and gives 0xFFFB0000. For any other
        // value the address is not final yet, so it goes in as it is and the request records that
        // the negation is still to be done.
        if (IsAbsolute(flags))
            return Word(kyv::Negate(value)) << 16;
        request.negatedRelocation = true;
        return Word(value) << 16;
    case 4:
        if (IsRegisterOperand(operandText))
            warning("Using register address as constant");
        checkWord();
        return Word(value) << 16;
    case 5:
        if (!InRange(value, 0, 0x7FFFF))
            error("Constant out of range: (" + Hex(value) + "H) [0:7FFFFH]");
        request.extraWordKind = ExtraWord::Address19;
        // The 19 bits are split: the top three go into the first word and the low sixteen into the
        // second. 0x51234 gives 0x12340005.
        return ((Word(value) >> 16) & 7) | Word(value) << 16;
    case 6:
        request.extraWordKind = ExtraWord::Immediate32;
        return Word(value);
    case 7:
        if (!InRange(value, 0, 0x7FFF))
            error("Constant out of range [0:7FFFH]");
        request.extraWordKind = ExtraWord::HighHalf;
        // The mask keeps bit 15 of the second word clear even after a range error.
        return (Word(value) & 0x7FFF) << 16;
    case 8:
        if (!InRange(value, 0, 0xFFFF))
            error("Address out of range [0:0FFFFH]");
        request.extraWordKind = ExtraWord::HighHalf;
        return Word(value) << 16;
    case 9:
    // Codes 9 and 10 share their checks and differ only in the place of the byte: address 0x42
    // gives 0x42 for 9 and 0x420000 for 10.
    case 10: {
        const bool external = (flags & SymbolFlag::External) != 0;
        if (IsInternalRamValue(flags) || IsAbsolute(flags) || external) {
            if (Word(value) > 255)
                error("Direct IRAM address out of range: (" + Hex(value) + "H) [0:0FFH]");
            // This concerns an absolute value without the InternalRam flag in a relocatable
            // program. IsInternalRamValue has already accepted externals and everything in an
            // absolute program.
            if ((IsAbsolute(flags) || external) && !IsInternalRamValue(flags))
                warning("Not a specific IRAM address, is this the intent ?");
        } else {
            error("Invalid IRAM address");
        }
        return code == 9 ? Word(value) & 0xFF : (Word(value) & 0xFF) << 16;
    }
    case 11:
        // A text that starts with R and has a value from 0 to 7 is reported as a register. The
        // range check is the other branch, so one operand gets one message.
        if (InRange(value, 0, 7) && !operandText.empty() && (operandText[0] == 'R' || operandText[0] == 'r'))
            error("Invalid use of register");
        else if (!InRange(value, 0, 255))
            error("Port address out of range: (" + Hex(value) + "H) [0:0FFH]");
        return (Word(value) & 0xFF) << 16;
    case 12: {
        // The distance counts from two words after the instruction. At 0x100 a target of 0x105
        // gives 3. The message prints the distance without that correction, which is why its
        // limits are 2 and 17.
        const int32_t d = kyv::Subtract(kyv::Subtract(value, pc), 2);
        if (!InRange(d, 0, 15))
            error("Jump out of range: (" + IntToString(kyv::Subtract(value, pc)) + ") [+2: +17]");
        // The field holds a distance instead of an address, so the relocation name of the
        // evaluated operand is dropped.
        evaluator_.ClearRelocationName();
        return Word(d) & 0xF;
    }
    case 13:
    case 14: {
        const bool shortJump = code == 13;
        // The distance counts from the word after the jump, which is one word long in the short
        // form and two in the long one. From 0x100 to 0xF0 the short form gives -17, stored as
        // 0xEF, and the long form -18, stored as 0xFFEE0000.
        const int32_t d = kyv::Subtract(value, kyv::Add(pc, shortJump ? 1 : 2));
        const bool external = (flags & SymbolFlag::External) != 0;
        const bool relocatableTarget = !IsAbsolute(flags) && !external;
        // The target must be of the same kind as the program: relocatable in a relocatable one,
        // absolute in an absolute one. Externals are refused in both, and the chain reports at
        // most one of these errors.
        if (external)
            error("No external allowed");
        else if (relocatableTarget && !switches_.relocatable)
            error("No relocation allowed");
        else if (!relocatableTarget && switches_.relocatable)
            error(shortJump ? "No relocation allowed" : "Absolute Address not allowed");
        if (shortJump ? !InRange(d, -128, 127) : !InRange(d, -32768, 32767))
            reporter_.ReportError(
                at_, "Jump out of range: (" + IntToString(d) + (shortJump ? ") [-128:+127]" : ") [-32766:+32769]"),
                true);
        // A distance is fixed at assembly time only while both ends move together, so a
        // relocatable target must share the area bits of the current position.
        if (relocatableTarget && (flags & AreaBits) != dollarArea)
            error(shortJump ? "Intersegment scall/sjump not allowed" : "Intersegment call/jump not allowed");
        evaluator_.ClearRelocationName();
        if (shortJump)
            return Word(d) & 0xFF;
        request.extraWordKind = ExtraWord::HighHalf;
        return Word(d) << 16;
    }
    case 15:
        if (!InRange(value, 0, 7))
            error("Bit out of range [0:7]");
        // The bit number sits in bits 4 to 6: bit 5 gives 0x50.
        return (Word(value) & 7) << 4;
    case 16:
        if (!InRange(value, 0, 0xFFFF))
            error("Constant out of range [0:FFFFH]");
        // Values up to 6 are encoded here. 7 goes to the next form although three bits could hold
        // it. The range check stands first, so a value beyond 16 bits is reported before the form
        // is given up.
        if (value >= 7)
            return FieldDoesNotFit;
        return Word(value) & 7;
    case 17:
        if (!InRange(value, 0, 15))
            error("Shift count out of range [0:15]");
        return Word(value) & 0xF;
    case 18:
        if (!InRange(value, 0, 7))
            error("Shift count out of range [0:7]");
        return Word(value) & 7;
    case 21:
        if (!InRange(value, 0, 0x7FFFF))
            error("Constant out of range: (" + Hex(value) + "H) [0H:07FFFFH]");
        // The bits are split as for code 5, but the second word is requested as a plain upper half
        // instead of an Address19.
        request.extraWordKind = ExtraWord::HighHalf;
        return (Word(value) >> 16) | Word(value) << 16;
    default:
        // A code without a case is reported and adds no bits.
        error("Internal GenField error");
        return 0;
    }
}

} // namespace qor

// The debug bar's widest field texts; see DebugBarFieldTexts.h.
#include "debugviews/DebugBarFieldTexts.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debugviews/RegisterFormat.h"

namespace qor {

namespace {

// Every bounded format of the field at its width, for the values with the longest texts: all
// bits set (hex) and the most negative number (decimal and fixed point).
void AddFormatTexts(RegisterField field, std::vector<std::string>& texts) {
    const int width = field.Width();
    const uint64_t ones = width >= 64 ? ~0ull : (1ull << width) - 1;
    const uint64_t lowest = 1ull << (width - 1);
    for (const RegisterMenuItem& item : field.FormatMenu(RegisterFormatId::FixedWyxFirst)) {
        if (!item.checkable || item.value == RegisterFormatId::Float ||
            item.value == RegisterFormatId::DoubleRegister || item.value == RegisterFormatId::FixedCurrent)
            continue;
        for (uint64_t value : {ones, lowest})
            texts.push_back(FormatRegisterValue(value, item.value, width, RegisterFormatId::FixedWyxFirst));
    }
    texts.push_back(UnknownRegisterText(width));
}

} // namespace

std::string UnknownRegisterText(int bits) {
    return std::string(static_cast<size_t>((bits + 3) / 4), '?');
}

std::vector<std::string> RegisterFieldTexts(const RegisterField& field) {
    std::vector<std::string> texts;
    RegisterField single = field;
    if (single.PairLook()) {
        single.SetFormat(RegisterFormatId::Hex);
        if (single.Paired())
            single.SetFormat(RegisterFormatId::DoubleRegister);
    }
    AddFormatTexts(single, texts);
    // R6 and R7 of a Wyx core are 56 bits wide in the extended mode.
    if (field.Kind() == RegisterFieldKind::WyxR) {
        RegisterField extended = field;
        extended.SetAccumulatorExtended(true);
        if (extended.Width() != single.Width())
            AddFormatTexts(extended, texts);
    }
    return texts;
}

std::vector<std::string> PairLookTexts(const RegisterField& field) {
    std::vector<std::string> texts;
    if (field.Kind() != RegisterFieldKind::KyvReven)
        return texts;
    RegisterField paired = field;
    if (!paired.PairLook())
        paired.SetFormat(RegisterFormatId::DoubleRegister);
    AddFormatTexts(paired, texts);
    return texts;
}

std::vector<std::string> HexFieldTexts(int id) {
    const std::string unknown = HexToStringWidth(UnknownValue, 4);
    switch (id) {
    case 10102: // Kyv IP, a bank address on QORCxxx chips
        return {"F:FFFF", unknown};
    case 10123: // SP
    case 10127: // BP
        return {"FFFF", unknown};
    case 10124: // DP0, DP1, XSP: high and low word
    case 10125:
    case 10126:
        return {"FFFF:FFFF", unknown};
    case 10318: // Wyx IP behind its bank letter
        return {"I:FFF", "B:" + unknown};
    case 10320: // Wyx Base
        return {"FFF", unknown};
    case 10233: // the slot combo
        return {"3F"};
    default:
        break;
    }
    // The synthesis values, up to eight digits.
    if ((id >= 10202 && id <= 10213) || (id >= 10216 && id <= 10224) || id == 10230)
        return {"FFFFFFFF", unknown};
    return {};
}

} // namespace qor

// The literal rules are tried in a fixed order and the first one whose prefix or suffix fits
// decides; its digits must then fill the rest of the token. Decimal integers are range-checked
// rather than wrapped, because a wrapped literal would assemble silently into a wrong word.
#include "asm/wyx/front/WyxLiterals.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool HasPrefix(std::string_view token, char letter) {
    return token.size() >= 2 && token[0] == '0' && AsciiToUpper(token[1]) == letter;
}

int Length(std::string_view digits) {
    return static_cast<int>(digits.size());
}

bool QuotedLiteral(std::string_view token, WyxValue& value, std::string* pendingMessage) {
    std::string message;
    // A count of -1 skips the loop below, which leaves word at 0 and still returns true. More than
    // four bytes are refused without a message.
    const int count = QuotedHexByteCount(token, &message);
    if (count == -1 && pendingMessage)
        *pendingMessage = message;
    if (count > 4)
        return false;
    uint32_t word = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t byte = 0;
        // Pair i stands behind the opening quote at 1 + 2 * i. The first byte ends up highest:
        // '4142' gives 0x41, then 0x4142.
        if (!ParseHexByte(token.substr(1 + 2 * static_cast<size_t>(i)), byte))
            return false;
        word = (word << 8) | byte;
    }
    // Four bytes with the top bit set become a negative number: 'FFFFFFFF' is -1.
    value = WyxValue::FromInt(static_cast<int32_t>(word));
    return true;
}

bool Hex(std::string_view digits, WyxValue& value, bool rawForm) {
    AsmValue v;
    if (!v.ParseHex(digits, Length(digits), rawForm))
        return false;
    value = WyxValue{v, 1};
    return true;
}

bool Binary(std::string_view digits, WyxValue& value) {
    AsmValue v;
    if (!v.ParseBinary(digits, Length(digits)))
        return false;
    value = WyxValue{v, 1};
    return true;
}

bool Decimal(std::string_view token, WyxValue& value, std::string* pendingMessage) {
    int64_t n = 0;
    for (const char c : token) {
        const int64_t digit = c - '0';
        // Tested before multiplying, so n cannot pass the limit. MaxDecimalLiteral is
        // 549755813887: with n at 54975581388, a further 7 is compared with 54975581388 and
        // accepted, an 8 with 54975581387 and refused.
        if (n > (MaxDecimalLiteral - digit) / 10) {
            if (pendingMessage)
                *pendingMessage = std::string(token) + ": Number out of range";
            return false;
        }
        n = n * 10 + digit;
    }
    value = WyxValue{AsmValue::FromInt(n), 1};
    return true;
}

} // namespace

bool ParseLiteral(std::string_view token, WyxValue& value, std::string* pendingMessage) {
    if (token.empty())
        return false;
    if (IsQuotedLiteral(token))
        return QuotedLiteral(token, value, pendingMessage);
    if (HasPrefix(token, 'X'))
        return Hex(token.substr(2), value, false);
    if (HasPrefix(token, 'Q'))
        return Hex(token.substr(2), value, true);
    if (HasPrefix(token, 'I')) {
        if (!Hex(token.substr(2), value, true))
            return false;
        // The digits were read in the raw form that 0Q shares; the same raw number is now marked
        // as an integer.
        value.value = AsmValue::FromRaw(value.value.Raw(), false);
        return true;
    }
    const char first = token.front();
    const char last = token.back();
    // Tested ahead of the 0B prefix, so "0B1H" is the hex number B1. The first character has to be
    // a digit, which keeps a name such as BACH from being read as a number.
    if (IsDecimalDigit(first) && last == 'H')
        return Hex(token.substr(0, token.size() - 1), value, false);
    if (HasPrefix(token, 'B'))
        return Binary(token.substr(2), value);
    if ((first == '0' || first == '1') && last == 'B')
        return Binary(token.substr(0, token.size() - 1), value);
    if (IsDecimalDigit(first) && last == 'Q')
        return Hex(token.substr(0, token.size() - 1), value, true);
    if (ConsistsOfChars(token, "0123456789"))
        return Decimal(token, value, pendingMessage);
    // Tokens of digits alone have returned above, so at least one point is present here.
    if (ConsistsOfChars(token, "0123456789.")) {
        AsmValue v;
        v.ParseFloat(token); // a text such as "1.2.3" reads as far as it is a number
        value = WyxValue{v, 1};
        return true;
    }
    return false;
}

std::string ValueToText(const WyxValue& value) {
    // The integer 1 with class 1 has the raw number 2^24 and gives "0I0000000001000000;00000001".
    // A negative class is written as its 32-bit pattern, which TextToValue casts back.
    return std::string(value.value.IsFloat() ? "0Q" : "0I") + HexString64(static_cast<uint64_t>(value.value.Raw())) +
           ";" + HexString8Plain(static_cast<uint32_t>(value.relocationClass));
}

bool TextToValue(std::string_view text, WyxValue& value, std::string* pendingMessage) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos)
        return ParseLiteral(text, value, pendingMessage);
    // Both parts are read into a local, so a number that fails to parse leaves the caller's value
    // as it was.
    WyxValue read;
    if (!ParseLiteral(text.substr(0, semicolon), read, pendingMessage))
        return false;
    std::string_view classText = text.substr(semicolon + 1);
    if (!classText.empty() && classText.front() == '!') {
        // The raw number stays the same; only its form changes to a fraction.
        read.value = AsmValue::FromRaw(read.value.Raw(), true);
        classText.remove_prefix(1);
    }
    read.relocationClass = static_cast<int32_t>(ParseHex(classText));
    value = read;
    return true;
}

} // namespace qor

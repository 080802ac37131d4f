// The register value table: its entries are "value:" followed by aliases each ended by ";".
#include "optimiser/RegisterValueTable.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace qor {

namespace {

// Looked up for every character of every operand evaluated: one table read.
constexpr std::array<bool, 256> OperatorCharacters = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("+-*<>&|^~"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool IsOperatorCharacter(char c) {
    return OperatorCharacters[static_cast<unsigned char>(c)];
}

// An operand that is more than one term ("a-b", "3&15"); a leading sign belongs to its term.
bool IsComposite(std::string_view text) {
    for (size_t at = 1; at < text.size(); ++at)
        if (IsOperatorCharacter(text[at]))
            return true;
    return false;
}

bool OnlyAddsAndSubtracts(std::string_view text) {
    for (size_t at = 1; at < text.size(); ++at)
        if (IsOperatorCharacter(text[at]) && text[at] != '+' && text[at] != '-')
            return false;
    return true;
}

// Only decimal digits. The texts are a few characters long: a plain scan, not a set search.
bool AllDigits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The number decimal digits spell, wrapping past 32 bits as EvalNumber's terms do.
uint32_t DigitsValue(std::string_view digits) {
    uint32_t value = 0;
    for (const char c : digits)
        value = value * 10u + static_cast<uint32_t>(c - '0');
    return value;
}

// The text holds "BP" somewhere. Asked of nearly every address: a plain scan of its few characters.
bool NamesFrameBase(std::string_view text) {
    for (size_t at = 0; at + 1 < text.size(); ++at)
        if (text[at] == 'B' && text[at + 1] == 'P')
            return true;
    return false;
}

// "+n" or "-n" as FoldFrameOffset writes an offset: decimal digits without a leading zero, short
// enough never to wrap, and no "-0". Most frame addresses come in so and need no evaluating.
bool IsFoldedOffset(std::string_view offset) {
    if (offset.size() < 2 || offset.size() > 10 || (offset[0] != '+' && offset[0] != '-'))
        return false;
    const std::string_view digits = offset.substr(1);
    if (!AllDigits(digits))
        return false;
    if (digits[0] == '0')
        return digits.size() == 1 && offset[0] == '+';
    return true;
}

// text is the frame slot at the offset: "*BP+n" or "*BP-n".
void SetFrameSlot(std::string& text, int32_t offset) {
    char folded[16] = {'*', 'B', 'P', '+'};
    char* const digits = offset < 0 ? folded + 3 : folded + 4;
    const std::to_chars_result written = std::to_chars(digits, folded + sizeof folded, offset);
    RegisterValueTable::SetText(text, std::string_view(folded, static_cast<size_t>(written.ptr - folded)));
}

// "*BP" plus a decimal sum as "*BP+n" or "*BP-n", rewritten in place; other texts unchanged.
void FoldFrameOffset(std::string& text) {
    if (!text.starts_with("*BP"))
        return;
    if (text.size() == 3) {
        text.append("+0");
        return;
    }
    const std::string_view sum = std::string_view(text).substr(3);
    if (IsFoldedOffset(sum))
        return;
    // A leading sign of the sum is its first term's, as it would be behind a "0".
    int32_t offset = 0;
    if (!EvalNumber(sum, offset))
        return;
    SetFrameSlot(text, offset);
}

// Where the value part of a table entry ends: its ":" (npos for none). Asked of every entry the
// alias clearing and lookups meet: the library's search takes fewer steps than a loop over
// characters once the value is a few characters long, as most are ("?1234", "*BP-4").
size_t ColonOf(std::string_view entry) {
    if (entry.empty())
        return std::string_view::npos;
    const void* const colon = std::memchr(entry.data(), ':', entry.size());
    return colon ? static_cast<size_t>(static_cast<const char*>(colon) - entry.data()) : std::string_view::npos;
}

// The value part of a table entry ("5" of "5:_a;"); empty for an entry without ":".
std::string_view ValueOf(std::string_view entry) {
    const size_t colon = ColonOf(entry);
    return colon == std::string_view::npos ? std::string_view() : entry.substr(0, colon);
}

// The entry's aliases include this one: each alias after the ":" is ended by ";".
bool EntryHasAlias(std::string_view entry, std::string_view alias) {
    // The shortest entry holding the alias is ":" alias ";".
    if (entry.size() < alias.size() + 2)
        return false;
    const size_t colon = ColonOf(entry);
    if (colon == std::string_view::npos)
        return false;
    const char* const stop = entry.data() + entry.size();
    for (const char* at = entry.data() + colon + 1; at < stop;) {
        const char* end = at;
        while (end < stop && *end != ';')
            ++end;
        if (end == stop)
            return false;
        if (static_cast<size_t>(end - at) == alias.size() &&
            (alias.empty() || (*at == alias[0] && std::memcmp(at, alias.data(), alias.size()) == 0)))
            return true;
        at = end + 1;
    }
    return false;
}

// Room for "?", the counter's ten digits and ":".
constexpr size_t UnknownTextRoom = 12;

// Drops from every register's alias list ("value:alias;alias;") the aliases `keep` refuses; the
// kept ones slide down in place.
template <typename Keep>
void KeepAliases(RegisterTable& table, const Keep& keep) {
    for (std::string& entry : table) {
        const size_t colon = ColonOf(entry);
        if (colon == std::string::npos)
            continue;
        size_t kept = colon + 1;
        for (size_t at = colon + 1; at < entry.size();) {
            const size_t end = entry.find(';', at);
            if (end == std::string::npos)
                break;
            if (keep(std::string_view(entry.data() + at, end - at))) {
                if (kept != at)
                    std::copy(entry.begin() + static_cast<std::ptrdiff_t>(at),
                              entry.begin() + static_cast<std::ptrdiff_t>(end + 1),
                              entry.begin() + static_cast<std::ptrdiff_t>(kept));
                kept += end + 1 - at;
            }
            at = end + 1;
        }
        entry.resize(kept);
    }
}

} // namespace

size_t RegisterValueTable::WriteNextUnknown(char* text, bool withColon) {
    // Made for nearly every line the following walks: the digits of the last number are stepped
    // on, and written out afresh only when the counter was set from outside.
    const int number = ++unknownCounter;
    char* const digitsEnd = counterDigits_ + sizeof counterDigits_;
    if (counterDigitsValue_ >= 0 && number > 0 && number - 1 == counterDigitsValue_) {
        char* at = digitsEnd - 1;
        while (at >= digitsEnd - counterDigitsCount_ && *at == '9')
            *at-- = '0';
        if (at >= digitsEnd - counterDigitsCount_) {
            ++*at;
        } else {
            ++counterDigitsCount_;
            *at = '1';
        }
    } else {
        char* at = digitsEnd;
        uint32_t rest = static_cast<uint32_t>(number);
        do {
            *--at = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        counterDigitsCount_ = static_cast<int>(digitsEnd - at);
    }
    counterDigitsValue_ = number;
    const size_t count = static_cast<size_t>(counterDigitsCount_);
    text[0] = '?';
    std::memcpy(text + 1, digitsEnd - count, count);
    if (withColon)
        text[count + 1] = ':';
    return count + (withColon ? 2 : 1);
}

void RegisterValueTable::AppendNextUnknown(std::string& out, bool withColon) {
    char text[UnknownTextRoom];
    out.append(text, WriteNextUnknown(text, withColon));
}

std::string RegisterValueTable::NewUnknownValue(bool withColon) {
    std::string text;
    AppendNextUnknown(text, withColon);
    return text;
}

void RegisterValueTable::SetUnknown(int reg) {
    char text[UnknownTextRoom];
    SetText(registers[static_cast<size_t>(reg)], std::string_view(text, WriteNextUnknown(text, true)));
}

void RegisterValueTable::SetUnknownWithAlias(int reg, std::string_view alias) {
    std::string& entry = registers[static_cast<size_t>(reg)];
    // Written whole and copied in once: most aliases are a few characters long.
    char text[64];
    if (alias.size() + 1 > sizeof text - UnknownTextRoom) {
        // Copied first: the alias may have been read from this very entry.
        const std::string cell(alias);
        entry.clear();
        AppendNextUnknown(entry, true);
        entry.append(cell).push_back(';');
        return;
    }
    size_t size = WriteNextUnknown(text, true);
    std::memcpy(text + size, alias.data(), alias.size());
    size += alias.size();
    text[size++] = ';';
    SetText(entry, std::string_view(text, size));
}

std::string RegisterValueTable::RegisterValue(int reg) const {
    return std::string(RegisterValueView(reg));
}

std::string_view RegisterValueTable::RegisterValueView(int reg) const {
    if (reg < 0 || reg > 7)
        return {};
    return ValueOf(registers[static_cast<size_t>(reg)]);
}

int RegisterValueTable::FindRegisterWithValue(std::string_view value) const {
    if (value.empty())
        return -1;
    // Asked for nearly every followed line: the entries are compared in place.
    for (int reg = 0; reg < 8; ++reg) {
        const std::string& entry = registers[static_cast<size_t>(reg)];
        if (entry.size() > value.size() && entry[value.size()] == ':' && entry.starts_with(value) &&
            ColonOf(value) == std::string_view::npos)
            return reg;
    }
    return -1;
}

bool RegisterValueTable::NextRegisterAlias(int reg, std::string& alias, int& position) const {
    if (reg < 0 || reg > 7 || position < 0)
        return false;
    const std::string& entry = registers[static_cast<size_t>(reg)];
    if (entry.empty())
        return false;
    if (position == 0) {
        const size_t colon = ColonOf(entry);
        if (colon == std::string::npos) {
            position = -1;
            return false;
        }
        position = static_cast<int>(colon) + 1;
    }
    const size_t end = entry.find(';', static_cast<size_t>(position));
    if (end == std::string::npos)
        return false;
    alias.assign(entry, static_cast<size_t>(position), end - static_cast<size_t>(position));
    position = static_cast<int>(end) + 1;
    return true;
}

bool RegisterValueTable::HasAlias(int reg, std::string_view alias) const {
    if (reg < 0 || reg > 7)
        return false;
    return EntryHasAlias(registers[static_cast<size_t>(reg)], alias);
}

int RegisterValueTable::FindRegisterWithAlias(std::string_view alias) const {
    // Most entries hold no alias and are too short to hold this one: told by their length alone.
    for (int reg = 0; reg < 8; ++reg)
        if (const std::string& entry = registers[static_cast<size_t>(reg)];
            entry.size() >= alias.size() + 2 && EntryHasAlias(entry, alias))
            return reg;
    return -1;
}

RegisterMask RegisterValueTable::RegistersWithAlias(std::string_view alias) const {
    RegisterMask holders = 0;
    for (int reg = 0; reg < 8; ++reg)
        if (const std::string& entry = registers[static_cast<size_t>(reg)];
            entry.size() >= alias.size() + 2 && EntryHasAlias(entry, alias))
            holders |= RegisterBit(reg);
    return holders;
}

void RegisterValueTable::RemoveAlias(const std::string& alias) {
    KeepAliases(registers, [&alias](std::string_view candidate) { return candidate != alias; });
}

std::string RegisterValueTable::AliasText(const std::string& entry) {
    const size_t colon = ColonOf(entry);
    return colon == std::string::npos ? std::string() : entry.substr(colon + 1);
}

bool RegisterValueTable::IsFrameSlot(std::string_view alias) {
    if (!alias.starts_with("*BP+") && !alias.starts_with("*BP-"))
        return false;
    const std::string_view digits = alias.substr(4);
    return !digits.empty() && AllDigits(digits);
}

void RegisterValueTable::KeepAliasesApartFrom(std::string_view frameSlot) {
    KeepAliases(registers, [frameSlot](std::string_view candidate) {
        return candidate != frameSlot && (candidate.starts_with('_') || IsFrameSlot(candidate));
    });
}

void RegisterValueTable::ClearAliases() {
    for (std::string& entry : registers)
        if (const size_t colon = ColonOf(entry); colon != std::string::npos && colon + 1 < entry.size())
            entry.resize(colon + 1);
}

void RegisterValueTable::ClearRegisterValues(RegisterTable* table) {
    for (std::string& entry : table ? *table : registers)
        entry.clear();
}

void RegisterValueTable::AppendInExpression(std::string& out, std::string_view value, char before, char after) {
    if (!IsComposite(value)) {
        out.append(value);
        return;
    }
    // A sum of numbers is that number: "0+2" in "R4-R5" is 2, not a term "0" and a term "2".
    int32_t number = 0;
    if (EvalNumber(value, number)) {
        const bool bracketed = number < 0 && before != '\0' && before != '+' && before != '-';
        char digits[16];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, number);
        if (bracketed)
            out.push_back('(');
        out.append(digits, written.ptr);
        if (bracketed)
            out.push_back(')');
        return;
    }
    // Sums and differences read left to right: "a-b" may stand unbracketed where it comes first or
    // after a "+" and is followed by nothing, "+" or "-". Anywhere else it keeps its own brackets.
    const bool leftToRight = OnlyAddsAndSubtracts(value) && (before == '\0' || before == '+') &&
                             (after == '\0' || after == '+' || after == '-');
    if (leftToRight) {
        out.append(value);
        return;
    }
    out.push_back('(');
    out.append(value);
    out.push_back(')');
}

std::string RegisterValueTable::InExpression(const std::string& value, char before, char after) {
    std::string text;
    AppendInExpression(text, value, before, after);
    return text;
}

std::string RegisterValueTable::EvalOperand(const std::string& operand) {
    std::string result;
    EvalOperandInto(operand, result);
    return result;
}

void RegisterValueTable::EvalOperandInto(std::string_view operand, std::string& out) {
    out.clear();
    if (operand.empty())
        return;
    if (operand == "?") {
        AppendNextUnknown(out, true);
        return;
    }
    // Nearly every operand the following evaluates is a lone register or a register stepped by a
    // number (the index of most loads and stores): neither holds a "++", so they are told apart
    // before the scan for one.
    if (operand.size() == 2 && operand[0] == 'R' && operand[1] >= '0' && operand[1] <= '7') {
        SetRegisterValueText(operand[1] - '0', out);
        return;
    }
    if (IsRegisterStep(operand)) {
        if (!FoldFrameSlotStep(operand, out))
            AppendTerms(operand, false, out);
        return;
    }
    std::string_view text = operand;
    // One scan of the short text for its first "++" and for an "R".
    size_t increment = std::string_view::npos;
    bool namesRegister = false;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        namesRegister = namesRegister || c == 'R' || c == 'r';
        if (c == '+' && increment == std::string_view::npos && at + 1 < text.size() && text[at + 1] == '+')
            increment = at;
    }
    const bool postIncremented = increment != std::string_view::npos && increment > 0;
    if (postIncremented)
        text.remove_suffix(2);
    // Only a token beginning with R names a register: an operand without one reads as written.
    if (!namesRegister || (postIncremented && text.find_first_of("Rr") == std::string_view::npos)) {
        SetText(out, text);
        FoldFrameOffset(out);
        return;
    }
    AppendTerms(text, postIncremented, out);
}

void RegisterValueTable::SetRegisterValueText(int reg, std::string& out) {
    // A lone index register (the address of most loads and stores) is its value.
    std::string_view value = ValueOf(registers[static_cast<size_t>(reg)]);
    if (value.empty()) {
        SetUnknown(reg);
        value = ValueOf(registers[static_cast<size_t>(reg)]);
    }
    // A single term other than a frame address, and a frame slot as the fold writes it, stand as
    // they are: neither bracketing nor folding changes them.
    const bool frameAddress = value.size() >= 3 && value[0] == '*' && value[1] == 'B' && value[2] == 'P';
    if (frameAddress ? IsFoldedOffset(value.substr(3)) : !IsComposite(value)) {
        SetText(out, value);
        return;
    }
    out.clear();
    AppendInExpression(out, value, '\0', '\0');
    FoldFrameOffset(out);
}

void RegisterValueTable::AppendTerms(std::string_view text, bool postIncremented, std::string& out) {
    int baseRegister = -1;
    int lastTokenRegister = -1;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = at;
        while (end < text.size() && !IsOperatorCharacter(text[end]))
            ++end;
        const std::string_view token = text.substr(at, end - at);
        const int reg = ParseRegisterName(token);
        lastTokenRegister = reg;
        if (reg < 0) {
            out.append(token);
        } else if (token.size() == 3) {
            // A byte half holds no value of the table; it stands for a value of its own.
            AppendNextUnknown(out, false);
        } else {
            if (ValueOf(registers[static_cast<size_t>(reg)]).empty())
                SetUnknown(reg);
            // The register's value stands for one term of the operand: a composite value keeps
            // its meaning inside it ("x-(a-b)", not "x-a-b").
            AppendInExpression(out, ValueOf(registers[static_cast<size_t>(reg)]), at > 0 ? text[at - 1] : '\0',
                               end < text.size() ? text[end] : '\0');
            if (reg >= 1 && reg <= 3)
                baseRegister = reg;
        }
        if (end >= text.size())
            break;
        out.push_back(text[end]);
        at = end + 1;
    }
    if (postIncremented && baseRegister >= 0) {
        SetUnknown(baseRegister);
        if (lastTokenRegister >= 0) {
            SetUnknown(lastTokenRegister);
            out = registers[static_cast<size_t>(lastTokenRegister)];
            return;
        }
    }
    FoldFrameOffset(out);
}

void RegisterValueTable::EvalMemoryAddress(std::string_view operand, std::string& out) {
    // The addresses nearly every load and store names need no address text of their own: a frame
    // slot "BP+n" or "BP-n" written as the fold writes it is "*BP+n" or "*BP-n" as it stands, and
    // an address behind "DP0+" that names no "BP" is evaluated as it follows.
    if (operand.size() > 2 && operand[0] == 'B' && operand[1] == 'P' &&
        IsFoldedOffset(std::string_view(operand.data() + 2, operand.size() - 2))) {
        out.assign(1, '*').append(operand);
        return;
    }
    if (operand.size() >= 4 && operand[0] == 'D' && operand[1] == 'P' && operand[2] == '0' && operand[3] == '+') {
        const std::string_view address(operand.data() + 4, operand.size() - 4);
        if (!NamesFrameBase(address)) {
            EvalOperandInto(address, out);
            return;
        }
    }
    EvalOperandInto(MemoryAddressText(std::string(operand)), out);
}

bool RegisterValueTable::FoldFrameSlotStep(std::string_view text, std::string& out) {
    // "Rn+k" or "Rn-k" with a decimal k, Rn holding a frame slot "*BP+m" or "*BP-m" (the word of
    // a frame variable a pointer walks): the slot k words on, as the fold of "*BP+m+k" gives it.
    // Asked for most operands with a register: the texts are taken apart by hand, without the
    // bounds checks of the library's.
    const int reg = text[1] - '0';
    std::string_view value = ValueOf(registers[static_cast<size_t>(reg)]);
    if (value.empty()) {
        SetUnknown(reg);
        return false;
    }
    if (value.size() < 5 || value[0] != '*' || value[1] != 'B' || value[2] != 'P')
        return false;
    const std::string_view slot(value.data() + 3, value.size() - 3);
    if (!IsFoldedOffset(slot))
        return false;
    // The sum of the slot's offset and the step, wrapping as EvalNumber sums "+m+k".
    const uint32_t m = DigitsValue(slot.substr(1));
    const uint32_t k = DigitsValue(text.substr(3));
    const uint32_t base = slot[0] == '-' ? 0u - m : m;
    SetFrameSlot(out, static_cast<int32_t>(text[2] == '-' ? base - k : base + k));
    return true;
}

void RegisterValueTable::ForgetRegisters(RegisterMask mask) {
    for (int reg = 0; reg < 8; ++reg)
        if (mask & RegisterBit(reg))
            SetUnknown(reg);
}

void RegisterValueTable::ForgetFrameValues() {
    for (int reg = 0; reg < 8; ++reg)
        if (registers[static_cast<size_t>(reg)].find("*BP") != std::string::npos)
            SetUnknown(reg);
    ClearAliases();
}

} // namespace qor

// The register value table: its entries are "value:" followed by aliases each ended by ";".
#include "optimiser/RegisterValueTable.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"

#include <charconv>

namespace qor {

namespace {

bool IsOperatorCharacter(char c) {
    switch (c) {
    case '+':
    case '-':
    case '*':
    case '<':
    case '>':
    case '&':
    case '|':
    case '^':
    case '~':
        return true;
    default:
        return false;
    }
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

// "+n" or "-n" as FoldFrameOffset writes an offset: decimal digits without a leading zero, short
// enough never to wrap, and no "-0". Most frame addresses come in so and need no evaluating.
bool IsFoldedOffset(std::string_view offset) {
    if (offset.size() < 2 || offset.size() > 10 || (offset[0] != '+' && offset[0] != '-'))
        return false;
    const std::string_view digits = offset.substr(1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (digits[0] == '0')
        return digits.size() == 1 && offset[0] == '+';
    return true;
}

// "*BP" plus a decimal sum as "*BP+n" or "*BP-n"; other texts unchanged.
std::string FoldFrameOffset(std::string text) {
    if (!text.starts_with("*BP"))
        return text;
    if (text.size() == 3)
        return "*BP+0";
    const std::string_view sum = std::string_view(text).substr(3);
    if (IsFoldedOffset(sum))
        return text;
    // A leading sign of the sum is its first term's, as it would be behind a "0".
    int32_t offset = 0;
    if (!EvalNumber(sum, offset))
        return text;
    char folded[16] = {'*', 'B', 'P', '+'};
    char* const digits = offset < 0 ? folded + 3 : folded + 4;
    const std::to_chars_result written = std::to_chars(digits, folded + sizeof folded, offset);
    return std::string(folded, written.ptr);
}

// The value part of a table entry ("5" of "5:_a;"); empty for an entry without ":".
std::string_view ValueOf(const std::string& entry) {
    const size_t colon = entry.find(':');
    return colon == std::string::npos ? std::string_view() : std::string_view(entry).substr(0, colon);
}

// Drops from every register's alias list ("value:alias;alias;") the aliases `keep` refuses.
template <typename Keep>
void KeepAliases(RegisterTable& table, const Keep& keep) {
    for (std::string& entry : table) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos)
            continue;
        std::string kept = entry.substr(0, colon + 1);
        for (size_t at = colon + 1; at < entry.size();) {
            const size_t end = entry.find(';', at);
            if (end == std::string::npos)
                break;
            const std::string_view candidate(entry.data() + at, end - at);
            if (keep(candidate))
                kept.append(candidate).push_back(';');
            at = end + 1;
        }
        entry = std::move(kept);
    }
}

} // namespace

std::string RegisterValueTable::NewUnknownValue(bool withColon) {
    ++unknownCounter;
    // Made for nearly every line the following walks: written into place, without the
    // temporaries of a concatenation.
    char text[16];
    char* end = text + sizeof text;
    char* at = end;
    if (withColon)
        *--at = ':';
    uint32_t rest = static_cast<uint32_t>(unknownCounter);
    do {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    *--at = '?';
    return std::string(at, end);
}

std::string RegisterValueTable::RegisterValue(int reg) const {
    if (reg < 0 || reg > 7)
        return {};
    const std::string& entry = registers[static_cast<size_t>(reg)];
    const size_t colon = entry.find(':');
    return colon == std::string::npos ? std::string() : entry.substr(0, colon);
}

int RegisterValueTable::FindRegisterWithValue(const std::string& value) const {
    if (value.empty())
        return -1;
    // Asked for nearly every followed line: the entries are compared in place.
    for (int reg = 0; reg < 8; ++reg) {
        const std::string& entry = registers[static_cast<size_t>(reg)];
        const size_t colon = entry.find(':');
        if (colon != std::string::npos && std::string_view(entry).substr(0, colon) == value)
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
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            position = -1;
            return false;
        }
        position = static_cast<int>(colon) + 1;
    }
    const size_t end = entry.find(';', static_cast<size_t>(position));
    if (end == std::string::npos)
        return false;
    alias = entry.substr(static_cast<size_t>(position), end - static_cast<size_t>(position));
    position = static_cast<int>(end) + 1;
    return true;
}

bool RegisterValueTable::HasAlias(int reg, std::string_view alias) const {
    if (reg < 0 || reg > 7)
        return false;
    // The aliases are compared in place, as NextRegisterAlias would hand them out one by one.
    const std::string_view entry = registers[static_cast<size_t>(reg)];
    const size_t colon = entry.find(':');
    if (colon == std::string_view::npos)
        return false;
    for (size_t at = colon + 1;;) {
        const size_t end = entry.find(';', at);
        if (end == std::string_view::npos)
            return false;
        if (entry.substr(at, end - at) == alias)
            return true;
        at = end + 1;
    }
}

int RegisterValueTable::FindRegisterWithAlias(const std::string& alias) const {
    for (int reg = 0; reg < 8; ++reg)
        if (HasAlias(reg, alias))
            return reg;
    return -1;
}

void RegisterValueTable::RemoveAlias(const std::string& alias) {
    KeepAliases(registers, [&alias](std::string_view candidate) { return candidate != alias; });
}

std::string RegisterValueTable::AliasText(const std::string& entry) {
    const size_t colon = entry.find(':');
    return colon == std::string::npos ? std::string() : entry.substr(colon + 1);
}

bool RegisterValueTable::IsFrameSlot(std::string_view alias) {
    if (!alias.starts_with("*BP+") && !alias.starts_with("*BP-"))
        return false;
    const std::string_view digits = alias.substr(4);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

void RegisterValueTable::KeepAliasesApartFrom(const std::string& frameSlot) {
    KeepAliases(registers, [&frameSlot](std::string_view candidate) {
        return candidate != frameSlot && (candidate.starts_with('_') || IsFrameSlot(candidate));
    });
}

void RegisterValueTable::ClearAliases() {
    for (std::string& entry : registers)
        if (const size_t colon = entry.find(':'); colon != std::string::npos)
            entry.erase(colon + 1);
}

void RegisterValueTable::ClearRegisterValues(RegisterTable* table) {
    for (std::string& entry : table ? *table : registers)
        entry.clear();
}

std::string RegisterValueTable::InExpression(const std::string& value, char before, char after) {
    if (!IsComposite(value))
        return value;
    // A sum of numbers is that number: "0+2" in "R4-R5" is 2, not a term "0" and a term "2".
    int32_t number = 0;
    if (EvalNumber(value, number)) {
        const std::string text = std::to_string(number);
        return number < 0 && before != '\0' && before != '+' && before != '-' ? "(" + text + ")" : text;
    }
    // Sums and differences read left to right: "a-b" may stand unbracketed where it comes first or
    // after a "+" and is followed by nothing, "+" or "-". Anywhere else it keeps its own brackets.
    const bool leftToRight = OnlyAddsAndSubtracts(value) && (before == '\0' || before == '+') &&
                             (after == '\0' || after == '+' || after == '-');
    return leftToRight ? value : "(" + value + ")";
}

std::string RegisterValueTable::EvalOperand(const std::string& operand) {
    if (operand.empty())
        return {};
    if (operand == "?")
        return NewUnknownValue(true);
    std::string_view text = operand;
    const size_t increment = text.find("++");
    const bool postIncremented = increment != std::string::npos && increment > 0;
    if (postIncremented)
        text.remove_suffix(2);
    // Only a token beginning with R names a register: an operand without one reads as written.
    if (text.find_first_of("Rr") == std::string_view::npos)
        return FoldFrameOffset(std::string(text));
    // A lone index register (the address of most loads and stores) is its value.
    if (!postIncremented && text.size() == 2 && text[0] == 'R' && text[1] >= '0' && text[1] <= '7') {
        std::string& entry = registers[static_cast<size_t>(text[1] - '0')];
        if (ValueOf(entry).empty())
            entry = NewUnknownValue(true);
        const std::string_view value = ValueOf(entry);
        return FoldFrameOffset(IsComposite(value) ? InExpression(std::string(value), '\0', '\0') : std::string(value));
    }
    std::string result;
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
            result += token;
        } else if (token.size() == 3) {
            // A byte half holds no value of the table; it stands for a value of its own.
            result += NewUnknownValue(false);
        } else {
            std::string& entry = registers[static_cast<size_t>(reg)];
            if (ValueOf(entry).empty())
                entry = NewUnknownValue(true);
            const std::string_view value = ValueOf(entry);
            // The register's value stands for one term of the operand: a composite value keeps
            // its meaning inside it ("x-(a-b)", not "x-a-b"). Most values are one term and are
            // copied in place.
            if (IsComposite(value))
                result += InExpression(std::string(value), at > 0 ? text[at - 1] : '\0',
                                       end < text.size() ? text[end] : '\0');
            else
                result += value;
            if (reg >= 1 && reg <= 3)
                baseRegister = reg;
        }
        if (end >= text.size())
            break;
        result += text[end];
        at = end + 1;
    }
    if (postIncremented && baseRegister >= 0) {
        registers[static_cast<size_t>(baseRegister)] = NewUnknownValue(true);
        if (lastTokenRegister >= 0) {
            const std::string value = NewUnknownValue(true);
            registers[static_cast<size_t>(lastTokenRegister)] = value;
            return value;
        }
    }
    return FoldFrameOffset(result);
}

void RegisterValueTable::ForgetRegisters(RegisterMask mask) {
    for (int reg = 0; reg < 8; ++reg)
        if (mask & RegisterBit(reg))
            registers[static_cast<size_t>(reg)] = NewUnknownValue(true);
}

void RegisterValueTable::ForgetFrameValues() {
    for (std::string& entry : registers)
        if (entry.find("*BP") != std::string::npos)
            entry = NewUnknownValue(true);
    ClearAliases();
}

} // namespace qor

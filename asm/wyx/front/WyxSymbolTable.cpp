// The symbols of a Wyx program; see WyxSymbolTable.h.
#include "asm/wyx/front/WyxSymbolTable.h"

#include "asm/wyx/front/WyxDiagnosticSink.h"
#include "asm/wyx/front/WyxIncluder.h"
#include "asm/wyx/front/WyxInstructionIndex.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxSymbolHost.h"
#include "common/StringHash.h"
#include "common/TextHelpers.h"

#include <array>

namespace qor {
namespace {

// Keeps the names of one run in symbols_ and gives their values. A new name is checked before it
// is defined, except where the caller vouches for it; its expression is then evaluated at once or
// stored as text that the first lookup evaluates through the host. Since the host looks names up
// in turn, an evaluation can re-enter the table. The record of '$' is also reached through
// dollar_, so clearing the records has to drop that pointer too.
bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Digits, '_', '$' and '.' are not in the set, so they may follow the first character. The
// parameter is unsigned because the ranges above 0x7F would never match a negative char.
bool IsForbiddenAfterFirst(unsigned char c) {
    static constexpr std::string_view Forbidden = "&~#'{([|\\^)]=-+%*,;/:!?}\"";
    return Forbidden.find(static_cast<char>(c)) != std::string_view::npos || c == 0xA3 || c == 0xA7 ||
           (c >= 0xC0 && c <= 0xCD);
}

} // namespace

WyxSymbolTable::WyxSymbolTable(WyxSymbolHost& host, WyxDiagnosticSink& reports, const WyxIncluder& includer,
                               const WyxInstructionIndex& instructions)
    : host_(host), reports_(reports), includer_(includer), instructions_(instructions), symbols_(Buckets, StringHash) {}

void WyxSymbolTable::Clear() {
    symbols_.RemoveAll();
    SymbolHashMap::Slot& slot = symbols_.FindSlot(";");
    if (!slot)
        symbols_.Insert(slot, ";", nullptr);
    // The pointer led to a record that was just removed. While it is null, '$' counts as unknown.
    dollar_ = nullptr;
}

// '$' would fail the name check, so its record is inserted directly, once per run; later calls
// overwrite it through the cached pointer. Flags of 0 make it an absolute value.
void WyxSymbolTable::SetDollar(int32_t value) {
    if (!dollar_) {
        SymbolHashMap::Slot& slot = symbols_.FindSlot("$");
        dollar_ = slot ? &slot->record : &symbols_.Insert(slot, "$", nullptr);
    }
    dollar_->value = AsmValue::FromInt(value);
    dollar_->flags = 0;
}

// A record that is found but undefined still overwrites value before false is returned, so a
// caller cannot count on its old content after a failure.
bool WyxSymbolTable::Lookup(const WyxSourceLocation& at, std::string_view name, WyxValue& value, bool setMode) {
    if (name.empty())
        return false;

    if (name.front() == ':') {
        uint32_t word = 0;
        uint32_t flags = 0;
        if (!includer_.LookupIncluderSymbol(name.substr(1), &word, &flags))
            return false;
        // The flag word becomes the class as it stands: with its top bit set the class is
        // negative, which marks the value as relocatable.
        value = WyxValue{AsmValue::FromInt(static_cast<int32_t>(word)), static_cast<int32_t>(flags)};
        return true;
    }

    if (name == "$") {
        if (!dollar_)
            return false;
        value = WyxValue{dollar_->value, static_cast<int32_t>(dollar_->flags)};
        return true;
    }

    SymbolRecord* record = symbols_.Lookup(name);
    if (!record)
        return false;
    // Only the number is taken over; the record keeps its flags, and value gets them back as its
    // class. A stored text is not evaluated while the number is defined.
    if (setMode)
        record->value = value.value;
    value = WyxValue{record->value, static_cast<int32_t>(record->flags)};

    if (record->value.IsUndefined() && !record->deferredExpression.empty()) {
        // Taken out of the record while it is evaluated, so a circular definition cannot recurse.
        std::string expression = std::move(record->deferredExpression);
        record->deferredExpression.clear();
        WyxValue evaluated;
        if (!host_.EvaluateExpression(at, expression, evaluated)) {
            // The text goes back into the record, so a later lookup can try again once more names
            // are known.
            record->deferredExpression = std::move(expression);
            return false;
        }
        record->value = evaluated.value;
        // A class may carry the Redefinable bit, since lookups hand out whole flag words. It is
        // masked out and the record's own bit kept, so an EQU that uses a SET name does not become
        // redefinable itself.
        record->flags = (static_cast<uint32_t>(evaluated.relocationClass) & ~SymbolFlag::Redefinable) |
                        (record->flags & SymbolFlag::Redefinable);
        value = WyxValue{record->value, static_cast<int32_t>(record->flags)};
    }
    return !record->value.IsUndefined();
}

bool WyxSymbolTable::Define(const WyxSourceLocation& at, std::string_view name, int64_t intValue, uint32_t flags) {
    if (!ValidateNewSymbol(at, name, (flags & SymbolFlag::Redefinable) != 0))
        return false;
    return DefineUnchecked(name, intValue, flags);
}

bool WyxSymbolTable::DefineUnchecked(std::string_view name, int64_t intValue, uint32_t flags) {
    return symbols_.Define(name, intValue, flags, flags & SymbolFlag::Redefinable) != nullptr;
}

// A SET is evaluated now if it can be. Otherwise a text with '$' is settled now, because '$' moves
// on with the statements, and what remains is stored for the first lookup. A '$' text without a
// value creates no symbol and still gives true, so true does not prove that the name exists.
bool WyxSymbolTable::DefineFromExpression(const WyxSourceLocation& at, std::string_view name,
                                          std::string_view expressionText, bool redefinable) {
    if (redefinable) {
        WyxValue evaluated;
        if (host_.EvaluateExpression(at, expressionText, evaluated)) {
            if (!ValidateNewSymbol(at, name, true))
                return false;
            // The record starts with the integer 0 and then takes the whole evaluated value, so a
            // fraction is kept.
            SymbolRecord* record =
                symbols_.Define(name, 0, static_cast<uint32_t>(evaluated.relocationClass) | SymbolFlag::Redefinable,
                                SymbolFlag::Redefinable);
            if (!record)
                return false;
            record->value = evaluated.value;
            return true;
        }
    }

    const uint32_t redefinableFlag = redefinable ? SymbolFlag::Redefinable : 0;
    WyxValue dollarValue;
    if (EvaluateDollarExpression(at, expressionText, dollarValue)) {
        if (dollarValue.value.IsUndefined())
            return true;
        return Define(at, name, dollarValue.value.IntValue(),
                      static_cast<uint32_t>(dollarValue.relocationClass) | redefinableFlag);
    }

    // Evaluated on the first lookup, when the names it uses may be defined.
    if (!ValidateNewSymbol(at, name, redefinable))
        return false;
    SymbolRecord* record = symbols_.Define(name, 0, redefinableFlag, redefinableFlag);
    if (!record)
        return false;
    // The 0 given to the definition must be replaced: a lookup evaluates the stored text only
    // while the value is undefined.
    record->value = AsmValue::Undefined();
    record->deferredExpression.assign(expressionText);
    return true;
}

// Stops at the first failed check, so a name gets one report at most. Mnemonics are looked up in
// upper case, whatever the spelling in the source; register names are compared as written.
bool WyxSymbolTable::ValidateNewSymbol(const WyxSourceLocation& at, std::string_view name, bool redefinable) {
    static constexpr std::array<std::string_view, 8> RegisterNames = {"R0", "R2", "R4", "R6", "X0", "X2", "X4", "X6"};
    const std::string shown(name);
    if (name.find(':') != std::string_view::npos) {
        reports_.ReportError(at, shown + ": Invalid symbol syntax");
        return false;
    }
    std::string upper = shown;
    for (char& c : upper)
        c = AsciiToUpper(c);
    bool reserved = instructions_.FindInstruction(upper) != nullptr;
    for (const std::string_view registerName : RegisterNames)
        if (name == registerName)
            reserved = true;
    if (reserved) {
        reports_.ReportError(at, shown + ": reserved keyword");
        return false;
    }
    if (name.empty() || (!IsAsciiLetter(static_cast<unsigned char>(name.front())) && name.front() != '_')) {
        reports_.ReportError(at, shown + ": Invalid symbol syntax");
        return false;
    }
    for (size_t i = 1; i < name.size(); ++i) {
        if (IsForbiddenAfterFirst(static_cast<unsigned char>(name[i]))) {
            reports_.ReportError(at, shown + ": Illegal character in symbol");
            return false;
        }
    }
    // A name with ':' never gets here, so only the own table can already hold it.
    if (!redefinable && symbols_.Lookup(name)) {
        reports_.ReportError(at, shown + ": Symbol already defined");
        return false;
    }
    return true;
}

// Looks at the first '$' and its direct neighbours, which must be operators or the ends of the
// text: in "$+2" only the '+' is tested. True means that '$' stands alone as an operand, even when
// the evaluation fails, so the caller does not store the text for later.
bool WyxSymbolTable::EvaluateDollarExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& value) {
    const size_t dollar = text.find('$');
    if (dollar == std::string_view::npos)
        return false;
    if (text.size() > 1) {
        if (dollar > 0 && !IsOperatorChar(text[dollar - 1]))
            return false;
        if (dollar + 1 < text.size() && !IsOperatorChar(text[dollar + 1]))
            return false;
    }
    if (!host_.EvaluateExpression(at, text, value))
        value = WyxValue{AsmValue::Undefined(), 1};
    return true;
}

} // namespace qor

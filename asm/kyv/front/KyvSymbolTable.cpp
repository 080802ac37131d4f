// Symbol operations of the Kyv assembler: lookup with the special names and deferred
// definitions, definition with the name check, removal, the test for '$' in expressions, and
// the table of a new run (emptied, then given the chip's predefined names and '$').
#include "asm/kyv/front/KyvSymbolTable.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPredefinedSymbolTable.h"
#include "common/OperatorBytes.h"
#include "common/StringHash.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"

#include <algorithm>

namespace qor {
namespace {

// ASCII letters and '_' only: a digit or a '$' cannot open a name, so names such as "$SZPARAM" can
// enter the table only past ValidateNewName.
bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// '$' is absent from the list, so a name may carry it after the first character, as in "AB$C".
bool IsForbiddenInName(unsigned char c) {
    static constexpr std::string_view forbidden = "&~#'{([|\\^)]=-+%*,;/:!?}\"";
    if (forbidden.find(static_cast<char>(c)) != std::string_view::npos)
        return true;
    if (c == 0xA3 || c == 0xA7)
        return true;
    return c >= 0xC0 && c <= 0xCD;
}

// Characters that delimit '$' as the location counter inside an expression.
bool IsDollarDelimiter(unsigned char c) {
    // Brackets, quotes and blanks do not count, so only an operator or a comma may stand next to
    // the '$'.
    static constexpr std::string_view plain = ",+-~!*/<>=&^|";
    if (plain.find(static_cast<char>(c)) != std::string_view::npos)
        return true;
    return (c >= 0xC0 && c <= 0xC8) || c == 0xCB || c == 0xCC;
}

} // namespace

// Only stores the references and sets up an empty hash map. The host, keywords, chip state,
// switches and options must outlive the table.
KyvSymbolTable::KyvSymbolTable(KyvSymbolHost& host, const KeywordTrie& keywords, const KyvChipState& chip,
                               const KyvModuleSwitches& switches, const Asm16Options& options)
    : host_(host), keywords_(keywords), chip_(chip), switches_(switches), options_(options),
      symbols_(Buckets, StringHash) {}

// The order of the tests matters: '$', program names and $CHECKSUM are answered before the hash
// map is touched, so setMode and removeMode have no effect on them. With setMode, value and flags
// are inputs as well as outputs.
bool KyvSymbolTable::Lookup(const KyvSourceLocation& at, std::string_view name, uint32_t* value, uint32_t* flags,
                            bool setMode, bool noReferenceMark, bool removeMode, std::string* text) {
    if (name.empty())
        return false;

    // Answered from the kept pointer without hashing; until EnterDollar has run, the lookup fails.
    if (name == "$") {
        if (!dollar_)
            return false;
        if (value)
            *value = dollar_->value.ToFixedWord(0);
        if (flags)
            *flags = dollar_->flags;
        return true;
    }

    // Names are short: a plain walk beats a library search call here, at every look-up.
    if (std::find(name.begin(), name.end(), ':') != name.end()) {
        // When the host does not take the name as a program's, the search goes on as for an
        // ordinary name; found counts only when it does.
        bool found = false;
        if (host_.LookupProgramSymbol(name, value, flags, found))
            return found;
    }

    if (name == "$CHECKSUM") {
        if (value)
            *value = host_.CodeChecksum();
        if (flags)
            *flags = SymbolFlag::Absolute;
        return true;
    }

    if (removeMode)
        return symbols_.Remove(name);

    SymbolRecord* record = symbols_.Lookup(name);
    if (!record)
        return switches_.keepCase && LookupPredefinedUpper(name, value, flags);

    // A null value stores 0 and null flags clear all flag bits. The new flags replace the old ones
    // whole, while an empty text leaves the attached text as it was.
    if (setMode) {
        record->value = AsmValue::FromInt(value ? static_cast<int32_t>(*value) : 0);
        record->flags = flags ? *flags : 0;
        if (text && !text->empty())
            record->attachedText = *text;
    } else if (text) {
        *text = record->attachedText;
    }
    return ReadRecord(at, *record, value, flags, noReferenceMark);
}

// The short way for a name the caller knows to be ordinary: '$', "$CHECKSUM" and names with ':'
// get no special treatment here.
bool KyvSymbolTable::LookupPlainName(const KyvSourceLocation& at, std::string_view name, uint32_t& value,
                                     uint32_t& flags) {
    SymbolRecord* record = symbols_.Lookup(name);
    if (!record)
        return switches_.keepCase && LookupPredefinedUpper(name, &value, &flags);
    return ReadRecord(at, *record, &value, &flags, false);
}

// False has two forms: if a deferred text cannot be evaluated, the outputs stay untouched; if the
// record is simply undefined, its value and flags are still handed out.
bool KyvSymbolTable::ReadRecord(const KyvSourceLocation& at, SymbolRecord& record, uint32_t* value, uint32_t* flags,
                                bool noReferenceMark) {
    uint32_t outValue = record.value.ToFixedWord(0);
    uint32_t outFlags = record.flags;

    if (record.value.IsUndefined() && !record.deferredExpression.empty()) {
        if (!EvaluateDeferred(at, record))
            return false;
        outValue = record.value.ToFixedWord(0);
        outFlags = record.flags;
    }
    if (record.value.IsUndefined()) {
        if (value)
            *value = outValue;
        if (flags)
            *flags = outFlags;
        return false;
    }

    // The mark stays in the record, so one ordinary read is enough to show that an external is
    // used. Callers that merely probe pass noReferenceMark.
    if ((record.flags & SymbolFlag::External) && !noReferenceMark) {
        record.flags |= SymbolFlag::Referenced;
        outFlags |= SymbolFlag::Referenced;
    }
    if (value)
        *value = outValue;
    if (flags)
        *flags = outFlags;
    return true;
}

// Tried after the exact spelling was not found, when case is kept. A name already in upper case
// stops here, since the same search has just failed. Symbols from the source are not matched this
// way, only predefined ones, and the Predefined bit is removed from the flags given out.
bool KyvSymbolTable::LookupPredefinedUpper(std::string_view name, uint32_t* value, uint32_t* flags) {
    const std::string upper = AsciiUpperCopy(name);
    if (upper == name)
        return false;
    const SymbolRecord* predefined = symbols_.Lookup(upper);
    if (!predefined || (predefined->flags & SymbolFlag::Predefined) == 0)
        return false;
    if (value)
        *value = predefined->value.ToFixedWord(0);
    if (flags)
        *flags = predefined->flags & ~SymbolFlag::Predefined;
    return true;
}

// With A defined as "B+1" and B as "A", reading A reads B, which reads A again; that inner read
// finds no value and no text, and fails instead of looping.
bool KyvSymbolTable::EvaluateDeferred(const KyvSourceLocation& at, SymbolRecord& record) {
    // Taken out of the record while it is evaluated, so a circular definition cannot recurse.
    std::string expression = std::move(record.deferredExpression);
    record.deferredExpression.clear();
    AsmValue evaluated;
    uint32_t evaluatedFlags = 0;
    if (!host_.EvaluateExpression(at, expression, evaluated, evaluatedFlags)) {
        // The text goes back so that a later use can try again, perhaps once more symbols are
        // known.
        record.deferredExpression = std::move(expression);
        return false;
    }
    record.value = evaluated;
    // Whether a symbol may be redefined is its own property: an EQU built on a SET symbol does not
    // become redefinable through it.
    record.flags = (evaluatedFlags & ~SymbolFlag::Redefinable) | (record.flags & SymbolFlag::Redefinable);
    return true;
}

// The first lookup probes without marking an external as referenced; the second writes the value
// and replaces the flags. If either fails, the name is defined without the name check.
void KyvSymbolTable::SetValue(const KyvSourceLocation& at, std::string_view name, int32_t value) {
    uint32_t word = static_cast<uint32_t>(value);
    uint32_t flags = SymbolFlag::PredefinedValue;
    if (!Lookup(at, name, nullptr, nullptr, false, true) || !Lookup(at, name, &word, &flags, true, true))
        DefineUnchecked(name, value, SymbolFlag::PredefinedValue);
}

bool KyvSymbolTable::Define(const KyvSourceLocation& at, std::string_view name, int64_t intValue, uint32_t flags) {
    if (!ValidateNewName(at, name, (flags & SymbolFlag::Redefinable) != 0))
        return false;
    return DefineUnchecked(name, intValue, flags);
}

bool KyvSymbolTable::DefineUnchecked(std::string_view name, int64_t intValue, uint32_t flags) {
    return symbols_.Define(name, intValue, flags, flags & SymbolFlag::Redefinable) != nullptr;
}

// The default location suffices because the removal path neither evaluates nor reports. Going
// through Lookup keeps the '$' record, and so dollar_, in place.
bool KyvSymbolTable::Remove(std::string_view name) {
    return Lookup(KyvSourceLocation{}, name, nullptr, nullptr, false, false, true);
}

// Reports the first problem found and stops. Keyword kinds other than instructions and segments
// remain usable as names.
bool KyvSymbolTable::ValidateNewName(const KyvSourceLocation& at, std::string_view name, bool redefinable) {
    if (name.find(':') != std::string_view::npos) {
        host_.ReportError(at, std::string(name) + ": Invalid symbol syntax[1]");
        return false;
    }
    const KeywordMatch keyword = keywords_.Lookup(name);
    if (keyword.kind == KeywordKind::Instruction || keyword.kind == KeywordKind::Segment) {
        host_.ReportError(at, std::string(name) + ": reserved keyword");
        return false;
    }
    bool valid = !name.empty() && IsNameStart(static_cast<unsigned char>(name[0]));
    for (unsigned char c : name)
        if (IsForbiddenInName(c))
            valid = false;
    if (!valid) {
        host_.ReportError(at, std::string(name) + ": Invalid symbol syntax[2]");
        return false;
    }
    // Asks the hash map directly, so the check neither evaluates a deferred text nor marks an
    // external as referenced.
    if (!redefinable && symbols_.Lookup(name)) {
        host_.ReportError(at, std::string(name) + ": Symbol already defined");
        return false;
    }
    return true;
}

// True means the text is a location counter expression, not that it had a value: on failure value
// becomes UnknownValue and flags are left alone, so callers must test value.
bool KyvSymbolTable::EvaluateDollarReference(const KyvSourceLocation& at, std::string_view text, uint32_t& value,
                                             uint32_t& flags) {
    const size_t dollar = text.find('$');
    if (dollar == std::string_view::npos)
        return false;
    // Only the first '$' is examined. "$+3" passes, as '+' follows it; "AB$C" does not, as 'B'
    // precedes it. A lone "$" needs no neighbours.
    if (text.size() > 1) {
        if (dollar > 0 && !IsDollarDelimiter(static_cast<unsigned char>(text[dollar - 1])))
            return false;
        if (dollar + 1 < text.size() && !IsDollarDelimiter(static_cast<unsigned char>(text[dollar + 1])))
            return false;
    }
    AsmValue result;
    uint32_t resultFlags = 0;
    if (host_.EvaluateExpression(at, std::string(text), result, resultFlags)) {
        value = result.ToFixedWord(0);
        flags = resultFlags;
    } else {
        value = UnknownValue;
    }
    return true;
}

void KyvSymbolTable::DefinePredefined() {
    // The chip's names are checked as the source's are; they come before any statement.
    const KyvSourceLocation beforeAnyLine;
    // A mask of 0 matches no processor class, so a generic target receives just the entries
    // flagged for all targets.
    const uint32_t mask = options_.genericTarget ? 0 : chip_.target.Cpu().classMask;
    for (const Asm16PredefinedSymbol& entry : Asm16PredefinedSymbolTable()) {
        if ((entry.flags & mask) == 0 && (entry.flags & PredefinedSymbolFlag::AllTargets) == 0)
            continue;
        const uint32_t flags = (entry.flags & PredefinedSymbolFlag::RomRoutine) ? SymbolFlag::PredefinedRomRoutine
                                                                                : SymbolFlag::PredefinedRegister;
        // The result is ignored: a refused name is reported by the check and the remaining entries
        // are still defined.
        Define(beforeAnyLine, entry.name, entry.value, flags);
    }
    // Unchecked because the leading '$' would fail the name check.
    DefineUnchecked("$SZPARAM", 0, SymbolFlag::PredefinedValue);
    DefineUnchecked("$SZLOCAL", 0, SymbolFlag::PredefinedValue);
    for (const char* name : {"CRTKYV$FATAL$", "CRTKYV$FATAL$Handler", "CRTKYV$FATAL$Message"}) {
        DefineUnchecked(name, 0, SymbolFlag::External);
        host_.DeclareExternal(name);
    }
}

void KyvSymbolTable::Clear() {
    symbols_.RemoveAll();
    SymbolHashMap::Slot& slot = symbols_.FindSlot(";");
    if (!slot)
        symbols_.Insert(slot, ";", nullptr);
    // RemoveAll took away the record this pointed to, so EnterDollar must run again before '$' can
    // be read.
    dollar_ = nullptr;
}

// Repeated calls return the same record. Its address is kept in dollar_, so the record must not
// move while the table is in use.
SymbolRecord& KyvSymbolTable::EnterDollar() {
    SymbolHashMap::Slot& slot = symbols_.FindSlot("$");
    dollar_ = slot ? &slot->record : &symbols_.Insert(slot, "$", nullptr);
    return *dollar_;
}

// Clearing bit 0x20 makes 'a' (0x61) count as 'A' (0x41): both "a" and "A" give 5381 * 33 + 65 =
// 177638. Other pairs fold too, such as '{' and '[', so equal hashes do not prove equal names.
// Overflow wraps, being unsigned.
uint32_t HashNameNoCase(std::string_view text) {
    uint32_t h = 5381;
    for (unsigned char c : text)
        h = h * 33 + (c & 0xDFu);
    return h % 0xFFFFFDu;
}

} // namespace qor

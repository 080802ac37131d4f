// Macro variables: assignment with its checks and the choice of the scope, look-up through
// the chain of scopes, and the normal form of stored values.
#include "asm/macro/MacroEngine.h"

#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <utility>

namespace qor {
namespace {

// Assigns and reads macro variables across a chain of scopes. AssignStatement checks the label and
// passes it to SetMacroVariable, which rejects bad names and oversized values, normalizes the
// value and stores it in the owning scope or the root. GetMacroVariable and IsMacroVariableDefined
// ask the dialect's built-ins before they walk from the owning scope outward. Stored values are
// found through FindVariable, where a scope's names and values are parallel lists matched by
// index.
bool IsReservedName(std::string_view name) {
    // Most names are shorter or longer than all four (%1, %__datetime): one comparison tells.
    if (name.size() < 3 || name.size() > 6)
        return false;
    return StrEqualNoCase(name, "%IF") || StrEqualNoCase(name, "%ELSE") || StrEqualNoCase(name, "%ENDIF") ||
           StrEqualNoCase(name, "%END");
}

bool HasIllegalCharacter(std::string_view name) {
    static constexpr std::string_view illegal = "&~#'{([\\^)]=-+%*,;./:!}\"";
    // Starts at 1 because the leading % is itself in the illegal set.
    for (size_t i = 1; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (illegal.find(static_cast<char>(c)) != std::string_view::npos)
            return true;
        if (c == 0xA3 || (c >= OpShiftLeft && c <= OpCallComma))
            return true;
    }
    return false;
}

// The value of the variable of exactly this name in the lists of the scope's owner, or null.
std::string* FindVariable(PreprocessScope& scope, std::string_view name) {
    // Bound arguments %0 to %9 win over a listed name. A pointer into the value list goes stale
    // once that list grows.
    if (std::string* argument = scope.Argument(name))
        return argument;
    std::vector<std::string>& names = scope.Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return &scope.Values()[i];
    return nullptr;
}

} // namespace

void MacroEngine::AssignStatement(const MacroLocation& at, const std::string& label, std::string value,
                                  PreprocessScope& scope, bool global) {
    const WorkingFor working(*this, at);
    if (label.empty())
        ReportError(global ? "ISGLOBAL: missing macro variable name" : "IS: missing macro variable name");
    else if (label[0] != '%')
        ReportError(label + ": Macro variable names should start with %");
    else
        SetMacroVariable(label, std::move(value), global ? scope.Root() : scope);
}

// Returns false after reporting the first failed check, with nothing stored.
bool MacroEngine::SetMacroVariable(const std::string& name, std::string value, PreprocessScope& scope) {
    if (IsReservedName(name)) {
        ReportError("MACRO IS/ISGLOBAL: Reserved variable");
        return false;
    }
    if (name == "%") {
        ReportError("MACRO IS/ISGLOBAL: % is not valid name for variable");
        return false;
    }
    // %1 passes this check, while %12 or %1a is refused.
    if (name.size() > 2 && name[1] >= '0' && name[1] <= '9') {
        ReportError(std::string(dialect_.DigitNameMessage()));
        return false;
    }
    if (dialect_.OldSyntax()) {
        ReportError("MACRO IS/ISGLOBAL: Macro variables are not supported by old syntax");
        return false;
    }
    dialect_.SetNewOperatorSeen();
    if (HasIllegalCharacter(name)) {
        ReportError("MACRO IS/ISGLOBAL: Illegal character in variable");
        return false;
    }
    std::string builtin;
    if (dialect_.BuiltinValue(name, builtin)) {
        ReportError("MACRO: reserved global variable");
        return false;
    }
    if (value.size() > MaxTextLength) {
        ReportError(TooLongMessage());
        return false;
    }
    NormalizeMacroValue(value);

    PreprocessScope* target = &scope.Owner();
    PreprocessScope& root = scope.Root();
    // A name the root already holds is assigned there even from inside an expansion, so no local
    // of that name is made.
    if (FindVariable(root, name)) {
        target = &root;
        if (!name.starts_with("%__"))
            Note(name + " is a global symbol");
    }
    if (std::string* existing = FindVariable(*target, name)) {
        *existing = std::move(value);
    } else {
        // Names and values are appended together to keep their indexes equal.
        target->Names().push_back(name);
        target->Values().push_back(std::move(value));
    }
    return true;
}

bool MacroEngine::GetMacroVariable(const std::string& name, std::string& value, PreprocessScope& scope,
                                   const std::string& index) {
    // A reserved name reads as its own text, and index is not used.
    if (IsReservedName(name)) {
        value = name;
        return true;
    }
    if (dialect_.BuiltinValue(name, value))
        return GetListElement(value, index);
    for (PreprocessScope* s = &scope.Owner(); s; s = s->parent) {
        if (const std::string* found = FindVariable(*s, name)) {
            value = *found;
            // The nearest scope holding the name decides: if the list element fails, outer scopes
            // are not tried.
            return GetListElement(value, index);
        }
    }
    return false;
}

bool MacroEngine::IsMacroVariableDefined(const std::string& name, PreprocessScope& scope) {
    std::string value;
    if (dialect_.BuiltinValue(name, value))
        return true;
    for (PreprocessScope* s = &scope.Owner(); s; s = s->parent)
        if (FindVariable(*s, name))
            return true;
    return false;
}

void MacroEngine::NormalizeMacroValue(std::string& value) {
    if (value.empty())
        return;
    // Quoted text is handled first so that it is never evaluated as an expression.
    if (value[0] == '\'') {
        value = NormalizeQuotes(value);
        return;
    }
    int32_t number = 0;
    // A value that evaluates to 16 is stored as the text 16; one that does not evaluate keeps its
    // text.
    if (dialect_.Evaluate(Here(), value, number))
        value = IntToString(number);
}

// Turns 'a''b' into 'ab'. A lone inner quote, as in 'a'b', returns the text unchanged; so does
// 'a'', since the closing quote cannot be half of a pair.
std::string MacroEngine::NormalizeQuotes(const std::string& text) {
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
        return text;
    std::string inner;
    const size_t last = text.size() - 1;
    for (size_t i = 1; i < last; ++i) {
        if (text[i] != '\'') {
            inner += text[i];
        } else if (i + 1 < last && text[i + 1] == '\'') {
            ++i; // a doubled quote is dropped altogether
        } else {
            return text;
        }
    }
    return "'" + inner + "'";
}

// The first quote after the opening one must be the last character, so '' and 'ab' pass while
// 'a''b' does not.
bool MacroEngine::IsQuotedString(std::string_view text) {
    return text.size() >= 2 && text.front() == '\'' && text.back() == '\'' && text.find('\'', 1) == text.size() - 1;
}

} // namespace qor

// The substitution pass: every line the preprocessor writes is scanned for variable
// references (%name, %name(index), with properties) and macro-function calls (NAME(args) or
// NAME), and each is replaced by its value. A token that is neither comes back unchanged,
// so every word of a line can be handed to the resolver.
#include "asm/macro/MacroEngine.h"

#include "asm/base/AsmTextHelpers.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

constexpr char EndMark = '\x02';

// The first field (before the first blank), the operation field (up to the next blank) and
// where the operands begin (the end of the text when there are none).
void SplitFields(std::string_view text, std::string_view& first, std::string_view& operation, size_t& operandStart) {
    const size_t blank = text.find(' ');
    first = text.substr(0, blank);
    operation = {};
    operandStart = text.size();
    if (blank == std::string_view::npos)
        return;
    const size_t next = text.find(' ', blank + 1);
    operation = text.substr(blank + 1, next == std::string_view::npos ? std::string_view::npos : next - blank - 1);
    if (next != std::string_view::npos)
        operandStart = next + 1;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string MacroEngine::TooLongMessage() {
    return "MACRO: text longer than " + std::to_string(MaxTextLength) + " characters";
}

// What ends a name in a substituted line.
constexpr std::array<bool, 256> MacroDelimiters = OperatorByteTable(" +-~!*/<>=&^|(),'");

bool MacroEngine::IsMacroDelimiter(unsigned char c) {
    return MacroDelimiters[c];
}

// What a character is to the check of whether a scan may change a text: a Change starts a
// reference, a call or a property; a Delimiter ends a word, which may name a macro.
constexpr MacroEngine::ScanClassTable ScanClasses = [] {
    MacroEngine::ScanClassTable table{};
    for (size_t c = 0; c < table.size(); ++c)
        if (MacroDelimiters[c])
            table[c] = MacroEngine::ScanClass::Delimiter;
    table['%'] = table['.'] = table[static_cast<unsigned char>(CallOpen)] = MacroEngine::ScanClass::Change;
    return table;
}();

MacroEngine::ScanClassTable MacroEngine::StatementClasses(const MacroDialect& dialect) {
    ScanClassTable table = ScanClasses;
    // A byte the dialect keeps in some places only (alone, but not doubled or after a blank) is
    // left for the dialect to judge with the whole text.
    const auto keptEverywhere = [&dialect](char byte) {
        const char pair[2] = {byte, byte};
        const char afterBlank[2] = {' ', byte};
        return dialect.RelexKeeps(std::string_view(&byte, 1)) && dialect.RelexKeeps(std::string_view(pair, 2)) &&
               dialect.RelexKeeps(std::string_view(afterBlank, 2));
    };
    for (size_t c = 0; c < table.size(); ++c) {
        const char byte = static_cast<char>(c);
        if (byte == ' ')
            table[c] = ScanClass::Blank;
        else if (table[c] != ScanClass::Change && !keptEverywhere(byte))
            table[c] = ScanClass::Relexed;
    }
    return table;
}

MacroEngine::ScanFinding MacroEngine::ScanMayChange(std::string_view work, size_t start,
                                                    const ScanClassTable& classes) const {
    if (work.size() > MaxTextLength)
        return ScanFinding::Change;
    const char* const end = work.data() + work.size();
    const char* word = work.data() + start;
    size_t blanks = 0;
    bool relexed = false;
    for (const char* p = word;; ++p) {
        // Every line passes here: the bytes of a word take one look each.
        while (p != end && classes[static_cast<unsigned char>(*p)] == ScanClass::Word)
            ++p;
        if (p == end)
            break;
        const ScanClass kind = classes[static_cast<unsigned char>(*p)];
        // Most bytes that end a word are delimiters and blanks: the other two take a second look.
        if (kind >= ScanClass::Change) {
            if (kind == ScanClass::Change)
                return ScanFinding::Change;
            relexed = true;
            continue;
        }
        if (kind == ScanClass::Blank && (++blanks > 2 || p + 1 == end || p[1] == ' '))
            relexed = true;
        // The words of a text relexing rewrites are looked up in its relexed form.
        if (!relexed && p > word && FindMacro(std::string_view(word, static_cast<size_t>(p - word))) >= 0)
            return ScanFinding::Change;
        word = p + 1;
    }
    if (relexed)
        return ScanFinding::Relexed;
    return end > word && FindMacro(std::string_view(word, static_cast<size_t>(end - word))) >= 0 ? ScanFinding::Change
                                                                                                 : ScanFinding::Nothing;
}

bool MacroEngine::MayChange(std::string_view statement) {
    if (!dialect_.SubstitutionEnabled() || statement.empty())
        return false;
    const ScanFinding finding = ScanMayChange(statement, 0, statementClasses_);
    if (finding != ScanFinding::Relexed)
        return finding == ScanFinding::Change;
    // The classes tell bytes apart one by one; the dialect may know the whole text kept.
    std::string relexed;
    return ScanMayChange(ScanForm(statement, relexed), 0, ScanClasses) != ScanFinding::Nothing;
}

std::string_view MacroEngine::ScanForm(std::string_view text, std::string& relexed) {
    if (dialect_.RelexKeeps(text))
        return text;
    relexed = dialect_.Relex(text);
    return relexed;
}

bool MacroEngine::ScanStart(std::string_view work, size_t& start) const {
    std::string_view first;
    std::string_view operation;
    SplitFields(work, first, operation, start);
    if (operation.empty()) {
        start = 0;
        return true;
    }
    if (dialect_.NeverSubstituted(first, operation))
        return false;
    const bool isMacro = FindMacro(operation) >= 0;
    const bool isAssignment = StrEqualNoCase(operation, "IS") || StrEqualNoCase(operation, "ISGLOBAL");
    // The variable of IS/ISGLOBAL and the label and name of an invocation stay as written.
    if ((!isMacro && !isAssignment) || (isMacro && !first.empty() && first[0] == '$'))
        start = 0;
    return true;
}

bool MacroEngine::SubstituteLine(std::string& statement, int32_t& outputIndex, PreprocessScope& scope) {
    if (!dialect_.SubstitutionEnabled() || statement.empty())
        return false;
    std::string relexed;
    const std::string_view work = ScanForm(statement, relexed);

    size_t start = 0;
    if (!ScanStart(work, start) || ScanMayChange(work, start, ScanClasses) == ScanFinding::Nothing)
        return false;
    const WorkingFor working(*this, MacroLocation{outputIndex});
    const int32_t lineNumber = std::max(0, dialect_.OutputLineNumber(outputIndex) - 1);
    std::string output = ScanReferences(work, start, lineNumber, scope);
    if (output.size() > MaxTextLength) {
        // Everything the scan replaced is dropped, so that the line cannot grow further.
        ReportError(TooLongMessage());
        output.assign(work.substr(0, start));
    }
    if (output == work)
        return false;
    statement = std::move(output);
    outputIndex = dialect_.WriteSubstitutedLine(outputIndex, statement);
    return true;
}

void MacroEngine::SubstituteText(std::string& text, int32_t lineNumber, PreprocessScope& scope) {
    if (text.empty())
        return;
    std::string relexed;
    const std::string_view work = ScanForm(text, relexed);
    size_t start = 0;
    if (!ScanStart(work, start))
        return;
    if (ScanMayChange(work, start, ScanClasses) == ScanFinding::Nothing) {
        if (work.data() != text.data())
            text = std::move(relexed);
        return;
    }
    text = ScanReferences(work, start, lineNumber, scope);
    if (text.size() > MaxTextLength) {
        ReportError(TooLongMessage());
        text.clear();
    }
}

std::string MacroEngine::ScanReferences(std::string_view work, size_t start, int32_t lineNumber,
                                        PreprocessScope& scope) {
    enum class State { Between, Token, Arguments, AfterArguments };
    std::string output(work.substr(0, start));
    std::string token;
    State state = State::Between;
    int depth = 0;
    const auto flush = [&] {
        ResolveReference(token, lineNumber, scope);
        output += token;
        token.clear();
    };
    // A text past the length bound ends the scan; the caller reports it.
    for (size_t i = start; i < work.size() && output.size() <= MaxTextLength; ++i) {
        const char c = work[i];
        const unsigned char u = static_cast<unsigned char>(c);
        switch (state) {
        case State::Token:
            // %1ABC is %1 followed by ABC: a positional variable has one digit.
            if (token.size() == 2 && token[0] == '%' && IsDigit(token[1]) && c != '.' && c != CallOpen) {
                flush();
                state = State::Between;
                break; // c is taken as between tokens, below
            }
            if (c == '%') {
                flush();
                token = c;
            } else if (IsMacroDelimiter(u)) {
                flush();
                output += c;
                state = State::Between;
            } else if (c == CallOpen) {
                token += c;
                depth = 1;
                state = State::Arguments;
            } else {
                token += c;
            }
            continue;
        case State::Arguments:
            token += c;
            if (c == CallOpen) {
                ++depth;
            } else if (c == CallClose && --depth == 0) {
                state = State::AfterArguments;
            }
            continue;
        case State::AfterArguments:
            if (c == '.') {
                token += c;
                state = State::Token;
            } else {
                flush();
                output += c;
                state = State::Between;
            }
            continue;
        case State::Between:
            break;
        }
        // Between tokens.
        if (IsMacroDelimiter(u)) {
            output += c;
        } else {
            token = c;
            state = State::Token;
        }
    }
    if (state != State::Between && output.size() <= MaxTextLength)
        flush();
    return output;
}

void MacroEngine::ResolveReference(std::string& token, int32_t lineNumber, PreprocessScope& scope) {
    enum class State { Name, Arguments, AfterCall, Property, Parameter };
    // Most tokens are plain words (mnemonics, registers, numbers): a name without call or
    // property is resolved here, without the copies the full scan makes.
    if (std::none_of(token.begin(), token.end(), [](char c) { return c == '.' || c == CallOpen; })) {
        if (token.size() > 1 && token[0] == '%') {
            std::string value;
            if (GetMacroVariable(token, value, scope, std::string()))
                token = std::move(value);
            else
                ReportError("MACRO: " + token + " undefined");
        } else if (const int32_t macro = FindMacro(token); macro >= 0 && !token.empty()) {
            token = CallMacro(Here(), macro, std::string(), lineNumber, lineNumber, scope);
        }
        return;
    }
    const std::string text = token + EndMark;
    std::string name;
    std::string arguments;
    std::string property;
    std::string value;
    State state = State::Name;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool end = i + 1 == text.size();
        switch (state) {
        case State::Name:
            if (end) {
                if (name.size() > 1 && name[0] == '%') {
                    if (GetMacroVariable(name, value, scope, std::string()))
                        token = value;
                    else
                        ReportError("MACRO: " + name + " undefined");
                } else if (const int32_t macro = FindMacro(name); macro >= 0 && !name.empty()) {
                    token = CallMacro(Here(), macro, std::string(), lineNumber, lineNumber, scope);
                }
                return;
            }
            if (c == '.') {
                if (name.empty())
                    return;
                if (name[0] == '%') {
                    if (!GetMacroVariable(name, value, scope, std::string())) {
                        ReportError("MACRO: " + name + " undefined");
                        return;
                    }
                } else {
                    const int32_t macro = FindMacro(name);
                    if (macro < 0)
                        return; // 1.5 or A.B
                    value = CallMacro(Here(), macro, std::string(), lineNumber, lineNumber, scope);
                }
                property.clear();
                state = State::Property;
            } else if (c == CallOpen) {
                if (name.empty())
                    return;
                depth = 1;
                state = State::Arguments;
            } else {
                name += c;
            }
            break;
        case State::Arguments:
            if (end) {
                ReportError("Missing macro function parenthesis");
                token = value;
                return;
            }
            if (c == CallOpen) {
                ++depth;
                arguments += c;
            } else if (c == CallClose) {
                if (--depth > 0) {
                    arguments += c;
                    break;
                }
                SubstituteText(arguments, lineNumber, scope);
                arguments = dialect_.Decode(arguments, false);
                if (name[0] == '%') {
                    if (!GetMacroVariable(name, value, scope, arguments)) {
                        token.clear();
                        return;
                    }
                } else if (const int32_t macro = FindMacro(name); macro >= 0) {
                    value = CallMacro(Here(), macro, arguments, lineNumber, lineNumber, scope);
                } else {
                    dialect_.ReportMessage(Here(), name + ": undefined macro function", -1);
                    return;
                }
                state = State::AfterCall;
            } else {
                arguments += c;
            }
            break;
        case State::AfterCall:
            if (c == '.' && !end) {
                property.clear();
                state = State::Property;
                break;
            }
            token = value;
            return;
        case State::Property:
            if (end) {
                token = ApplyProperty(value, property, lineNumber, scope);
                std::erase(token, EndMark);
                return;
            }
            if (c == '.') {
                value = ApplyProperty(value, property, lineNumber, scope);
                property.clear();
            } else if (c == CallOpen) {
                property += c;
                depth = 1;
                state = State::Parameter;
            } else {
                property += c;
            }
            break;
        case State::Parameter:
            if (end) {
                ReportError("Missing parenthesis in property parameter");
                token = value;
                return;
            }
            property += c;
            if (c == CallOpen) {
                ++depth;
            } else if (c == CallClose && --depth == 0) {
                value = ApplyProperty(value, property, lineNumber, scope);
                state = State::AfterCall;
            }
            break;
        }
    }
}

} // namespace qor

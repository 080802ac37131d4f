// Macro definitions and their expansion: recording a $MACRO body, expanding an invocation
// into the output at the current position with the bounds on nesting, on the expansions of
// one macro within one outermost expansion and on the text a run generates, and binding the
// arguments.
#include "asm/macro/MacroEngine.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <algorithm>

#include <unistd.h>

namespace qor {
namespace {

// The text before the first blank, and the rest with every blank removed.
void SplitNameField(const std::string& text, std::string& first, std::string& rest) {
    const size_t blank = text.find(' ');
    first = text.substr(0, blank);
    rest.clear();
    if (blank == std::string::npos)
        return;
    for (size_t i = blank + 1; i < text.size(); ++i)
        if (text[i] != ' ')
            rest += text[i];
}

} // namespace

size_t MacroEngine::DefineMacro(const MacroSourceLines& source, const std::string& fileName, size_t macroLine) {
    // The $MACRO line is the last line written; the body's reports go to the body line written
    // last.
    const WorkingFor working(*this, MacroLocation{dialect_.OutputIndex()});
    bool problem = false;
    const std::string scanned = dialect_.ScanDefinitionLine(Here(), source.text(macroLine), problem);
    if (problem)
        dialect_.ReportScanProblem(Here());
    int32_t lineNumber = dialect_.OutputLineNumber(dialect_.OutputIndex());

    std::string first;
    std::string name;
    SplitNameField(scanned, first, name);
    bool valid = true;
    if (name.empty()) {
        ReportError("$MACRO, macro name is missing");
        valid = false;
    } else if (!dialect_.ValidateMacroName(Here(), name)) {
        valid = false;
    }
    dialect_.EnableSubstitution();

    MacroDefinition* definition = nullptr;
    if (valid) {
        if (table_.IndexOf(name) >= 0)
            ReportError("$MACRO, redefinition");
        else
            definition = &table_.AddDefinition(name, dialect_.DefiningFile(fileName), lineNumber);
    }

    std::string field;
    std::string rest;
    for (size_t i = macroLine + 1; i < source.count; ++i) {
        const std::string& text = source.text(i);
        ++lineNumber;
        bool ignored = false;
        const MacroLocation written{dialect_.OutputIndex()};
        const std::string lineScanned = dialect_.ScanDefinitionLine(written, text, ignored);
        SplitNameField(lineScanned, field, rest);
        field = AsciiUpperCopy(field);
        if (field.size() >= 2 && field[0] == '%' && !(field[1] >= '0' && field[1] <= '9'))
            dialect_.SetNewOperatorSeen();
        if (field == "$ENDMACRO") {
            dialect_.WriteEndLine(text, static_cast<int32_t>(i + 1));
            return i;
        }
        if (field == "$MACRO") {
            dialect_.ReportError(written, "Can't have $MACRO inside macro definition");
            continue;
        }
        if (definition && !lineScanned.empty())
            definition->body.push_back(MacroRunLine{text, lineNumber});
        dialect_.WriteBodyLine(text, lineNumber);
    }
    dialect_.ReportError(MacroLocation{dialect_.OutputIndex()}, "$MACRO, no $ENDMACRO found");
    return source.count;
}

uint64_t MacroEngine::DefaultGeneratedTextBudget() {
    constexpr uint64_t Floor = uint64_t{64} << 20;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return Floor;
    return std::max(Floor, static_cast<uint64_t>(pages) / 4 * static_cast<uint64_t>(pageSize));
}

bool MacroEngine::EnterExpansion(int32_t macroIndex, const std::vector<MacroRunLine>& lines) {
    if (nesting_ >= MaxNesting) {
        ReportError("Preprocessor stack overflow");
        return false;
    }
    if (table_.GeneratedBoundMet())
        return false;
    uint64_t bytes = 0;
    for (const MacroRunLine& line : lines)
        bytes += line.text.size() + GeneratedLineCost;
    if (table_.GeneratedBytes() + bytes > generatedBudget_) {
        // Reported once per run; every later expansion is refused quietly.
        table_.SetGeneratedBoundMet();
        ReportError("MACRO: expansions generate more than " + std::to_string(generatedBudget_) + " bytes of text");
        return false;
    }
    if (nesting_ == 0) {
        outerMacro_ = macroIndex;
        innerExpansions_.clear();
        outerBoundMet_ = false;
    } else if (macroIndex >= 0) {
        if (outerBoundMet_)
            return false;
        int32_t& count = innerExpansions_[macroIndex];
        if (count >= expansionLimit_) {
            // Reported once per outermost expansion; the rest of it is refused quietly.
            outerBoundMet_ = true;
            const auto name = [this](int32_t index) {
                return index >= 0 ? table_.Definition(index).name : std::string("an expand property");
            };
            ReportError("MACRO: more than " + IntToString(expansionLimit_) + " expansions of " + name(macroIndex) +
                        " within one expansion of " + name(outerMacro_));
            return false;
        }
        ++count;
    }
    table_.CountGenerated(bytes);
    return true;
}

std::string MacroEngine::CallMacro(const MacroLocation& at, int32_t macroIndex, const std::string& arguments,
                                   int32_t lineNumber, int32_t originLine, PreprocessScope& scope) {
    if (macroIndex < 0 || static_cast<size_t>(macroIndex) >= table_.DefinitionCount())
        return std::string();
    const WorkingFor working(*this, at);
    // The body goes to the dialect as recorded: it takes its own copy of the lines it runs.
    const MacroDefinition& definition = table_.Definition(macroIndex);
    if (!EnterExpansion(macroIndex, definition.body))
        return std::string();
    ++nesting_;

    table_.BeginInvocation(macroIndex, originLine, dialect_.OutputIndex(), arguments);
    // The name is copied: the definition table may grow while the body runs.
    const std::string name = definition.name;

    std::string result =
        dialect_.RunLines(definition.body, lineNumber + 1, IntToString(macroIndex), arguments, &scope, true);
    if (result == PreprocessNil)
        result.clear();
    else if (!dialect_.OldSyntax())
        SetMacroVariable("%" + name, result, scope);

    table_.EndInvocation(dialect_.OutputIndex());
    --nesting_;
    return result;
}

std::string MacroEngine::SplitFirstArgument(std::string_view text, std::string& rest) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth <= 0) {
            rest.assign(text.substr(i + 1));
            return std::string(text.substr(0, i));
        }
    }
    rest.clear();
    return std::string(text);
}

void MacroEngine::BindMacroArguments(const std::string& arguments, PreprocessScope& scope) {
    static_assert(PreprocessScope::ArgumentCount == MaxArguments + 1);
    std::string text = dialect_.Lex(arguments);
    std::string* const values = scope.Arguments();
    int count = 0;
    std::string rest;
    while (!text.empty() && count < MaxArguments) {
        values[++count] = SplitFirstArgument(text, rest);
        text.swap(rest);
    }
    values[0] = IntToString(count);
}

} // namespace qor

// The macro language of the assemblers: $MACRO definitions and their expansion as statements
// and as functions, the binding of %0 to %9, the value a call returns, the substitution pass
// that replaces variable references and macro-function calls in every preprocessed line,
// macro variables with their scopes, lists and the properties of values. It runs inside the
// preprocessor, which calls the entry points below from its dispatcher; everything the
// language needs of its assembler goes through the MacroDialect.
#pragma once
#include "asm/macro/MacroDialect.h"
#include "asm/macro/MacroTable.h"
#include "asm/macro/PreprocessScope.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

// The source lines a definition is read from: their count and the text of each.
struct MacroSourceLines {
    size_t count = 0;
    std::function<std::string(size_t)> text;
};

class MacroEngine {
public:
    static constexpr int MaxArguments = 9;
    // Expansions of one macro within one outermost expansion: a macro that calls itself more
    // than once per level stays within the nesting limit but would still expand without end
    // in practice. Expansions that follow one another in the source are not bounded by count.
    static constexpr int32_t DefaultExpansionLimit = 100000;
    // What each generated line costs beyond its text, counted against the generated-text
    // budget.
    static constexpr uint64_t GeneratedLineCost = 64;
    // Nested expansions and expand properties; the preprocessor's own limit is met first.
    static constexpr int MaxNesting = 200;
    // The longest variable value or substituted line: a loop that doubles a value would
    // otherwise exhaust memory long before its iteration limit.
    static constexpr size_t MaxTextLength = size_t{1} << 20;

    // What a byte is to the check of whether a scan may change a text: part of a word, the end
    // of one, a blank between the fields of a statement, the start of a change, or a byte
    // relexing rewrites. The last two, the rare ones, come last.
    enum class ScanClass : unsigned char { Word, Delimiter, Blank, Change, Relexed };
    using ScanClassTable = std::array<ScanClass, 256>;

    MacroEngine(MacroTable& table, MacroDialect& dialect)
        : table_(table), dialect_(dialect), generatedBudget_(DefaultGeneratedTextBudget()),
          statementClasses_(StatementClasses(dialect)) {}
    MacroEngine(const MacroEngine&) = delete;
    MacroEngine& operator=(const MacroEngine&) = delete;

    void SetExpansionLimit(int32_t limit) { expansionLimit_ = limit; }
    // Bytes of generated lines one run may hold; by default a share of the machine's memory.
    void SetGeneratedTextBudget(uint64_t bytes) { generatedBudget_ = bytes; }
    // A quarter of the physical memory, and never less than 64 MiB.
    static uint64_t DefaultGeneratedTextBudget();

    // ---- Definitions and expansion ---------------------------------------------------------
    // Records the definition whose $MACRO line is source line macroLine (already written to
    // the output) and writes its body as disabled lines. Returns the index of the $ENDMACRO
    // line, or the line count when there is none.
    size_t DefineMacro(const MacroSourceLines& source, const std::string& fileName, size_t macroLine);
    int32_t FindMacro(std::string_view name) const { return table_.IndexOf(name); }
    // Expands the macro at the current output position for the call statement at the location;
    // the result is its $RETURN value ("" without one), also stored in the variable % + name.
    std::string CallMacro(const MacroLocation& at, int32_t macroIndex, const std::string& arguments, int32_t lineNumber,
                          int32_t originLine, PreprocessScope& scope);
    // %0 to %9 of a new macro scope.
    void BindMacroArguments(const std::string& arguments, PreprocessScope& scope);
    // The first argument of text (up to the first comma outside parentheses); rest after it.
    static std::string SplitFirstArgument(std::string_view text, std::string& rest);

    // ---- Substitution ----------------------------------------------------------------------
    // Replaces the references in the lexed statement text of output line outputIndex. True
    // when the text changed (the caller splits it again); the output line is then rewritten
    // and outputIndex moves to the line that now holds the statement.
    bool SubstituteLine(std::string& statement, int32_t& outputIndex, PreprocessScope& scope);
    // False when SubstituteLine is sure to leave the lexed statement text as it is, and no word of
    // it names a macro: the form the scan reads holds no reference, call or property. Most
    // lines are in that form already, and the check reads each byte once and copies nothing;
    // a line that is not is relexed, as the scan would relex it.
    bool MayChange(std::string_view statement);
    // The same scan on a text (the arguments of a function call, a property parameter).
    void SubstituteText(std::string& text, int32_t lineNumber, PreprocessScope& scope);
    // One token of a line: a variable reference or a macro call, with index and properties,
    // is replaced by its value; anything else comes back unchanged.
    void ResolveReference(std::string& token, int32_t lineNumber, PreprocessScope& scope);
    static bool IsMacroDelimiter(unsigned char c);

    // ---- Variables -------------------------------------------------------------------------
    bool SetMacroVariable(const std::string& name, std::string value, PreprocessScope& scope);
    // An IS (or, global, ISGLOBAL) statement at the location: the label names the variable, which
    // gets the value in the scope (ISGLOBAL: in the root scope); a missing or malformed name is
    // reported there.
    void AssignStatement(const MacroLocation& at, const std::string& label, std::string value, PreprocessScope& scope,
                         bool global);
    bool GetMacroVariable(const std::string& name, std::string& value, PreprocessScope& scope,
                          const std::string& index);
    // A variable of the scope chain or a built-in value ($IFDEF, $IFNDEF).
    bool IsMacroVariableDefined(const std::string& name, PreprocessScope& scope);
    void NormalizeMacroValue(std::string& value);
    static std::string NormalizeQuotes(const std::string& text);
    static bool IsQuotedString(std::string_view text);

    // ---- Lists and properties --------------------------------------------------------------
    bool GetListElement(std::string& list, const std::string& index);
    std::string CountListElements(const std::string& list);
    int32_t FindListPosition(const std::string& list, const std::string& index);
    std::string ApplyProperty(const std::string& value, const std::string& property, int32_t lineNumber,
                              PreprocessScope& scope);

private:
    // While it lives, the engine works for the statement at the location: a nested expansion
    // works for its own statements and gives the outer one back when it returns.
    class WorkingFor {
    public:
        WorkingFor(MacroEngine& engine, const MacroLocation& at)
            : engine_(engine), outer_(std::exchange(engine.statement_, at)) {}
        ~WorkingFor() { engine_.statement_ = outer_; }
        WorkingFor(const WorkingFor&) = delete;
        WorkingFor& operator=(const WorkingFor&) = delete;

    private:
        MacroEngine& engine_;
        MacroLocation outer_;
    };
    // Where a report goes: the statement the engine works for; before it is handed one (a
    // variable the build predefines), the last line written.
    MacroLocation Here() const {
        return statement_.lineIndex >= 0 ? statement_ : MacroLocation{dialect_.OutputIndex()};
    }
    void ReportError(const std::string& message) { dialect_.ReportError(Here(), message); }

    // Where the scan of a lexed statement text begins; false when it is never substituted.
    bool ScanStart(std::string_view work, size_t& start) const;
    // What the walk of a text from start found: whether the scan could change the text (it holds
    // a variable reference, a call, a property or a word that names a macro, or it is too long;
    // most lines hold none, and the scan would rebuild them unchanged), or, read with
    // StatementClasses, that relexing rewrites it, so that its relexed form decides.
    enum class ScanFinding : unsigned char { Nothing, Change, Relexed };
    ScanFinding ScanMayChange(std::string_view work, size_t start, const ScanClassTable& classes) const;
    // The classes of the bytes of a lexed statement text: a statement relexing keeps is one whose
    // bytes each keep wherever they stand, with single blanks between at most three fields
    // (RelexKeeps), so one walk tells both whether it is relexed and whether the scan may change
    // it.
    static ScanClassTable StatementClasses(const MacroDialect& dialect);
    // The text as the scan reads it: the text itself when relexing keeps it, else its relexed
    // form, held in relexed.
    std::string_view ScanForm(std::string_view text, std::string& relexed);
    // The scan of one text from position start; the references resolved with lineNumber.
    std::string ScanReferences(std::string_view work, size_t start, int32_t lineNumber, PreprocessScope& scope);
    // A nesting level of expansion of the macro (-1: an expand property) that generates the
    // lines; false (with the message of the bound reached) when it may not run.
    bool EnterExpansion(int32_t macroIndex, const std::vector<MacroRunLine>& lines);
    // A property with a parameter list, the parameter already substituted.
    std::string ApplyCallProperty(const std::string& value, const std::string& name, const std::string& parameter);
    std::string Expand(const std::string& value, int32_t lineNumber, PreprocessScope& scope);
    void Note(const std::string& text) { dialect_.ReportMessage(Here(), text, -1); }
    static std::string TooLongMessage();

    MacroTable& table_;
    MacroDialect& dialect_;
    int32_t expansionLimit_ = DefaultExpansionLimit;
    uint64_t generatedBudget_;
    int nesting_ = 0;
    // The outermost expansion under way: its macro, the expansions of each macro begun within
    // it, and whether it has met its bound (reported once, later expansions refused quietly).
    int32_t outerMacro_ = -1;
    std::map<int32_t, int32_t> innerExpansions_;
    bool outerBoundMet_ = false;
    ScanClassTable statementClasses_;
    MacroLocation statement_;
};

} // namespace qor

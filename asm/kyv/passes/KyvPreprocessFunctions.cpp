// Function bookkeeping of relocatable sources while they are preprocessed: FUNC/XFUNC open a
// function (XFUNC also publishes its C-callable name), their parameters and LOCAL variables
// give `$SZPARAM` and `$SZLOCAL` early, so that conditions can use them; LFUNC declarations are
// recorded; ENDFUNC checks that the function returned and closes it.
#include "asm/kyv/passes/KyvPreprocessor.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/passes/KyvLfunc.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"

#include "common/TextHelpers.h"

namespace qor {

namespace {

// Preprocessor sizes: two words for the type "L", one for any other.
int32_t HeaderItemSize(const std::string& type) {
    return StrEqualNoCase(type, "L") ? 2 : 1;
}

} // namespace

void KyvPreprocessor::EnterPreprocessedLocal(const std::string& name, const std::string& type, int32_t offset) {
    LocalVariableTable& locals = locals_;
    locals.names.push_back(name);
    locals.types.push_back(type);
    locals.offsets.push_back(offset);
}

void KyvPreprocessor::OpenFunctionHeader(const KyvSourceLocation& at, const PreprocessStatement& statement,
                                         const AsmSourceLine& line, int32_t lineNumber) {
    output_.ClearRetSeen();
    const bool xfunc = StrEqualNoCase(statement.operation, "XFUNC");
    if (xfunc && !statement.label.empty()) {
        output_.WriteGeneratedLine(" PUBLIC _" + statement.label, line.fileLine);
    }
    OpenFunctionState& open = position_.openFunction;
    open.name = statement.label;
    open.xfuncLine = lineNumber > 0 ? lineNumber : 1;
    locals_.Clear();
    // The C-support and TRACE expansions read the table while the body is preprocessed.
    int32_t offset = 2;
    for (const auto& [name, type] : lexer_.ParameterItems(line.text)) {
        EnterPreprocessedLocal(name, type, offset);
        offset += HeaderItemSize(type);
    }
    symbols_.SetValue(at, "$SZPARAM", offset - 2);
}

void KyvPreprocessor::DeclareLocals(const KyvSourceLocation& at, const AsmSourceLine& line) {
    int32_t size = 0;
    for (const auto& [name, type] : lexer_.ParameterItems(line.text)) {
        EnterPreprocessedLocal(name, type, -1 - size);
        size += HeaderItemSize(type);
    }
    symbols_.SetValue(at, "$SZLOCAL", size);
}

void KyvPreprocessor::OpenLfuncDeclaration(const KyvSourceLocation& at, const PreprocessStatement& statement,
                                           const AsmSourceLine& line, int32_t lineNumber) {
    output_.ClearRetSeen();
    lfunc_.Declare(at, statement, line);
    reporter_.CheckOpenFunctions(at, position_.openFunction);
    OpenFunctionState& open = position_.openFunction;
    open.name = statement.label;
    open.lfuncLine = lineNumber > 0 ? lineNumber : 1;
}

void KyvPreprocessor::CloseFunction(const KyvSourceLocation& at, const PreprocessStatement& statement) {
    OpenFunctionState& open = position_.openFunction;
    std::string upper = statement.operands[0];
    for (char& c : upper)
        c = AsciiToUpper(c);
    if (!output_.RetSeen() && upper.find("NORET") == std::string::npos) {
        if (open.xfuncLine != 0)
            reporter_.ReportMessage(at, "XFUNC: no XRET found", 2);
        else if (open.lfuncLine != 0)
            reporter_.ReportMessage(at, "LFUNC: no RET found", 2);
    }
    if (open.lfuncLine != 0)
        lfunc_.CheckRegisterSaves(at);
    output_.ClearRetSeen();
    open = OpenFunctionState{};
}

} // namespace qor

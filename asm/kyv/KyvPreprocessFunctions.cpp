// Function bookkeeping of relocatable sources while they are preprocessed: FUNC/XFUNC open a
// function (XFUNC also publishes its C-callable name), their parameters and LOCAL variables
// give `$SZPARAM` and `$SZLOCAL` early, so that conditions can use them; LFUNC declarations are
// recorded; ENDFUNC checks that the function returned and closes it.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvPass1.h"

#include "common/TextHelpers.h"

namespace qor {

// Defines a value symbol (flag word 0x41) or sets the one there.
void CAsm16::SetValueSymbol(CAsm16& assembler, std::string_view name, int32_t value) {
    uint32_t word = static_cast<uint32_t>(value);
    uint32_t flags = SymbolFlag::PredefinedValue;
    if (!assembler.LookupSymbol(name, nullptr, nullptr, false, true) ||
        !assembler.LookupSymbol(name, &word, &flags, true, true))
        assembler.DefineSymbol(name, value, SymbolFlag::PredefinedValue, true);
}

namespace {

// Preprocessor sizes: two words for the type "L", one for any other.
int32_t HeaderItemSize(const std::string& type) {
    return StrEqualNoCase(type, "L") ? 2 : 1;
}

} // namespace

void CAsm16::EnterPreprocessedLocal(const std::string& name, const std::string& type, int32_t offset) {
    LocalVariableTable& locals = pass1_->Locals();
    locals.names.push_back(name);
    locals.types.push_back(type);
    locals.offsets.push_back(offset);
}

std::vector<std::pair<std::string, std::string>> CAsm16::ParameterItems(const AsmSourceLine& line) {
    std::string scanned;
    ScanLine(scanned, line.text, true, false);
    std::vector<std::pair<std::string, std::string>> items;
    const std::string operandText = OperandText(scanned);
    std::string_view cursor = operandText;
    std::string item;
    while (NextCommaField(cursor, item)) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos)
            items.emplace_back(item, "s");
        else
            items.emplace_back(item.substr(0, colon), item.substr(colon + 1));
    }
    return items;
}

void CAsm16::OpenFunctionHeader(const PreprocessStatement& statement, const AsmSourceLine& line, int32_t lineNumber) {
    retSeen_ = false;
    const bool xfunc = StrEqualNoCase(statement.operation, "XFUNC");
    if (xfunc && !statement.label.empty()) {
        WriteGeneratedLine(" PUBLIC _" + statement.label, line.fileLine);
    }
    openFunction_.name = statement.label;
    openFunction_.xfuncLine = lineNumber > 0 ? lineNumber : 1;
    pass1_->Locals().Clear();
    // The C-support and TRACE expansions read the table while the body is preprocessed.
    int32_t offset = 2;
    for (const auto& [name, type] : ParameterItems(line)) {
        EnterPreprocessedLocal(name, type, offset);
        offset += HeaderItemSize(type);
    }
    SetValueSymbol(*this, "$SZPARAM", offset - 2);
}

void CAsm16::DeclareLocals(const AsmSourceLine& line) {
    int32_t size = 0;
    for (const auto& [name, type] : ParameterItems(line)) {
        EnterPreprocessedLocal(name, type, -1 - size);
        size += HeaderItemSize(type);
    }
    SetValueSymbol(*this, "$SZLOCAL", size);
}

void CAsm16::OpenLfuncDeclaration(const PreprocessStatement& statement, const AsmSourceLine& line, int32_t lineNumber) {
    retSeen_ = false;
    DeclareLfunc(statement, line);
    CheckOpenFunctions();
    openFunction_.name = statement.label;
    openFunction_.lfuncLine = lineNumber > 0 ? lineNumber : 1;
}

void CAsm16::CloseFunction(const PreprocessStatement& statement) {
    std::string upper = statement.operands[0];
    for (char& c : upper)
        c = AsciiToUpper(c);
    if (!retSeen_ && upper.find("NORET") == std::string::npos) {
        if (openFunction_.xfuncLine != 0)
            ReportMessage("XFUNC: no XRET found", 2);
        else if (openFunction_.lfuncLine != 0)
            ReportMessage("LFUNC: no RET found", 2);
    }
    if (openFunction_.lfuncLine != 0)
        CheckLfuncRegisterSaves();
    retSeen_ = false;
    openFunction_ = OpenFunctionState{};
}

} // namespace qor

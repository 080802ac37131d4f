// Each request of a part goes to the part of the run that owns the answer.
#include "asm/kyv/KyvRunLinks.h"

#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvListing.h"
#include "asm/kyv/KyvMacroLanguage.h"
#include "asm/kyv/KyvPreprocessor.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/KyvWyxInclusion.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/output/KyvSegments.h"

#include <algorithm>

namespace qor {

void KyvRunLinks::ReportError(const std::string& message) {
    a_.Reporter().ReportError(message);
}

bool KyvRunLinks::EvaluateExpression(const std::string& text, AsmValue& result, uint32_t& flags) {
    return a_.Steps().EvaluateExpression(text, result, flags);
}

bool KyvRunLinks::EvaluateValue(std::string_view text, int32_t& value, uint32_t& flags) {
    return a_.Evaluator().Evaluate(text, value, flags, false);
}

bool KyvRunLinks::LookupProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found) {
    return a_.WyxInclusion().LookupProgramSymbol(name, value, flags, found);
}

uint32_t KyvRunLinks::CodeChecksum() {
    const int32_t highest = a_.Segments().HighestCode();
    const size_t end = highest > 0 ? std::min<size_t>(static_cast<size_t>(highest), KyvCodeImage::CodeCells) : 0;
    return a_.Image().Checksum(end);
}

void KyvRunLinks::DeclareExternal(std::string_view name) {
    a_.ObjectWriter().Externals().Add(name);
}

void KyvRunLinks::Scan(std::string& out, std::string_view source) {
    a_.Lexer().ScanLine(out, source, false, false);
}

bool KyvRunLinks::Evaluate(std::string_view text, int32_t& value, uint32_t& kind) {
    return a_.Evaluator().Evaluate(text, value, kind, false);
}

void KyvRunLinks::Error(const std::string& message) {
    a_.Reporter().ReportError(message);
}

void KyvRunLinks::Warning(std::string_view message, int level) {
    a_.Reporter().ReportMessage(message, level);
}

bool KyvRunLinks::IsDefined(std::string_view name, PreprocessScope& scope) {
    KyvSymbolTable& symbols = a_.SymbolTable();
    return symbols.Lookup(name, nullptr, nullptr, false, true) || symbols.Records().Lookup(name) != nullptr ||
           a_.MacroLanguage().Engine().IsMacroVariableDefined(std::string(name), scope);
}

void KyvRunLinks::SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) {
    a_.Steps().SwitchSegment(from, to);
}

void KyvRunLinks::ListFilledByte(std::string_view text) {
    a_.ListingWriter().ListLine(text, -1);
}

void KyvRunLinks::EmitWord(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags) {
    a_.Words().EmitWord(wordAddress, value, expressionText, flags);
}

std::string& KyvRunLinks::PreprocessLines(std::string& result, AsmSourcefile& input, const std::string& fileName,
                                          const std::string& passThrough, const std::string& arguments,
                                          PreprocessScope* caller, bool newScope) {
    return a_.Preprocessor().PreprocessLines(result, input, fileName, passThrough, arguments, caller, newScope);
}

std::string KyvRunLinks::SegmentText() const {
    return a_.Preprocessor().SegmentText();
}

} // namespace qor

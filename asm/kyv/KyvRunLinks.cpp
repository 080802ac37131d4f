// Each request of a part goes to the part of the run that owns the answer.
#include "asm/kyv/KyvRunLinks.h"

#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/passes/KyvPreprocessor.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "asm/macro/MacroEngine.h"

#include <algorithm>

namespace qor {

// Like every method here, this reads to_ without testing it, so Bind must have run first: using an
// empty optional is undefined behaviour.
void KyvRunLinks::ReportError(const KyvSourceLocation& at, const std::string& message) {
    to_->reporter.ReportError(at, message);
}

// Goes through the steps rather than straight to the evaluator, so a replaced step sees the
// request. The default step writes result and flags only on success; on failure the caller's
// values stay as they were.
bool KyvRunLinks::EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& result,
                                     uint32_t& flags) {
    return to_->steps->EvaluateExpression(at, text, result, flags);
}

// Reaches the evaluator directly, so a replaced EvaluateExpression step has no influence on values
// asked for here.
bool KyvRunLinks::EvaluateValue(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& flags) {
    return to_->evaluator.Evaluate(at, text, value, flags, false);
}

bool KyvRunLinks::LookupProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found) {
    return to_->wyx.LookupProgramSymbol(name, value, flags, found);
}

uint32_t KyvRunLinks::CodeChecksum() {
    const int32_t highest = to_->segments.HighestCode();
    // The test for a positive value must come before the cast: -1 as size_t would be huge, and min
    // would then pick the whole image instead of 0 cells. Values above CodeCells are cut to
    // CodeCells.
    const size_t end = highest > 0 ? std::min<size_t>(static_cast<size_t>(highest), KyvCodeImage::CodeCells) : 0;
    return to_->image.Checksum(end);
}

void KyvRunLinks::DeclareExternal(std::string_view name) {
    to_->words.DeclareExternal(name);
}

void KyvRunLinks::Scan(std::string& out, std::string_view source) {
    to_->lexer.ScanLine(out, source, false, false);
}

bool KyvRunLinks::Evaluate(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind) {
    return to_->evaluator.Evaluate(at, text, value, kind, false);
}

bool KyvRunLinks::IsDefined(const KyvSourceLocation& at, std::string_view name, PreprocessScope& scope) {
    KyvSymbolTable& symbols = to_->symbols;
    // Only existence matters, so value and flags are passed as null. The tests stop at the first
    // hit: symbol, then record, then macro variable, and scope counts only for the last.
    return symbols.Lookup(at, name, nullptr, nullptr, false, true) || symbols.Records().Lookup(name) != nullptr ||
           to_->macros.IsMacroVariableDefined(std::string(name), scope);
}

// With the default step the request ends in KyvSegments::Switch; a replaced step can intercept it
// on the way.
void KyvRunLinks::SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) {
    to_->steps->SwitchSegment(from, to);
}

// This class is itself a KyvWordEmitter, so words must be bound to another emitter: bound to this
// object, the call would recurse without end.
void KyvRunLinks::EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                           const std::string& expressionText, uint32_t flags) {
    to_->words.EmitWord(at, wordAddress, value, expressionText, flags);
}

void KyvRunLinks::PairFarAddressRecords() {
    to_->words.PairFarAddressRecords();
}

size_t KyvRunLinks::CodeCells() const {
    return to_->words.CodeCells();
}

bool KyvRunLinks::IsCellWritten(size_t cell) const {
    return to_->words.IsCellWritten(cell);
}

bool KyvRunLinks::ReserveCell(size_t cell) {
    return to_->words.ReserveCell(cell);
}

void KyvRunLinks::ListLine(const KyvSourceLocation& at, std::string_view text, int32_t address) {
    to_->words.ListLine(at, text, address);
}

void KyvRunLinks::ListText(const KyvSourceLocation& at, std::string_view text) {
    to_->words.ListText(at, text);
}

void KyvRunLinks::ListTextAt(const KyvSourceLocation& at, int32_t location, std::string_view text) {
    to_->words.ListTextAt(at, location, text);
}

void KyvRunLinks::ListAreaEnd(const KyvSourceLocation& at, int32_t location) {
    to_->words.ListAreaEnd(at, location);
}

// The emitter's reference is handed on without a copy, so what the caller changes is the emitter's
// own text.
std::string& KyvRunLinks::ListingBuffer() {
    return to_->words.ListingBuffer();
}

void KyvRunLinks::SetListingOff(bool off) {
    to_->words.SetListingOff(off);
}

void KyvRunLinks::SetCompactMacros(bool compact) {
    to_->words.SetCompactMacros(compact);
}

void KyvRunLinks::OpenListingModule(const KyvSourceLocation& at, const std::string& fileName) {
    to_->words.OpenListingModule(at, fileName);
}

const ProgramModuleRef& KyvRunLinks::ListingModule() const {
    return to_->words.ListingModule();
}

// A PreprocessScope built with a null caller owns its variables whatever newScope says; with a
// caller and newScope false it shares the lists of the caller's owner.
std::string& KyvRunLinks::PreprocessLines(std::string& result, AsmSourcefile& input, const std::string& fileName,
                                          const std::string& passThrough, const std::string& arguments,
                                          PreprocessScope* caller, bool newScope) {
    return to_->preprocessor.PreprocessLines(result, input, fileName, passThrough, arguments, caller, newScope);
}

std::string KyvRunLinks::SegmentText() const {
    return to_->preprocessor.SegmentText();
}

bool KyvRunLinks::FixesJumps() {
    return to_->steps->FixesJumps();
}

bool KyvRunLinks::FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement) {
    return to_->steps->FixJumpLine(line, statement);
}

void KyvRunLinks::AddObjectLine(const std::string& line) {
    to_->words.AddObjectLine(line);
}

// Goes through the word emitter although the image is bound too; CodeChecksum, in contrast, reads
// the image directly.
bool KyvRunLinks::PlaceImageWord(uint32_t address, uint32_t word) {
    return to_->words.PlaceImageWord(address, word);
}

int32_t KyvRunLinks::ListingLineCount() const {
    return to_->words.ListingLineCount();
}

void KyvRunLinks::DeclarePublic(std::string_view name, int32_t areaIndex, int32_t value) {
    to_->words.DeclarePublic(name, areaIndex, value);
}

bool KyvRunLinks::IsDeclaredPublic(std::string_view name) const {
    return to_->words.IsDeclaredPublic(name);
}

} // namespace qor

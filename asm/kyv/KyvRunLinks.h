// The links between the parts of a Kyv run: each part is built from the small interfaces it
// needs of the others (a symbol host, operand values, defined names, a segments host, a
// word emitter, a preprocess host, a jump fixer), and this one object answers them by
// handing each request to the part that owns it. It is built first and bound to the parts once
// the assembler has built them all, so that a part built before the one that answers reaches it
// here; the run's steps are read at every request, as a test may replace them.
#pragma once
#include "asm/kyv/front/KyvDefinedNames.h"
#include "asm/kyv/front/KyvJumpFixer.h"
#include "asm/kyv/front/KyvOperandValues.h"
#include "asm/kyv/front/KyvPreprocessHost.h"
#include "asm/kyv/front/KyvSegmentsHost.h"
#include "asm/kyv/front/KyvSymbolHost.h"
#include "asm/kyv/front/KyvWordEmitter.h"

#include <memory>
#include <optional>

namespace qor {

class KyvCodeImage;
class KyvDiagnostics;
class KyvExpressionEvaluator;
class KyvPreprocessor;
class KyvRunSteps;
class KyvSegments;
class KyvStatementLexer;
class KyvSymbolTable;
class KyvWyxInclusion;
class MacroEngine;
class AsmSourceLine;
struct PreprocessStatement;

// The parts that answer.
struct KyvLinkTargets {
    KyvDiagnostics& reporter;
    KyvStatementLexer& lexer;
    KyvExpressionEvaluator& evaluator;
    KyvSymbolTable& symbols;
    KyvSegments& segments;
    KyvCodeImage& image;
    KyvWordEmitter& words;
    KyvWyxInclusion& wyx;
    MacroEngine& macros;
    KyvPreprocessor& preprocessor;
    const std::unique_ptr<KyvRunSteps>& steps;
};

class KyvRunLinks final : public KyvSymbolHost,
                          public KyvOperandValues,
                          public KyvDefinedNames,
                          public KyvSegmentsHost,
                          public KyvWordEmitter,
                          public KyvPreprocessHost,
                          public KyvJumpFixer {
public:
    void Bind(const KyvLinkTargets& targets) { to_.emplace(targets); }

    // KyvSymbolHost
    void ReportError(const KyvSourceLocation& at, const std::string& message) override;
    bool EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& result,
                            uint32_t& flags) override;
    bool EvaluateValue(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& flags) override;
    bool LookupProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found) override;
    uint32_t CodeChecksum() override;
    void DeclareExternal(std::string_view name) override;

    // KyvOperandValues
    void Scan(std::string& out, std::string_view source) override;
    bool Evaluate(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& kind) override;

    // KyvDefinedNames
    bool IsDefined(const KyvSourceLocation& at, std::string_view name, PreprocessScope& scope) override;

    // KyvSegmentsHost
    void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) override;

    // KyvWordEmitter, for the parts built before the word output
    void EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value, const std::string& expressionText,
                  uint32_t flags) override;
    void PairFarAddressRecords() override;
    void AddObjectLine(const std::string& line) override;
    void DeclarePublic(std::string_view name, int32_t areaIndex, int32_t value) override;
    bool IsDeclaredPublic(std::string_view name) const override;
    size_t CodeCells() const override;
    bool IsCellWritten(size_t cell) const override;
    bool ReserveCell(size_t cell) override;
    bool PlaceImageWord(uint32_t address, uint32_t word) override;
    void ListLine(const KyvSourceLocation& at, std::string_view text, int32_t address) override;
    void ListText(const KyvSourceLocation& at, std::string_view text) override;
    void ListTextAt(const KyvSourceLocation& at, int32_t location, std::string_view text) override;
    void ListAreaEnd(const KyvSourceLocation& at, int32_t location) override;
    std::string& ListingBuffer() override;
    void SetListingOff(bool off) override;
    void SetCompactMacros(bool compact) override;
    void OpenListingModule(const KyvSourceLocation& at, const std::string& fileName) override;
    const ProgramModuleRef& ListingModule() const override;
    int32_t ListingLineCount() const override;

    // KyvPreprocessHost, for the macro language built before the preprocessor
    std::string& PreprocessLines(std::string& result, AsmSourcefile& input, const std::string& fileName,
                                 const std::string& passThrough, const std::string& arguments, PreprocessScope* caller,
                                 bool newScope) override;
    std::string SegmentText() const override;

    // KyvJumpFixer, for the preprocessor built before the steps
    bool FixesJumps() override;
    bool FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement) override;

private:
    std::optional<KyvLinkTargets> to_;
};

} // namespace qor

// Wyx programs included in a Kyv source ($INCWYX, $INCWYXDEFLATE). Each statement gets one
// nested CAsm24, driven in step with the Kyv run: the preprocessor loads the Wyx source into
// it, pass 1 runs the Wyx pass 1, takes over its debug records and reserves the image's room,
// pass 2 runs the Wyx pass 2 and places the image (three bytes per Wyx word, or one zFED
// block), its object lines, its listing ('>' lines) and its diagnostics into the Kyv results.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/wyx/WyxInclusionTable.h"
#include "asm/wyx/front/WyxIncluder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct Asm16Options;
class KyvDiagnostics;
class KyvStatementLexer;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class KyvSegments;
class KyvWordEmitter;
class KyvDebugRecords;
class AsmSourceLine;
struct KyvRunInputs;
struct KyvRunParts;
class CAsm24;

class KyvWyxInclusion : public WyxIncluder {
public:
    // The image, object lines and listing of a program go to words.
    KyvWyxInclusion(const KyvRunParts& parts, KyvSegments& segments, KyvWordEmitter& words,
                    KyvDebugRecords& debugRecords);

    // The programs of the run, in statement order.
    WyxInclusionTable& Programs() { return programs_; }

    // The preprocessor side: loads the Wyx source named in a line of the source file; false
    // when it was not found (the assembly then stops as after a missing include file). Each
    // side reports at the location of the inclusion statement, at.
    bool Include(const KyvSourceLocation& at, const AsmSourceLine& line, const std::string& sourceFileName,
                 bool deflate);
    // Pass 1 side: assembles the Wyx program and accounts for its image at the location counter.
    void Pass1(const KyvSourceLocation& at, const AsmSourceLine& line);
    // Pass 2 side: places the image, the Wyx object lines, listing and diagnostics.
    void Pass2(const KyvSourceLocation& at, const std::string& scannedText, const AsmSourceLine& line);
    // A pass that refuses an inclusion statement still moves on to the next program; one
    // refused by pass 1 is skipped by pass 2 as well.
    void Skip(const AsmSourceLine& line);
    // A NAME:symbol reference to a known Wyx program: true when NAME is one (found then tells
    // whether the program defines the symbol).
    bool LookupProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found);

    // What the included programs ask of this run.
    bool LookupIncluderSymbol(std::string_view name, uint32_t* value, uint32_t* flags) const override;
    bool IncluderRelocatable() const override;
    int32_t IncluderWarningLevel() const override;
    int32_t IncluderObjectRecordFormat() const override;

private:
    // The nested assembler of one inclusion, and one of its calls (CAsm24::Mode) for the
    // inclusion statement at the location, with the options it takes before each; its listing
    // lines start after the run's and the given number more.
    std::unique_ptr<CAsm24> NewProgram();
    void Assemble(const KyvSourceLocation& at, CAsm24& wyx, const std::string& text, int mode,
                  int32_t listingLinesBefore);
    // The program's debug records, their symbols (looked up in the program) rewritten as the
    // Kyv debug records name them.
    void TakeDebugRecords(const KyvSourceLocation& at, CAsm24& wyx, const std::vector<std::string>& records);
    // An absolute assembly: the image bytes (the compressed block, or three bytes per Wyx word)
    // at the location counter.
    void PlaceImage(const KyvSourceLocation& at, std::vector<uint8_t> bytes);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvRunInputs& inputs_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    KyvStatementLexer& lexer_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvSegments& segments_;
    KyvWordEmitter& words_;
    KyvDebugRecords& debugRecords_;
    WyxInclusionTable programs_;
    // The inclusion statement whose program is being assembled: a symbol of this run that the
    // program reads is looked up for it.
    KyvSourceLocation includedAt_;
};

} // namespace qor

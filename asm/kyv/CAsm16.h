// The Kyv assembler. One object assembles one source: the build constructs it with its
// environment, sets the options, calls Build with the source lines and then reads the
// results (object text, listing, diagnostic lines, counts, code image) from the classes that hold them.
//
// Build runs a fixed order of steps: preprocess, pass 1, trace FIFO placement, image
// header, object header, pass 2, then the jump-fix repetition, the phase check, the end of
// the object and the totals. The language features plug into that order through the run's
// steps (KyvRunSteps: Preprocess, Pass1Line, Pass2Line, WriteObjectHeader, FinishObject,
// SwitchSegment, EvaluateExpression, FixJumpLine), which a test may replace. The frame itself
// owns the order, the run state (KyvRunState), the keyword tables, the expanded lines and the
// parts that do the work (KyvAssemblerParts, which builds them in order); the build takes the
// results as plain data (TakeResults), and the accessors are for tests.
#pragma once
#include "asm/kyv/KyvAssemblerParts.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunState.h"
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/kyv/passes/KyvMacroLanguage.h"
#include "asm/macro/MacroTable.h"
#include "common/AsmSourcefile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class BuildEnvironment;
class KyvWordEmitter;
class ProgramSymbolDirectory;
class SequentialReadCache;
struct KyvAssemblyResults;
struct KyvSourceLocation;
struct KyvStepParts;
struct TargetProfile;

class CAsm16 {
public:
    // A repeated run must settle within this many runs; jump fixing that does not is reported.
    static constexpr int MaxJumpFixRuns = 8;

    CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
           uint32_t optionWord, SequentialReadCache& readCache);
    ~CAsm16();
    CAsm16(const CAsm16&) = delete;
    CAsm16& operator=(const CAsm16&) = delete;

    Asm16Options options;

    void LoadKeywordTables();
    // Assembles the source. Only preprocessing reads its lines; when neither the build nor a
    // $JUMPFIX in the source asks for jump fixing there is one run, and the lines are dropped once
    // it has read them (the caller's source is left empty).
    void Build(AsmSourcefile& source);
    // Starts a run without a source, at pass 2 with the predefined symbols and `$`, in the
    // segment a module begins in: statements given one at a time then assemble as in a run.
    void BeginRun(bool relocatable);

    // Symbols (see KyvSymbolTable); the Wyx core looks the Kyv symbols up by name.
    KyvSymbolTable& SymbolTable() { return *parts_.symbolTable; }

    // Besides TakeResults, tests read the results from the classes that hold them: listing
    // (ListingWriter), object text (ObjectWriter), diagnostic lines and counts (Reporter), code
    // image (Image), counters and areas (Segments), the $NAME output name (Preprocessor's
    // directives), and the target, kind and code size of the program (Run).
    KyvListing& ListingWriter() { return *parts_.listing; }
    const KyvListing& ListingWriter() const { return *parts_.listing; }

    // The jumps the runs of this Build found out of range; the next run writes them long.
    const std::vector<JumpFixLocation>& PersistentJumpFixes() const { return persistentJumpFixes_.Locations(); }
    bool IsPersistentJumpFix(const std::string& fileName, int32_t line) const {
        return persistentJumpFixes_.Contains(fileName, line);
    }

    KeywordTrie& Keywords() { return keywords_; }

    // The statement front end: source lines to internal statement text, and its message.
    KyvStatementLexer& Lexer() { return *parts_.lexer; }

    // C-support pseudo-instructions and the register tracking of their expansions.
    KyvCSupport& CSupport() { return *parts_.cSupport; }

    // TRACE statements and the trace FIFO of the run.
    KyvTrace& Trace() { return *parts_.trace; }

    // LFUNC declarations and their call wrappers.
    KyvLfunc& Lfunc() { return *parts_.lfunc; }

    // The preprocessor, which writes the expanded source the passes read.
    KyvPreprocessor& Preprocessor() { return *parts_.preprocessor; }
    // Expressions of the statements, in the syntax the source chose.
    KyvExpressionEvaluator& Evaluator() { return *parts_.evaluator; }

    // Pass 2's instruction encoder and its operand fields.
    KyvEncoder& Encoder() { return *parts_.encoder; }

    // The steps of a run; every caller takes them through here, so installed steps replace
    // the assembler's own for the whole run. Steps are built from the parts they drive.
    KyvRunSteps& Steps() { return *steps_; }
    void SetRunSteps(std::unique_ptr<KyvRunSteps> steps);
    KyvStepParts StepParts();

    // The results of the last Build as plain data; the reporter's lines and the object text move
    // into them, and the expanded source when asked for.
    KyvAssemblyResults TakeResults(bool keepExpandedSource = false);

    // The scalar state of the run, which the components and installed steps read and set; it
    // also answers what the run's target is.
    KyvRunState& Run() { return run_; }
    const KyvRunState& Run() const { return run_; }

    // The location counter with its segments and areas, and the two passes that move it.
    KyvSegments& Segments() { return *parts_.segments; }
    KyvPass1& Pass1() { return *parts_.pass1; }
    KyvPass2& Pass2() { return *parts_.pass2; }

    // The reporter: diagnostic lines and counts of the run.
    KyvDiagnostics& Reporter() { return *parts_.reporter; }
    const KyvDiagnostics& Reporter() const { return *parts_.reporter; }

    // The object text of a relocatable module, and the debug records pass 1 collects for it.
    KyvObjectWriter& ObjectWriter() { return *parts_.objectWriter; }
    const KyvObjectWriter& ObjectWriter() const { return *parts_.objectWriter; }
    KyvDebugRecords& DebugRecordWriter() { return *parts_.debugRecords; }

    // What the language-feature classes reach of a run: the expanded source the passes read
    // (after Build: of the last run), and what the build gave the run to read from.
    AsmSourcefile& ExpandedLines() { return lines_; }
    KyvRunInputs& Inputs() { return inputs_; }
    // The code image of an absolute assembly and the cells the run wrote.
    KyvCodeImage& Image() { return *parts_.image; }
    const KyvCodeImage& Image() const { return *parts_.image; }
    // Where pass 2's words go: the image, or the object's records inside an area.
    KyvWordEmitter& Words();
    // The files $EMBED statements placed: pass 1 reads them, pass 2 emits their words.
    EmbeddedFileList& EmbeddedFiles() { return embedded_; }

    // Wyx programs included in the source.
    KyvWyxInclusion& WyxInclusion() { return *parts_.wyx; }

    // The macro language: its definitions and expansions, its Kyv side and its engine.
    KyvMacroLanguage& MacroLanguage() { return *parts_.macroLanguage; }

private:
    void RunOnce(AsmSourcefile& source);
    // Where the reports about a whole run go: the last line of the expanded source, in the file
    // the run read last.
    KyvSourceLocation EndOfSource();

    KyvRunInputs inputs_;
    KyvRunState run_;

    AsmSourcefile lines_;
    KeywordTrie keywords_;
    EmbeddedFileList embedded_;
    // The parameters and locals of the open XFUNC, the trace FIFO and the macro definitions with
    // their expansions: state that more than one part reads.
    LocalVariableTable locals_;
    TraceFifoState traceFifo_;
    MacroTable macroTable_;
    KyvJumpFixes persistentJumpFixes_;
    // The parts, built from the state above; the steps, built from the parts and this frame.
    KyvAssemblerParts parts_;
    std::unique_ptr<KyvRunSteps> steps_;
};

} // namespace qor

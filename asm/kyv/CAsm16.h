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
// parts that do the work. It builds each part from the parts it reads, in order, and binds the
// links (KyvRunLinks) that answer for the parts built later; the accessors are for the build
// that reads the results and for tests.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/base/SymbolHashMap.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvOperand.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunState.h"
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/kyv/passes/KyvMacroLanguage.h"
#include "asm/macro/MacroTable.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/AsmSourcefile.h"
#include "common/TargetProfile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qor {

class BuildEnvironment;
class CAsm24;
class KyvCSupport;
class KyvCodeImage;
class KyvDebugRecords;
class KyvDiagnostics;
class KyvEncoder;
class KyvExpressionEvaluator;
class KyvLfunc;
class KyvListing;
class KyvNestedWrapperAssembler;
class KyvObjectWriter;
class KyvPass1;
class KyvPass2;
class KyvPreprocessOutput;
class KyvPreprocessor;
struct KyvPassParts;
struct KyvRunParts;
struct KyvStepParts;
class KyvRunLinks;
class KyvRunSteps;
class KyvSegments;
class KyvStatementLexer;
class KyvSymbolTable;
class KyvTrace;
class KyvWordEmitter;
class KyvWordOutput;
class KyvWyxInclusion;
class SequentialReadCache;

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
    KyvSymbolTable& SymbolTable() { return *symbolTable_; }

    // The results are read from the classes that hold them: listing (ListingWriter), object text
    // (ObjectWriter), diagnostic lines and counts (Reporter), code image (Image), counters and
    // areas (Segments), the $NAME output name (Preprocessor's directives), and the target, kind
    // and code size of the program (Run).
    KyvListing& ListingWriter() { return *listing_; }
    const KyvListing& ListingWriter() const { return *listing_; }

    // The jumps the runs of this Build found out of range; the next run writes them long.
    const std::vector<JumpFixLocation>& PersistentJumpFixes() const { return persistentJumpFixes_.Locations(); }
    bool IsPersistentJumpFix(const std::string& fileName, int32_t line) const {
        return persistentJumpFixes_.Contains(fileName, line);
    }

    KeywordTrie& Keywords() { return keywords_; }

    // The statement front end: source lines to internal statement text, and its message.
    KyvStatementLexer& Lexer() { return *lexer_; }

    // C-support pseudo-instructions and the register tracking of their expansions.
    KyvCSupport& CSupport() { return *cSupport_; }

    // TRACE statements and the trace FIFO of the run.
    KyvTrace& Trace() { return *trace_; }

    // LFUNC declarations and their call wrappers.
    KyvLfunc& Lfunc() { return *lfunc_; }

    // The preprocessor, which writes the expanded source the passes read.
    KyvPreprocessor& Preprocessor() { return *preprocessor_; }
    // Expressions of the statements, in the syntax the source chose.
    KyvExpressionEvaluator& Evaluator() { return *evaluator_; }

    // Pass 2's instruction encoder and its operand fields.
    KyvEncoder& Encoder() { return *encoder_; }

    // The steps of a run; every caller takes them through here, so installed steps replace
    // the assembler's own for the whole run. Steps are built from the parts they drive.
    KyvRunSteps& Steps() { return *steps_; }
    void SetRunSteps(std::unique_ptr<KyvRunSteps> steps);
    KyvStepParts StepParts();

    // The scalar state of the run, which the components and installed steps read and set; it
    // also answers what the run's target is.
    KyvRunState& Run() { return run_; }
    const KyvRunState& Run() const { return run_; }

    // The location counter with its segments and areas, and the two passes that move it.
    KyvSegments& Segments() { return *segments_; }
    KyvPass1& Pass1() { return *pass1_; }
    KyvPass2& Pass2() { return *pass2_; }

    // The reporter: diagnostic lines and counts of the run.
    KyvDiagnostics& Reporter() { return *reporter_; }
    const KyvDiagnostics& Reporter() const { return *reporter_; }

    // The object text of a relocatable module, and the debug records pass 1 collects for it.
    KyvObjectWriter& ObjectWriter() { return *objectWriter_; }
    const KyvObjectWriter& ObjectWriter() const { return *objectWriter_; }
    KyvDebugRecords& DebugRecordWriter() { return *debugRecordWriter_; }

    // What the language-feature classes reach of a run: the expanded source the passes read
    // (after Build: of the last run), and what the build gave the run to read from.
    AsmSourcefile& ExpandedLines() { return lines_; }
    KyvRunInputs& Inputs() { return inputs_; }
    // The code image of an absolute assembly and the cells the run wrote.
    KyvCodeImage& Image() { return *image_; }
    const KyvCodeImage& Image() const { return *image_; }
    // Where pass 2's words go: the image, or the object's records inside an area.
    KyvWordEmitter& Words();
    // The files $EMBED statements placed: pass 1 reads them, pass 2 emits their words.
    EmbeddedFileList& EmbeddedFiles() { return embedded_; }

    // Wyx programs included in the source.
    KyvWyxInclusion& WyxInclusion() { return *wyx_; }

    // The macro language: its definitions and expansions, its Kyv side and its engine.
    KyvMacroLanguage& MacroLanguage() { return *macroLanguage_; }

private:
    // The reset at the start of every run.
    void ResetRun();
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
    // What the parts ask of each other; built first, as the parts are built from it. The parts
    // follow in the order they are built: each holds the parts it uses, built before it.
    std::unique_ptr<KyvRunLinks> links_;
    std::unique_ptr<KyvStatementLexer> lexer_;
    std::unique_ptr<KyvDiagnostics> reporter_;
    std::unique_ptr<KyvSymbolTable> symbolTable_;
    std::unique_ptr<KyvExpressionEvaluator> evaluator_;
    // The front end as the features and passes read it.
    std::unique_ptr<KyvRunParts> parts_;
    std::unique_ptr<KyvPreprocessOutput> output_;
    std::unique_ptr<KyvSegments> segments_;
    std::unique_ptr<KyvDebugRecords> debugRecordWriter_;
    std::unique_ptr<KyvObjectWriter> objectWriter_;
    std::unique_ptr<KyvListing> listing_;
    std::unique_ptr<KyvCodeImage> image_;
    std::unique_ptr<KyvWordOutput> words_;
    std::unique_ptr<KyvTrace> trace_;
    std::unique_ptr<KyvEncoder> encoder_;
    // C-support and LFUNC state (kept over the runs of the jump-fix repetition).
    std::unique_ptr<KyvCSupport> cSupport_;
    std::unique_ptr<KyvNestedWrapperAssembler> wrapperAssembler_;
    std::unique_ptr<KyvLfunc> lfunc_;
    std::unique_ptr<KyvWyxInclusion> wyx_;
    std::unique_ptr<KyvMacroLanguage> macroLanguage_;
    std::unique_ptr<KyvPreprocessor> preprocessor_;
    std::unique_ptr<KyvPassParts> passParts_;
    std::unique_ptr<KyvPass1> pass1_;
    std::unique_ptr<KyvPass2> pass2_;
    std::unique_ptr<KyvRunSteps> steps_;

    KyvJumpFixes persistentJumpFixes_;
};

} // namespace qor

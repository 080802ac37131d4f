// The parts of one Kyv assembler. They are built in order, each from the run's state and the
// parts built before it; the links (KyvRunLinks) answer for the parts built later once the
// frame binds them. The frame (CAsm16) holds the run's state, drives the parts in the order of
// a run and reads their results here.
#pragma once
#include <memory>

namespace qor {

class AsmSourcefile;
class EmbeddedFileList;
class KeywordTrie;
class KyvCSupport;
class KyvCodeImage;
class KyvDebugRecords;
class KyvDiagnostics;
class KyvEncoder;
class KyvExpressionEvaluator;
class KyvJumpFixes;
class KyvLfunc;
class KyvListing;
class KyvMacroLanguage;
class KyvObjectWriter;
class KyvPass1;
class KyvPass2;
class KyvPreprocessOutput;
class KyvPreprocessor;
class KyvRunLinks;
class KyvRunSteps;
class KyvSegments;
struct KyvSourceLocation;
class KyvStatementLexer;
class KyvSymbolTable;
class KyvTrace;
class KyvWordOutput;
class KyvWrapperAssembler;
class KyvWyxInclusion;
class MacroTable;
struct Asm16Options;
struct KyvAssemblyResults;
struct KyvPassParts;
struct KyvRunInputs;
struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct KyvRunParts;
struct KyvRunTotals;
struct LocalVariableTable;
struct SymbolRecord;
struct TraceFifoState;

// The state of a run that the frame holds and more than one part reads.
struct KyvRunData {
    KyvRunInputs& inputs;
    // The run state (KyvRunState), piece by piece: a part is handed only the pieces it reads.
    KyvChipState& chip;
    KyvModuleSwitches& switches;
    KyvPassPosition& position;
    KyvRunTotals& totals;
    Asm16Options& options;
    // The expanded source the passes read.
    AsmSourcefile& lines;
    KeywordTrie& keywords;
    EmbeddedFileList& embedded;
    // The parameters and locals of the open XFUNC, the trace FIFO and the macro definitions.
    LocalVariableTable& locals;
    TraceFifoState& traceFifo;
    MacroTable& macroTable;
    // The jumps earlier runs of the build found out of range.
    KyvJumpFixes& persistentJumpFixes;
    // Assembles the wrappers of the run's LFUNC declarations.
    KyvWrapperAssembler& wrapperAssembler;
};

struct KyvAssemblerParts {
    // The runs of a build that jump fixing repeats must settle within this many; jump fixing
    // that does not is reported.
    static constexpr int MaxJumpFixRuns = 8;

    explicit KyvAssemblerParts(const KyvRunData& data);
    ~KyvAssemblerParts();
    KyvAssemblerParts(const KyvAssemblerParts&) = delete;
    KyvAssemblerParts& operator=(const KyvAssemblerParts&) = delete;

    // Binds the links to the parts, the steps included; the steps are followed where they are
    // held, so that steps installed later replace them for the links too.
    void BindLinks();
    // The settings of a build taken from the options, before its first run.
    void BeginBuild();
    // The reset at the start of every run.
    void ResetRun();
    // After pass 1: the trace FIFO is placed and the image header written; then pass 2 starts,
    // with `$` at 0 and the listing's first line, listed after the last source line `end`.
    void BetweenPasses(SymbolRecord& dollar, const KyvSourceLocation& end);
    // After the last run: the totals line closes the listing (after the last source line `end`)
    // and the reporter's lines, the code is trimmed to its final size and the segments' first
    // origins are settled.
    void EndBuild(const KyvSourceLocation& end);
    // The results of the build as plain data; the reporter's lines and the object text move
    // into them, and the expanded source when asked for.
    KyvAssemblyResults TakeResults(bool keepExpandedSource);

    KyvRunData data;
    // What the parts ask of each other; built first, as the parts are built from it. The parts
    // follow in the order they are built: each holds the parts it uses, built before it.
    std::unique_ptr<KyvRunLinks> links;
    std::unique_ptr<KyvStatementLexer> lexer;
    std::unique_ptr<KyvDiagnostics> reporter;
    std::unique_ptr<KyvSymbolTable> symbolTable;
    std::unique_ptr<KyvExpressionEvaluator> evaluator;
    // The front end as the features and passes read it.
    std::unique_ptr<KyvRunParts> front;
    std::unique_ptr<KyvPreprocessOutput> output;
    std::unique_ptr<KyvSegments> segments;
    std::unique_ptr<KyvDebugRecords> debugRecords;
    std::unique_ptr<KyvObjectWriter> objectWriter;
    std::unique_ptr<KyvListing> listing;
    std::unique_ptr<KyvCodeImage> image;
    std::unique_ptr<KyvWordOutput> words;
    std::unique_ptr<KyvTrace> trace;
    std::unique_ptr<KyvEncoder> encoder;
    // C-support and LFUNC state (kept over the runs of the jump-fix repetition).
    std::unique_ptr<KyvCSupport> cSupport;
    std::unique_ptr<KyvLfunc> lfunc;
    std::unique_ptr<KyvWyxInclusion> wyx;
    std::unique_ptr<KyvMacroLanguage> macroLanguage;
    std::unique_ptr<KyvPreprocessor> preprocessor;
    std::unique_ptr<KyvPassParts> passParts;
    std::unique_ptr<KyvPass1> pass1;
    std::unique_ptr<KyvPass2> pass2;
    // The steps of a run, which the frame builds from the parts and itself; a test may install
    // its own. Every caller takes them here.
    std::unique_ptr<KyvRunSteps> steps;
};

} // namespace qor

// The Kyv assembler. One object assembles one source: the build constructs it with its
// environment, sets the options, calls Build with the source lines and then takes the results
// (object text, listing, diagnostic lines, counts, code image) as plain data or reads them from
// the parts that hold them.
//
// Build runs a fixed order of steps: preprocess, pass 1, trace FIFO placement, image
// header, object header, pass 2, then the jump-fix repetition, the phase check, the end of
// the object and the totals. The language features plug into that order through the run's
// steps (KyvRunSteps: Preprocess, Pass1Line, Pass2Line, WriteObjectHeader, FinishObject,
// SwitchSegment, EvaluateExpression, FixJumpLine), which a test may replace. The frame itself
// owns the order, the run state (KyvRunState), the keyword tables, the expanded lines and the
// parts that do the work (KyvAssemblerParts, which builds them in order); the build takes the
// results as plain data (TakeResults), and tests reach the parts (Parts).
#pragma once
#include "asm/kyv/KyvAssemblerParts.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvJumpFixes.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "asm/kyv/passes/EmbeddedFileList.h"
#include "asm/macro/MacroTable.h"
#include "common/AsmSourcefile.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qor {

class BuildEnvironment;
class ProgramSymbolDirectory;
class SequentialReadCache;
class KyvWrapperAssembler;
struct KyvAssemblyResults;
struct KyvRunState;
struct KyvSourceLocation;
struct KyvStepParts;
struct TargetProfile;

class CAsm16 {
public:
    CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
           uint32_t optionWord, SequentialReadCache& readCache);
    ~CAsm16();
    CAsm16(const CAsm16&) = delete;
    CAsm16& operator=(const CAsm16&) = delete;

    Asm16Options options;

    void LoadKeywordTables();
    // Loads the source given to Build anew into an empty source; false when it cannot be read or
    // is no longer what was read first.
    using SourceLoader = std::function<bool(AsmSourcefile&)>;
    // Assembles the source. Only preprocessing reads its lines; when neither the build nor a
    // $JUMPFIX in the source asks for jump fixing there is one run, and the lines are dropped once
    // it has read them (the caller's source is left empty). With a loader, each run uses the
    // source up as it reads it, and a run that jump fixing repeats loads it anew.
    void Build(AsmSourcefile& source, const SourceLoader& reload = {});
    // Starts a run without a source, at pass 2 with the predefined symbols and `$`, in the
    // segment a module begins in: statements given one at a time then assemble as in a run.
    void BeginRun(bool relocatable);

    // The parts that do the work and the run's state they share (KyvAssemblerParts::data), with
    // the run's steps: the build reads the listing, reporter and object writer here while it
    // writes their files, and a test reaches any part here.
    KyvAssemblerParts& Parts() { return parts_; }

    // Installs steps that replace the assembler's own for the whole run (every caller takes the
    // steps from the parts). Steps are built from the parts they drive.
    void SetRunSteps(std::unique_ptr<KyvRunSteps> steps);
    KyvStepParts StepParts();

    // The results of the last Build as plain data; the reporter's lines and the object text move
    // into them, and the expanded source when asked for.
    KyvAssemblyResults TakeResults(bool keepExpandedSource = false);

private:
    // useUp: preprocessing uses the source up (KyvPreprocessor::UseUpSource). Gives where the
    // run's passes ended: after the last expanded line.
    KyvSourceLocation RunOnce(AsmSourcefile& source, bool useUp);
    // Where the reports about a whole run go: the last line of the expanded source, in the file
    // the run read last.
    KyvSourceLocation EndOfSource();
    // The assembler of a run's LFUNC wrappers: another Kyv assembler, nested in this one, with the
    // environment, program symbol directory and read cache the run was given.
    static std::unique_ptr<KyvWrapperAssembler> NestedWrapperAssembler(KyvRunInputs& inputs);

    KyvRunInputs inputs_;
    // Held apart, so that what includes the frame sees none of it: each part is handed the
    // pieces it reads.
    std::unique_ptr<KyvRunState> run_;

    AsmSourcefile lines_;
    KeywordTrie keywords_;
    EmbeddedFileList embedded_;
    // The parameters and locals of the open XFUNC, the trace FIFO and the macro definitions with
    // their expansions: state that more than one part reads.
    LocalVariableTable locals_;
    TraceFifoState traceFifo_;
    MacroTable macroTable_;
    KyvJumpFixes persistentJumpFixes_;
    std::unique_ptr<KyvWrapperAssembler> wrapperAssembler_;
    // The parts, built from the state above; their steps are built from the parts and this frame.
    KyvAssemblerParts parts_;
};

} // namespace qor

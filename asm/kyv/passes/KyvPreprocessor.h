// The Kyv preprocessor: expands a source into the line array the passes read. One recursive
// call (PreprocessLines) runs over a line array (the main source, an include file, a
// conditional block, a macro body); the $-directives and the conditional blocks and loops have
// classes of their own, the language features (macros, TRACE, C support, LFUNC, Wyx inclusion)
// are called at the points the dispatcher names. The state is that of one run: a repeated run
// of the jump fixer starts it afresh.
#pragma once
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/passes/KyvConditionals.h"
#include "asm/kyv/passes/KyvDirectives.h"
#include "asm/kyv/passes/KyvIncludeFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class KyvDiagnostics;
class KyvStatementLexer;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class AsmSourceLine;
class AsmSourcefile;
class KeywordTrie;
class KyvCSupport;
class KyvLfunc;
class KyvPreprocessOutput;
class KyvDefinedNames;
class KyvJumpFixer;
class KyvJumpFixes;
class KyvOperandValues;
class KyvTrace;
class KyvWyxInclusion;
class MacroEngine;
struct KyvRunParts;

// What the preprocessor works with beyond the front end: where it writes, the macro engine,
// the language features it hands statements to, the locals of the open function that it enters
// for the expansions of its body, what the conditionals evaluate and look up, and the jump
// fixer with the locations the earlier runs found.
struct KyvPreprocessorParts {
    KyvPreprocessOutput& output;
    MacroEngine& macros;
    KyvLfunc& lfunc;
    KyvTrace& trace;
    KyvCSupport& cSupport;
    KyvWyxInclusion& wyx;
    LocalVariableTable& locals;
    KyvOperandValues& values;
    KyvDefinedNames& names;
    KyvJumpFixer& jumpFixer;
    const KyvJumpFixes& persistentJumpFixes;
};

class KyvPreprocessor {
public:
    KyvPreprocessor(const KyvRunParts& parts, const KyvPreprocessorParts& with);
    ~KyvPreprocessor();

    // Expands the main source into the assembler's (empty) line array.
    void Run(AsmSourcefile& source, const std::string& fileName);
    // Whether the runs that follow may use up the main source: its lines then move into the
    // expanded source instead of being copied, and the lines passed are freed, so that the two
    // are not held whole at once. The caller reads the source no more after such a run.
    void UseUpSource(bool useUp) { useUpSource_ = useUp; }
    // One call over input lines: the main source (no caller), an include file, a conditional
    // block or a macro body. Returns result, "%nil%" unless a $RETURN set it. The input stays
    // as it is.
    std::string& PreprocessLines(std::string& result, AsmSourcefile& input, const std::string& fileName,
                                 const std::string& passThrough, const std::string& arguments, PreprocessScope* caller,
                                 bool newScope) {
        return ReadLines(result, input, false, fileName, passThrough, arguments, caller, newScope);
    }
    // Splits internal statement text and looks up the keywords of label and operation.
    void SplitForDispatch(const std::string& text, PreprocessStatement& statement) const;

    // The file the lines being read come from.
    const std::string& FileName() const { return fileName_; }
    // After a nested file: the next line names the includer again.
    void ReturnToIncluder(const std::string& includer);
    // The segment (absolute) or area (relocatable) the lines read so far switched to, as
    // %__segment gives it: pass 1 runs only later, so the passes' state cannot tell.
    std::string SegmentText() const;
    // Nested calls now open (0 between runs).
    int Depth() const { return depth_; }
    const KyvDirectives& Directives() const { return directives_; }
    KyvConditionals& Conditionals() { return conditionals_; }
    // A statement at (fileName, zero-based lineIndex) whose jump an earlier run found out of
    // range is written in its long form (with the statement itself kept as a disabled line).
    // 1 when it wrote them.
    int JumpFix(const std::string& fileName, int32_t lineIndex, const PreprocessStatement& statement,
                const AsmSourceLine& line);

private:
    // PreprocessLines; with useUp, the input is read once and not read again by the caller: a
    // line that nothing reads again moves to the output, and the lines passed are freed.
    std::string& ReadLines(std::string& result, AsmSourcefile& input, bool useUp, const std::string& fileName,
                           const std::string& passThrough, const std::string& arguments, PreprocessScope* caller,
                           bool newScope);
    // The '%' build defines and symbols, before the first line of the main source.
    void DefineBuildSymbols(const std::string& fileName, PreprocessScope& scope);
    // The line's place in the file it comes from; placedAnew: the line names the file (the
    // first line of a file, the first after a nested one).
    void PlaceLine(AsmSourceLine& line, const std::string& fileName, int32_t lineNumber, bool placedAnew) const;
    // The last output line is the current one; a lexer problem of its statement is reported
    // there, once.
    void WrittenLine(const std::string& lexMessage);
    // The run of a skipped branch's lines that the line written last ends (CopySkippedRun) takes
    // that line too, now that the next line is about to be written in its place, and with it
    // the statement that opened the branch's block when it stands right before the run: the
    // passes only list them. The opening statement of a file (it names the file) joins only
    // when the next line names its file again (namedNext) and no debug records are written,
    // the one thing the passes do with a file's name but open the listing's module. So does an
    // $INCLUDE statement that the run's lines and the runs before them all come from, as a run
    // of its own ahead of them.
    void FoldWrittenRun(bool namedNext);
    // The location of the last output line, in the file being read: where a report of the whole
    // call goes (a call nested too deep, a $DO left open at its end).
    KyvSourceLocation LastWrittenLine();
    // A scanned line that goes to the output and nothing else: no feature that reads every
    // statement is active, nothing in it is substituted, and its label and operation are no
    // words the dispatcher or a feature acts on.
    bool OnlyCopied(std::string_view scanned) const;
    // Substitutes macro variables in the written line; a rewritten line is read again into copy,
    // scanned and statement, and outputIndex moves to it.
    void SubstituteMacros(PreprocessStatement& statement, AsmSourceLine& copy, std::string& scanned,
                          int32_t& outputIndex, PreprocessScope& scope);
    // $MACRO at input[index]: returns the index of its $ENDMACRO, where the line loop goes on.
    int32_t DefineMacro(AsmSourcefile& input, int32_t index);
    // The EXTRN lines and LFUNC wrappers after the last line of the main source.
    void FinishMainSource(int32_t lineNumber);
    // $INCWYX and $INCWYXDEFLATE: the Wyx program named in the line is loaded; false when it was
    // not found (the assembly then stops). These and the function bookkeeping report at the
    // statement's location, at.
    bool IncludeWyx(const KyvSourceLocation& at, const AsmSourceLine& line, bool deflate);
    bool IncludeFile(const KyvSourceLocation& at, const PreprocessStatement& statement, const AsmSourceLine& line,
                     const std::string& passThrough, PreprocessScope& scope);

    // Function bookkeeping of relocatable sources (KyvPreprocessFunctions.cpp).
    void OpenFunctionHeader(const KyvSourceLocation& at, const PreprocessStatement& statement,
                            const AsmSourceLine& line, int32_t lineNumber);
    void DeclareLocals(const KyvSourceLocation& at, const AsmSourceLine& line);
    void EnterPreprocessedLocal(const std::string& name, const std::string& type, int32_t offset);
    void CloseFunction(const KyvSourceLocation& at, const PreprocessStatement& statement);
    void OpenLfuncDeclaration(const KyvSourceLocation& at, const PreprocessStatement& statement,
                              const AsmSourceLine& line, int32_t lineNumber);

    // Segments and areas (KyvPreprocessSegments.cpp).
    // SEGMENT and .area statements, reporting at the statement's location, at.
    void TranslateSegment(const KyvSourceLocation& at, const PreprocessStatement& statement, int32_t lineNumber);
    void CheckAreaStatement(const KyvSourceLocation& at, const PreprocessStatement& statement, int32_t lineNumber);
    // Follow the switches pass 1 will make: SEGMENT of an absolute source and .area of a
    // relocatable one (its raw line text, read as pass 1 reads it).
    void TrackAbsoluteSegment(std::string_view name);
    void TrackArea(std::string_view rawText);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KeywordTrie& keywords_;
    KyvStatementLexer& lexer_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvPreprocessOutput& output_;
    MacroEngine& macros_;
    KyvLfunc& lfunc_;
    KyvTrace& trace_;
    KyvCSupport& cSupport_;
    LocalVariableTable& locals_;
    KyvJumpFixer& jumpFixer_;
    const KyvJumpFixes& persistentJumpFixes_;
    KyvWyxInclusion& wyx_;
    KyvConditionals conditionals_;
    KyvDirectives directives_;
    int32_t depth_ = 0;
    bool useUpSource_ = false;
    bool stopped_ = false;
    bool fileChanged_ = false;
    std::string fileName_;
    std::string segmentName_;
    std::vector<std::string> segmentStack_;
    int32_t segment_ = 0; // CODE
    std::string areaName_;
    std::vector<std::string> areaStack_;
    KyvIncludeFiles includeFiles_;
    // The lines of the include file being read at each depth, kept from one include to the
    // next: a source that includes a small file thousands of times would otherwise get and
    // free a block of lines for each.
    std::vector<std::unique_ptr<AsmSourcefile>> includeLines_;
    // The line written last ends a run of skipped lines and nothing has pointed at it since: it
    // joins the run when the next line is written (FoldWrittenRun). A call hands it on to the
    // include or conditional block that made the call, whose loop writes the next line, through
    // foldAtReturn_; other callers (macro expansions) keep the index of the line written last.
    bool foldArmed_ = false;
    bool foldAtReturn_ = false;
    // The output index of the last $IF/$IFDEF/$IFNDEF statement that opened a block; -1 when
    // none or when lines left the array since.
    int32_t blockOpening_ = -1;
    // The output index of the $INCLUDE statement whose file was read last, from its return until
    // the next line is written; -1 otherwise. A guarded header included again leaves only runs,
    // and the statement then joins them (FoldWrittenRun).
    int32_t includeStatement_ = -1;
};

} // namespace qor

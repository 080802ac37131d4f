// The Kyv assembler. One object assembles one source: the build constructs it with its
// environment, sets the options, calls Build with the source lines and then reads the
// results (object text, listing, diagnostic lines, counts, code image) from the object.
//
// Build runs a fixed order of steps: preprocess, pass 1, trace FIFO placement, image
// header, object header, pass 2, then the jump-fix repetition, the phase check, the end of
// the object and the totals. The language features plug into that order through the
// protected step members (Preprocess, Pass1Line, Pass2Line, WriteObjectHeader,
// FinishObject, SwitchSegment, EvaluateExpression); the frame itself owns the order, the
// run state, the symbol table, the keyword tables, the reporters and the listing lines.
#pragma once
#include "asm/CStrArray.h"
#include "asm/KeywordTrie.h"
#include "asm/SymbolHashMap.h"
#include "asm/kyv/EmbeddedFileList.h"
#include "asm/kyv/KyvOperand.h"
#include "asm/kyv/KyvPreprocess.h"
#include "asm/kyv/SegmentAreaTable.h"
#include "asm/kyv/StatementRecord.h"
#include "asm/macro/MacroDialectKyv.h"
#include "asm/macro/MacroEngine.h"
#include "asm/macro/MacroTable.h"
#include "asm/object/PackedLines.h"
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
#include <utility>
#include <vector>

namespace qor {

class BuildEnvironment;
class CAsm24;
class KyvCSupport;
class KyvDebugRecords;
class KyvDiagnostics;
class KyvLfunc;
class KyvListing;
class KyvObjectWriter;
class KyvTrace;
class KyvWyxInclusion;
class SequentialReadCache;

// Options the build sets between construction and Build.
struct Asm16Options {
    std::string sourceFileName; // without folder
    std::string sourceFolder;   // with its trailing separator
    std::string outputFolder;
    bool genericTarget = false;
    // Set: the assembly is relocatable (true) or absolute (false) whatever the name says;
    // unset: relocatable exactly when the source name ends in ".s".
    std::optional<bool> relocatable;
    bool compilerOutput = false;
    int32_t jumpFix = 0; // nonzero: collect jump-fix locations
    bool traceEnabled = false;
    bool registerTracking = false;
    bool autoDebugRecords = false;
    bool debugLinesInObject = true;
    int32_t warningLevel = 3;
    int32_t cCallPolicy = 0;
    int32_t objectRecordFormat = 0;
    std::string variantCondition;
    std::vector<std::string> buildDefines;
};

// A location whose jump pass 2 found out of range: the file and its zero-based line.
struct JumpFixLocation {
    std::string fileName;
    int32_t line = 0;
    bool operator==(const JumpFixLocation&) const = default;
};

// The XFUNC or LFUNC being assembled: its name and the source lines that opened them (0: none).
struct OpenFunctionState {
    std::string name;
    int32_t xfuncLine = 0;
    int32_t lfuncLine = 0;
};

// A segment, or an area with its class and attribute, as SwitchSegment goes from one to another.
struct SegmentTarget {
    int32_t segment = -1; // 0 CODE, 1 IDATA, 2 XDATA; -1 for an area (or none)
    std::string area;     // empty: no area
    std::string areaClass;
    std::string attribute;
};

enum Segment : int32_t { SegmentCode = 0, SegmentIdata = 1, SegmentXdata = 2 };

// One instruction statement as pass 2 encodes it: the fields split from the scanned line (the
// operation with its long-form 'L' already appended) and the text its listing shows.
struct InstructionStatement {
    std::string operation;
    std::string operands[3];
    std::string text;
    bool longForm = false; // the operation is the long-form twin pass 1 chose
};

// The state pass 2 keeps from line to line; a fresh run starts from the default.
struct Pass2State {
    std::vector<std::string> areaStack;
    bool xdataPageZero = true;
    // The C export file: its path and what was written to it so far.
    bool cExportOpen = false;
    std::string cExportPath;
    std::string cExportText;
    // The compiler-output mode word as the build set it, before any $JUMPFIX of the source.
    std::optional<int32_t> buildJumpFix;
};

class CAsm16 {
public:
    static constexpr size_t ImageCells = 0x80000;
    static constexpr uint32_t ImageMarkerWord = 0x4B45;
    static constexpr uint32_t SymbolBuckets = 7919;
    // A repeated run must settle within this many runs; jump fixing that does not is reported.
    static constexpr int MaxJumpFixRuns = 8;
    // The longest chain of macro callers a diagnostic traces.
    static constexpr size_t MaxMacroTraceDepth = 4096;

    CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
           uint32_t optionWord, SequentialReadCache& readCache);
    virtual ~CAsm16();
    CAsm16(const CAsm16&) = delete;
    CAsm16& operator=(const CAsm16&) = delete;

    Asm16Options options;

    void LoadKeywordTables();
    void Build(AsmSourcefile& source);

    // Symbols.
    // Looks a symbol up as the evaluators see it: value is its fixed-point word. In set mode
    // value and flags are inputs that the record takes (and text, when given, its attached
    // text); otherwise text receives the attached text. Remove mode removes the symbol.
    bool LookupSymbol(std::string_view name, uint32_t* value = nullptr, uint32_t* flags = nullptr, bool setMode = false,
                      bool noReferenceMark = false, bool removeMode = false, std::string* text = nullptr);
    bool DefineSymbol(std::string_view name, int64_t intValue, uint32_t flags, bool noCheck);
    bool RemoveSymbol(std::string_view name);
    bool ValidateNewSymbol(std::string_view name, bool redefinable);
    bool EvaluateDollarReference(std::string_view text, uint32_t& value, uint32_t& flags);

    // Diagnostics and listing.
    void ReportError(const std::string& message, bool collectForJumpFix = false);
    void ReportMessage(const std::string& message, int level);
    void ListLine(std::string_view text, int32_t address);
    // The name of the listing that diagnostics refer to in compiler-output mode.
    std::string ListingName(std::string_view fileName) const;
    // Compiler output: the diagnostics of the source line's errors, waiting for the listing
    // line that names them, now name that (one-based) line.
    void NameUnlistedErrors(int32_t lineIndex, int32_t listingLine);
    KyvListing& ListingWriter() { return *listing_; }
    // Warns about an XFUNC or LFUNC still open when the next function begins.
    void CheckOpenFunctions();
    // The path without the source folder when it begins with it (exact comparison).
    std::string StripSourceFolder(const std::string& path) const;

    static std::string SplitArgumentSpec(const std::string& text, std::string& argumentText);

    // Results.
    const PackedLines& ObjectText() const;
    const PackedLines& Listing() const;
    const CStrArray& Diagnostics() const;
    int32_t ErrorCount() const;
    int32_t WarningCount() const;
    int32_t ExtraErrorCount() const;
    int32_t FinalCodeSize() const { return finalCodeSize_; }
    bool IsRelocatable() const { return relocatable_; }
    // The target the program was assembled for, as its $TARGET statement left it.
    const TargetProfile& Target() const { return target_; }
    // The output name the source gave with $NAME, as written; empty when it gave none.
    const std::string& OutputName() const { return moduleName_; }
    int RunCount() const { return runCount_; }
    const std::vector<uint32_t>& CodeImage() const { return codeImage_; }
    int32_t FirstOrigin(int segment) const { return firstOrigins_[segment]; }
    int32_t SavedCounter(int segment) const { return savedCounters_[segment]; }
    // The areas of a relocatable assembly, their counters at the end of the run.
    const AreaTable& Areas() const { return areas_; }
    const std::vector<JumpFixLocation>& PersistentJumpFixes() const { return persistentJumpFixes_; }
    const KeywordTrie& Keywords() const { return keywords_; }

    // Pass 2 of one instruction statement: matches its operands against the mnemonic's records,
    // emits the words pass 1 counted with their relocations and lists them.
    void EncodeInstruction(InstructionStatement statement);
    // Jump fixing, for the preprocessor's jump-fix hook: a statement at (fileName, zero-based
    // lineIndex) whose jump an earlier run found out of range is written to the expanded lines
    // in its long form (with the statement itself kept as a disabled line). 1 when it wrote them.
    int JumpFix(const std::string& fileName, int32_t lineIndex, const PreprocessStatement& statement,
                const AsmSourceLine& line);
    KeywordTrie& Keywords() { return keywords_; }

    // Statement front end. Lexer problems are left in the statement message (and only while
    // the preprocessor reads, pass index -1); the caller decides whether to report them.
    bool LexLine(std::string& line, bool keepStrings);
    const std::string& ScanLine(std::string& out, std::string_view source, bool keepBrackets, bool keepStrings,
                                int* problem = nullptr);
    static void SplitStatement(std::string_view text, std::string& label, std::string& operation, std::string& operand1,
                               std::string& operand2, std::string& operand3);
    static void SplitHead(std::string_view text, std::string& word, std::string& rest);
    static std::string OperandText(std::string_view statement);
    static int CountOperands(std::string_view statement);
    // The field before the first comma of the operand text; returns the text after it.
    static std::string_view NextOperand(std::string_view operands, std::string& field);
    static bool NextCommaField(std::string_view& cursor, std::string& field);
    static void SplitBlankFields(std::string_view text, std::string* label, std::string* field1 = nullptr,
                                 std::string* field2 = nullptr, std::string* field3 = nullptr,
                                 std::string* field4 = nullptr, std::string* field5 = nullptr);
    bool ParseLiteral(std::string_view token, int32_t& value);
    bool DefineSymbolFromText(std::string_view name, std::string_view text, bool redefinable);
    static std::string ValueToText(std::string_view name, int32_t value, uint32_t flags);
    bool TextToValue(std::string_view text, int32_t& value, uint32_t& flags);

    // Expression evaluation: value, kind word, and the relocation symbol left in the members.
    bool EvaluateExpression(std::string_view text, int32_t& value, uint32_t& kind, bool rejectRegisterName);
    bool EvalExpression(std::string text, int32_t& value, uint32_t& kind, bool rejectRegisterName);
    bool EvalExpressionOld(std::string text, int32_t& value, uint32_t& kind, bool reportErrors);
    static bool IsRegisterName(std::string_view text);

    // Operand fields of the instruction words.
    int64_t GenField(FieldRequest& request, int code, int32_t value, uint32_t flags, std::string_view operandText);
    // The data-pointer operand stays in the opcode word; the request is not changed.
    uint32_t EncodeDpOperand(FieldRequest& request, std::string_view text, bool pairRegister);
    uint32_t EncodeBpOperand(FieldRequest& request, std::string_view text);
    // The mnemonic does not change the encoding of these operands.
    uint32_t EncodeIndexedOperand(FieldRequest& request, std::string_view text);
    uint32_t EncodeDrOperand(FieldRequest& request, std::string_view text);
    uint32_t EncodeStackOperand(FieldRequest& request, std::string_view mnemonic, std::string_view text);
    std::string FoldBpOperand(std::string_view text);

    // C-support pseudo-instructions and the register tracking of their expansions.
    KyvCSupport& CSupport() { return *cSupport_; }
    const KyvCSupport& CSupport() const { return *cSupport_; }

    // TRACE statements and the trace FIFO of the run.
    KyvTrace& Trace() { return *trace_; }
    const KyvTrace& Trace() const { return *trace_; }

    // LFUNC declarations and their call wrappers.
    KyvLfunc& Lfunc() { return *lfunc_; }
    const KyvLfunc& Lfunc() const { return *lfunc_; }

    // The reporter: diagnostic lines and counts of the run.
    KyvDiagnostics& Reporter() { return *reporter_; }

    // The object text of a relocatable module, and the debug records pass 1 collects for it.
    KyvObjectWriter& ObjectWriter() { return *objectWriter_; }
    const KyvObjectWriter& ObjectWriter() const { return *objectWriter_; }
    KyvDebugRecords& DebugRecordWriter() { return *debugRecordWriter_; }

    const std::string& StatementMessage() const { return statementMessage_; }
    void SetStatementMessage(std::string text) { statementMessage_ = std::move(text); }
    void ClearStatementMessage() { statementMessage_.clear(); }
    const std::string& RelocationName() const { return relocationName_; }
    uint32_t RelocationKind() const { return relocationKind_; }
    bool OldSyntax() const { return oldSyntax_; }
    void SetOldSyntax(bool on) { oldSyntax_ = on; }
    bool NewOperatorSeen() const { return newOperatorSeen_; }
    void SetNewOperatorSeen(bool seen) { newOperatorSeen_ = seen; }
    bool SubstitutionEnabled() const { return substitutionEnabled_; }
    void SetSubstitutionEnabled(bool on) { substitutionEnabled_ = on; }

    // What the language-feature classes reach of a run.
    AsmSourcefile& ExpandedLines() { return lines_; }
    int32_t OutputIndex() const { return outputIndex_; }
    void SetOutputIndex(int32_t index) { outputIndex_ = index; }
    int32_t LineIndex() const { return lineIndex_; }
    void SetLineIndex(int32_t index) { lineIndex_ = index; }
    BuildEnvironment& Environment() { return env_; }
    ProgramSymbolDirectory& Directory() { return directory_; }
    uint32_t OptionWord() const { return optionWord_; }
    void SetTarget(const TargetProfile& target) { target_ = target; }
    bool LinksFirst() const { return linkFirst_; }
    SequentialReadCache& ReadCache() { return readCache_; }
    const OpenFunctionState& OpenFunction() const { return openFunction_; }
    const std::string& CurrentFileName() const { return currentFileName_; }
    void SetCurrentFileName(const std::string& name) { currentFileName_ = name; }
    // A stopped run places and reports nothing more.
    bool Stopped() const { return stopFlag_; }
    void Stop() { stopFlag_ = true; }
    bool KeepsCase() const { return keepCase_; }
    uint32_t ChipClassMask() const;
    bool WyxCoreCapable() const { return wyxCore_ && !options.genericTarget; }
    // Appends a generated line after the current output line (blanks become tabs).
    AsmSourceLine& WriteGeneratedLine(const std::string& text, int32_t lineNumber);
    void DisableLineAt(int32_t index);
    // Adds a routine to the extern list once; appends a generated line as written.
    void AddExternName(const std::string& name);
    void AddExpansionLine(const std::string& text, int32_t lineNumber);
    // The chip class lacks the C-support instructions: they are emulated, or refused.
    bool EmulatesCSupport() const { return cSupportFirst_; }
    bool RejectsCSupport() const { return cSupportSecond_; }
    // The open XFUNC returns (its ENDFUNC then needs no warning).
    void MarkRetSeen() { retSeen_ = true; }
    const CpuClass& ChipRow() const;
    const std::string& PreprocessFileName() const { return ppFileName_; }
    int32_t LocationCounter() const { return locationCounter_; }
    int32_t CurrentSegment() const { return currentSegment_; }
    const SegmentTarget& OpenArea() const { return openArea_; }
    // The index of the area entered last, 0 outside one.
    int32_t OpenAreaIndex() const { return openArea_.area.empty() ? 0 : currentArea_; }
    void AdvanceWords(int32_t count);
    void RaiseHighestCode();
    // $ follows the location counter after words were placed outside a statement's own pass.
    void UpdateDollar() {
        if (dollar_)
            dollar_->value = AsmValue::FromInt(locationCounter_);
    }
    void AddDebugRecord(const std::string& rest);
    // A word of an included image; true when the image held one there already.
    bool PlaceImageWord(uint32_t address, uint32_t word);
    // Wyx programs included in the source.
    KyvWyxInclusion& WyxInclusion() { return *wyx_; }

    // The macro language, and its Kyv side (the preprocessor it runs, clock, version).
    MacroEngine& MacroLanguage() { return macroEngine_; }
    MacroDialectKyv& KyvMacroDialect() { return macroDialect_; }
    // Its macro definitions and the expansions of the run.
    MacroTable& Macros() { return macros_; }

    // The expanded source the passes read (after Build: of the last run).
    const AsmSourcefile& ExpandedSource() const { return lines_; }
    // What the output writers read of a run besides the above.
    int32_t MacroDebugLevel() const { return macroDebugLevel_; }
    void SetMacroDebugLevel(int32_t level) { macroDebugLevel_ = level; }
    const BuildEnvironment& Environment() const { return env_; }
    const CStrArray& DebugRecords() const;
    const LocalVariableTable& LocalVariables() const { return locals_; }

    // One preprocessor call over input lines (see KyvPreprocess.cpp): the main source, an
    // include file, a conditional block or a macro body. Returns result, "%nil%" unless a
    // $RETURN set it.
    std::string& PreprocessLines(std::string& result, AsmSourcefile& input, const std::string& fileName,
                                 const std::string& passThrough, const std::string& arguments, PreprocessScope* caller,
                                 bool newScope);
    // Splits internal statement text and looks up the keywords of label and operation.
    void SplitForDispatch(const std::string& text, PreprocessStatement& statement) const;

    // Statement sizes shared by the two passes (KyvStatementSize.cpp). Words after the
    // opcode word of an instruction of the size class. longForm, in: the line's long-form mark
    // (pass 2 passes it, so it takes the form pass 1 chose without evaluating again); out: the
    // statement takes its long form because its operand was not shown to fit the short one.
    int32_t InstructionExtraWords(uint32_t sizeClass, const std::string& operand1, const std::string& operand2,
                                  const std::string& operand3, bool& longForm);
    // The size class of a mnemonic on the current chip class, or -1 when it is no instruction.
    int32_t InstructionSizeClass(std::string_view mnemonic) const;
    // The segment and area switches of SEGMENT (absolute) and .area statements, for both passes
    // (pass 2 writes a pending half word, pass 1 only counts it). SelectArea handles PUSH/POP on
    // the area stack (empty it with ResetAreaStack before each pass) and returns false when the
    // statement had no effect.
    void SelectSegment(const std::string& operand1, bool writePendingByte);
    bool SelectArea(const std::string& rawText, bool writePendingByte);
    void ResetAreaStack() { areaStack_.clear(); }
    // Area classes of the current segment or area (absolute assemblies: CODE for all three).
    bool InCodeArea() const;
    bool InRomArea() const;
    bool InConstantArea() const;
    // The byte count a DB operand list reaches from the starting byte (1 after a pending half
    // word, else 0); the statement advances one word per odd byte position from start to
    // count - 1 and leaves a half word pending when the count is odd.
    static int32_t DbByteCount(std::string_view operandText, int32_t start);
    static int32_t DbWordAdvance(int32_t start, int32_t count);
    // Words a DW (doubleWords false) or DD statement with that many operands advances.
    static int32_t DataWordCount(int32_t operandCount, bool doubleWords) {
        return doubleWords ? 2 * operandCount : operandCount;
    }

protected:
    // Steps of a run that the language features fill.
    // Expands the source into the line array.
    virtual void Preprocess(AsmSourcefile& source, const std::string& fileName);
    // Defines and sizes one statement; nonzero when it takes its long form.
    virtual int Pass1Line(int32_t lineIndex);
    // Emits the words, object records and listing lines of one statement.
    virtual void Pass2Line(int32_t lineIndex);
    virtual void WriteObjectHeader();
    virtual void FinishObject();
    virtual void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to);
    // Evaluates an expression of the internal statement text.
    virtual bool EvaluateExpression(const std::string& text, AsmValue& value, uint32_t& flags);

    // Preprocessor hooks. The preprocessor calls them at the points named; the features behind
    // them replace the default bodies (one file per feature: Asm16PreprocessHooksMacro.cpp,
    // ...Trace.cpp, ...CSupport.cpp, ...Lfunc.cpp, ...Wyx.cpp). outputIndex is the index of the
    // line in the expanded source that the statement was written to.
    //
    // Macro engine. Binds the macro arguments into a new scope (entry of a call with newScope
    // and a caller; passThrough is the macro index as text).
    virtual void BindMacroArguments(PreprocessScope& scope, const std::string& passThrough,
                                    const std::string& arguments);
    // Substitutes macro variables in the written line; the statement is split again from it.
    // A line that is not rewritten in place stays disabled and the substituted one follows it:
    // outputIndex then moves to the new line.
    virtual void SubstituteLine(PreprocessStatement& statement, int32_t& outputIndex, PreprocessScope& scope);
    // IS, ISGLOBAL and the '%' build defines: the variable gets the text in the scope.
    virtual void SetMacroVariable(PreprocessScope& scope, const std::string& name, const std::string& text);
    // $IFDEF/$IFNDEF: a macro variable or built-in value visible from the scope.
    virtual bool IsMacroVariableDefined(PreprocessScope& scope, const std::string& name);
    // $MACRO at input[index]: defines the macro; returns the index of the last line it
    // consumed (its $ENDMACRO), the line loop goes on after it.
    virtual int32_t DefineMacro(const PreprocessStatement& statement, AsmSourcefile& input, int32_t index,
                                PreprocessScope& scope);
    // The index of the macro the operation names, or -1.
    virtual int32_t FindMacro(const std::string& name);
    // Expands a macro call (its result is not used by the line dispatcher).
    virtual void CallMacro(int32_t macroIndex, const std::string& arguments, int32_t lineNumber, int32_t originLine,
                           PreprocessScope& scope);
    // TRACE: the C-source trace markers of a line; then the TRACE expander, true when it
    // handled the line.
    virtual void HandleTraceMarkers(PreprocessStatement& statement, int32_t outputIndex);
    virtual bool ExpandTrace(PreprocessStatement& statement, int32_t outputIndex, PreprocessScope& scope);
    // C support: the pseudo-instruction expander, true when it handled the line; the register
    // tracking reset at .dbfunc.
    virtual bool ExpandCSupport(PreprocessStatement& statement, int32_t outputIndex, PreprocessScope& scope);
    virtual void ResetRegisterTracking();
    // LFUNC: the declaration (parsed and recorded), the register use of a statement inside the
    // open LFUNC, the register-save check at its ENDFUNC, and the wrappers of the declared
    // LFUNCs for the current chip class at the end of the main source.
    virtual void DeclareLfunc(const PreprocessStatement& statement, const AsmSourceLine& line);
    virtual void RecordLfuncRegisterUse(const PreprocessStatement& statement);
    virtual void CheckLfuncRegisterSaves();
    virtual void BuildLfuncWrappers();
    // Wyx inclusion of $INCWYX/$INCWYXDEFLATE: false when it failed; the assembly then stops
    // (no later line is written) as after a missing include file.
    virtual bool IncludeWyx(const AsmSourceLine& line, bool deflate);
    // Pass 1 side of the Wyx inclusion: assembles the Wyx program and accounts for its image
    // at the location counter.
    virtual void IncludeWyxPass1(const AsmSourceLine& line, bool deflate);
    // The jump fixer may replace a line before it is written; true when it did.
    virtual bool FixJumpLine(const AsmSourceLine& line, const PreprocessStatement& statement);

    // Preprocessor parts (Asm16Preprocess*.cpp, KyvDirectives.cpp, KyvConditional.cpp,
    // KyvInclude.cpp).
    void ResetPreprocessorState();
    // Disables the current output line: '$' in front, directive flag.
    void DisableOutputLine();
    bool IncludeFile(const PreprocessStatement& statement, const AsmSourceLine& line, const std::string& passThrough,
                     PreprocessScope& scope);
    void TranslateSegment(const PreprocessStatement& statement, int32_t lineNumber);
    void CheckAreaStatement(const PreprocessStatement& statement, int32_t lineNumber);
    // Follow the switches pass 1 will make, for %__segment: SEGMENT of an absolute source and
    // .area of a relocatable one (its raw line text, read as pass 1 reads it).
    void TrackAbsoluteSegment(std::string_view name);
    void TrackArea(std::string_view rawText);
    void OpenFunctionHeader(const PreprocessStatement& statement, const AsmSourceLine& line, int32_t lineNumber);
    void DeclareLocals(const AsmSourceLine& line);
    void EnterPreprocessedLocal(const std::string& name, const std::string& type, int32_t offset);
    void CloseFunction(const PreprocessStatement& statement);
    void OpenLfuncDeclaration(const PreprocessStatement& statement, const AsmSourceLine& line, int32_t lineNumber);
    // The $-directives of the directive table; false when the call must end at once.
    bool RunDirective(const PreprocessStatement& statement, const AsmSourceLine& line, int32_t lineNumber);
    void RunTargetDirective(const PreprocessStatement& statement);
    void RunAesKeyDirective(int32_t lineNumber);
    void RunAesRegionDirective(const std::string& argument, int32_t lineNumber);
    // Conditional assembly and loops (KyvConditional.cpp).
    int32_t CollectConditionalBlock(const PreprocessStatement& statement, AsmSourcefile& input, int32_t index,
                                    AsmSourcefile& collected, PreprocessScope& scope);
    bool OpeningCondition(const PreprocessStatement& statement, bool generated, PreprocessScope& scope);
    bool ElsifCondition(const PreprocessStatement& statement, bool generated, PreprocessScope& scope);
    bool ConditionValue(const std::string& text, bool generated, const char* directive);
    void LoopStart(LoopStack& loops, int32_t index);
    // Returns the line index the call goes on from (moved back to the $DO to repeat).
    int32_t LoopEnd(LoopStack& loops, const PreprocessStatement& statement, int32_t index);
    // The parameter/local item list of a line scanned again keeping brackets.
    std::vector<std::pair<std::string, std::string>> ParameterItems(const AsmSourceLine& line);

    // Pass 1 parts (Asm16Pass1*.cpp, KyvAreas.cpp, KyvDebugRecords.cpp).
    int Pass1Statement(int32_t lineIndex);
    uint32_t LabelFlagWord() const;
    void DefineLabel(std::string label, const std::string& mnemonic, const std::string& operandText,
                     const std::string& rawText);
    void Pass1Equ(const std::string& label, const std::string& operand1, const std::string& operand2);
    void Pass1Org(const std::string& label, const std::string& operand1);
    void Pass1Public(const std::string& label, const std::string& operandText);
    void Pass1Extrn(const std::string& label, const std::string& operandText);
    void Pass1Symbol(const std::string& label, const AsmSourceLine& line);
    void Pass1Ds(const std::string& operand1);
    void Pass1Db(const std::string& operandText);
    void Pass1DataWords(bool doubleWords, int32_t operandCount, int32_t fileLine);
    void Pass1End();
    void Pass1Xfunc(const std::string& label, bool isXfunc, const AsmSourceLine& line);
    void Pass1Lfunc(const AsmSourceLine& line);
    void Pass1Local(const AsmSourceLine& line);
    void Pass1Endfunc(const AsmSourceLine& line);
    void Pass1Fatal(const AsmSourceLine& line);
    void Pass1Align(const std::string& operand1, const std::string& operand2);
    int Pass1Instruction(const std::string& mnemonic, const std::string operands[3], int32_t fileLine);
    void Pass1Segment(const std::string& operand1);
    void Pass1Embed(const std::string& scannedText);
    void Pass1IncludeWyx(const std::string& word, const AsmSourceLine& line);
    void CheckCCall(const std::string& mnemonic);
    static void SetValueSymbol(CAsm16& assembler, std::string_view name, int32_t value);
    void Pass1DotDirective(const AsmSourceLine& line);
    void Pass1Area(const std::string& rawText);
    // Enters a local variable; returns its size in words.
    int32_t EnterLocalVariable(const std::string& name, const std::string& type, int32_t offset);
    bool IsCxxxTarget() const { return ChipRow().familyCode == FamilyCodeCxxx; }
    // Debug records.
    void AddFileRecord(const std::string& path, bool fromArea);
    void AddLineRecord(int32_t fileLine);
    void FlushPendingLabel(bool oneElement, bool codeLabel);
    void SetPendingLabel(const std::string& name);

    // Word output of pass 2: object records inside an area, the code image outside one.
    void EmitWord(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags);
    void WriteImageWord(int32_t wordAddress, uint32_t value);
    // Counts one word in the current segment or area and stops the run on a segment overflow.
    void AdvanceWord();
    // Completes a pending half word of a DB statement (written in pass 2 only).
    void FlushPendingByte(bool writeIt);
    // The segment and area state of a fresh run, and the area counters before pass 2.
    void ResetSegments();
    void ResetAreaCounters();

    // The reset at the start of every run.
    void ResetRun();
    // The index of the current line clamped to the line array, or -1 without lines.
    int32_t ClampedLineIndex() const;
    std::string RelativeToOutput(const std::string& file) const;
    void RunOnce(AsmSourcefile& source);
    void WriteImageHeader();
    void DefinePredefinedSymbols();

    // Pass 2 of the statements that are not instructions.
    void BeginPass2();
    void Pass2DirectiveLine(const std::string& scanned, const std::string& word, const std::string& parameter,
                            const AsmSourceLine& line);
    void Pass2Dot(const std::string& operation, const AsmSourceLine& line);
    void Pass2EquSet(int code, const std::string& label, const std::string& operand, const std::string& text);
    void Pass2Statement(int code, const std::string& scanned, const std::string& operand1, const std::string& operand2,
                        const AsmSourceLine& line);
    void Pass2Ds(const std::string& operand, const std::string& text);
    void Pass2Org(const std::string& operand, const std::string& text);
    void Pass2Db(const std::string& scanned, const std::string& text);
    void Pass2Data(bool doubleWords, const std::string& scanned, const std::string& text);
    void PairFarAddressRecords();
    void Pass2Fatal(const AsmSourceLine& line);
    void Pass2Align(const std::string& operand1, const std::string& operand2);
    void Pass2CExportFile(const std::string& operand, const std::string& text);
    void Pass2CExport(const std::string& scanned, const std::string& text);
    // Adds a label of the current module to the program symbol directory when it is defined.
    void AddDirectoryLabel(const std::string& name, const AsmSourceLine& line);
    bool CacheCriticalRcall() const;
    // Evaluates a field of a scanned statement: the text is lexed already, so it goes to the
    // evaluator as it stands.
    bool EvaluateScanned(std::string_view text, int32_t& value, uint32_t& kind);
    // Inside an XFUNC: the names of its parameters and locals in the operands become their
    // stack offsets.
    void SubstituteLocals(uint32_t id, std::string* operands);

    // Inputs.
    BuildEnvironment& env_;
    ProgramSymbolDirectory& directory_;
    TargetProfile target_;
    uint32_t optionWord_;
    SequentialReadCache& readCache_;

    // Target switches.
    bool wyxCore_ = false;
    bool cSupportFirst_ = false;
    bool cSupportSecond_ = false;

    // Run state.
    bool relocatable_ = false;
    bool linkFirst_ = false;
    bool keepCase_ = false;
    bool stopFlag_ = false;
    bool inPass1_ = false;
    bool pendingDbByte_ = false;
    uint16_t pendingDbValue_ = 0;
    int32_t passIndex_ = -1;
    int32_t lineIndex_ = -1;
    int32_t locationCounter_ = 0;
    int32_t highestCode_ = 0;
    int32_t pass1CodeSize_ = 0;
    int32_t currentSegment_ = SegmentCode;
    int32_t savedCounters_[3] = {0, 0, 0};
    int32_t firstOrigins_[3] = {-1, -1, -1};
    uint32_t codeLabelFlags_ = 0;
    uint32_t xdataLabelFlags_ = 0;
    int32_t macroDebugLevel_ = 0;
    std::string currentFileName_;
    SymbolRecord* dollar_ = nullptr;
    // Areas of a relocatable assembly; openArea_ is the area entered last (empty name: none).
    AreaTable areas_;
    int32_t currentArea_ = 0;
    SegmentTarget openArea_;
    OpenFunctionState openFunction_;
    const AsmSourcefile* source_ = nullptr;

    AsmSourcefile lines_;
    std::vector<StatementRecord> statements_;
    SymbolHashMap symbols_;
    KeywordTrie keywords_;
    MacroTable macros_;
    MacroDialectKyv macroDialect_{*this};
    MacroEngine macroEngine_{macros_, macroDialect_};
    EmbeddedFileList embedded_;
    std::vector<uint32_t> codeImage_;
    std::vector<uint32_t> writtenImage_;
    std::unique_ptr<KyvListing> listing_;
    int32_t finalCodeSize_ = 0;
    std::unique_ptr<KyvTrace> trace_;
    std::vector<JumpFixLocation> persistentJumpFixes_;
    int runCount_ = 0;
    Pass2State pass2_;

    // Statement front end and evaluator.
    std::string statementMessage_;
    std::string relocationName_;
    uint32_t relocationKind_ = 1;
    bool oldSyntax_ = false;
    bool newOperatorSeen_ = false;
    bool substitutionEnabled_ = false;
    int nestingDepth_ = 0;

    // Preprocessor state of a run.
    int32_t ppDepth_ = 0;
    bool ppStopped_ = false;
    bool ppFileChanged_ = false;
    bool noListConditionals_ = false;
    bool retSeen_ = false;
    int32_t outputIndex_ = -1;
    std::string ppFileName_;
    std::string moduleName_;
    std::string targetText_;
    std::string segmentName_;
    std::vector<std::string> segmentStack_;
    // The segment (absolute) or area (relocatable) the lines preprocessed so far switched to:
    // pass 1 runs only later, so %__segment cannot read its state.
    int32_t ppSegment_ = SegmentCode;
    std::string ppAreaName_;
    std::vector<std::string> ppAreaStack_;
    // Names other features need an EXTRN line for, appended at the end of the main source.
    std::vector<std::string> externNames_;

    // Pass 1 state of a run.
    LocalVariableTable locals_;
    std::vector<std::string> areaStack_;
    std::string pass1FileName_;

private:
    friend class MacroDialectKyv;

    void SetRelocation(std::string name, uint32_t kind);
    void ClearRelocation() { SetRelocation({}, 1); }
    bool EvaluateOperand(const std::string& text, int32_t& value, uint32_t& kind, bool rejectRegisterName);
    bool IsInternalRamValue(uint32_t flags) const;
    bool IsRegisterOperand(std::string_view text) const;

    // C-support and LFUNC state (kept over the runs of the jump-fix repetition).
    std::unique_ptr<KyvCSupport> cSupport_;
    std::unique_ptr<KyvLfunc> lfunc_;
    std::unique_ptr<KyvWyxInclusion> wyx_;
    std::unique_ptr<KyvDiagnostics> reporter_;
    std::unique_ptr<KyvObjectWriter> objectWriter_;
    std::unique_ptr<KyvDebugRecords> debugRecordWriter_;
};

// The no-case name hash of the Wyx inclusion: 5381, h * 33 + (byte AND 0xDF), modulo 0xFFFFFD.
uint32_t HashNameNoCase(std::string_view text);

} // namespace qor

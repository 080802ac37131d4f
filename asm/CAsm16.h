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
#include "asm/Asm16Operand.h"
#include "asm/CStrArray.h"
#include "asm/EmbeddedFileList.h"
#include "asm/KeywordTrie.h"
#include "asm/MacroTable.h"
#include "asm/NumberedNameList.h"
#include "asm/ProgramSymbolDirectory.h"
#include "asm/PublicSymbolList.h"
#include "asm/SegmentAreaTable.h"
#include "asm/StatementRecord.h"
#include "asm/SymbolHashMap.h"
#include "asm/TargetProfile.h"
#include "asm/WrapperFrame.h"
#include "common/AsmSourcefile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {

class BuildEnvironment;
class SequentialReadCache;

// Options the build sets between construction and Build.
struct Asm16Options {
    std::string sourceFileName;     // without folder
    std::string sourceFolder;       // with its trailing separator
    std::string outputFolder;
    bool genericTarget = false;
    // Set: the assembly is relocatable (true) or absolute (false) whatever the name says;
    // unset: relocatable exactly when the source name ends in ".s".
    std::optional<bool> relocatable;
    bool compilerOutput = false;
    int32_t jumpFix = 0;            // nonzero: collect jump-fix locations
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

// The trace state of a run: the C source position of the last .dbfile/.dbline statements,
// where TRACEGEN asked for the trace FIFO, and where the frame placed it.
struct TraceFifoState {
    static constexpr int32_t DefaultFifoSize = 260;
    std::string currentCFile;
    std::string currentCLine;
    bool requested = false;
    int32_t fifoSize = DefaultFifoSize;
    int32_t driverSize = 0;       // the FIFO's offset from the end of code
    int32_t endOfCode = 0;
    int32_t fifoStart = 0;
    int32_t tracegenLineIndex = -1;
};

// The XFUNC or LFUNC being assembled: its name and the source lines that opened them (0: none).
struct OpenFunctionState {
    std::string name;
    int32_t xfuncLine = 0;
    int32_t lfuncLine = 0;
};

// A segment, or an area with its class and attribute, as SwitchSegment goes from one to another.
struct SegmentTarget {
    int32_t segment = -1;  // 0 CODE, 1 IDATA, 2 XDATA; -1 for an area (or none)
    std::string area;      // empty: no area
    std::string areaClass;
    std::string attribute;
};

enum Segment : int32_t { SegmentCode = 0, SegmentIdata = 1, SegmentXdata = 2 };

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
    bool LookupSymbol(std::string_view name, uint32_t* value = nullptr, uint32_t* flags = nullptr,
                      bool setMode = false, bool noReferenceMark = false, bool removeMode = false,
                      std::string* text = nullptr);
    bool DefineSymbol(std::string_view name, int64_t intValue, uint32_t flags, bool noCheck);
    bool RemoveSymbol(std::string_view name);
    bool ValidateNewSymbol(std::string_view name, bool redefinable);
    bool EvaluateDollarReference(std::string_view text, uint32_t& value, uint32_t& flags);

    // Diagnostics and listing.
    void ReportError(const std::string& message, bool collectForJumpFix = false);
    void ReportMessage(const std::string& message, int level);
    void ListLine(const std::string& text, int32_t address);
    // The name of the listing that diagnostics refer to in compiler-output mode.
    std::string ListingName(std::string_view fileName) const;
    // Warns about an XFUNC or LFUNC still open when the next function begins.
    void CheckOpenFunctions();
    // The path without the source folder when it begins with it (exact comparison).
    std::string StripSourceFolder(const std::string& path) const;

    static std::string SplitArgumentSpec(const std::string& text, std::string& argumentText);
    // Line n (the decimal text lineNumber, from 1) of the current C file, read once; empty for
    // a number of 0 or less, no C file, an unreadable file or a line beyond its end.
    std::string SourceLineText(const std::string& lineNumber);

    // Results.
    const CStrArray& ObjectText() const { return objectText_; }
    const CStrArray& Listing() const { return listing_; }
    const CStrArray& Diagnostics() const { return diagnostics_; }
    int32_t ErrorCount() const { return errorCount_; }
    int32_t WarningCount() const { return warningCount_; }
    int32_t ExtraErrorCount() const { return extraErrorCount_; }
    int32_t FinalCodeSize() const { return finalCodeSize_; }
    bool IsRelocatable() const { return relocatable_; }
    int RunCount() const { return runCount_; }
    const std::vector<uint32_t>& CodeImage() const { return codeImage_; }
    int32_t FirstOrigin(int segment) const { return firstOrigins_[segment]; }
    int32_t SavedCounter(int segment) const { return savedCounters_[segment]; }
    const TraceFifoState& TraceFifo() const { return trace_; }
    const std::vector<JumpFixLocation>& PersistentJumpFixes() const { return persistentJumpFixes_; }
    const KeywordTrie& Keywords() const { return keywords_; }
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

    const std::string& StatementMessage() const { return statementMessage_; }
    void SetStatementMessage(std::string text) { statementMessage_ = std::move(text); }
    void ClearStatementMessage() { statementMessage_.clear(); }
    const std::string& RelocationName() const { return relocationName_; }
    uint32_t RelocationKind() const { return relocationKind_; }
    bool OldSyntax() const { return oldSyntax_; }
    void SetOldSyntax(bool on) { oldSyntax_ = on; }
    bool NewOperatorSeen() const { return newOperatorSeen_; }
    bool SubstitutionEnabled() const { return substitutionEnabled_; }
    void SetSubstitutionEnabled(bool on) { substitutionEnabled_ = on; }

    void PushWrapperFrame(std::string_view name, const CStrArray& texts, const IntArray& numbers);
    void FreeWrapperFrames() { wrapperFrames_.clear(); }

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
    // The text of an expanded line as the "Expanded from" trace shows it.
    virtual std::string TraceLineText(const AsmSourceLine& line);

    // Word output of pass 2: object records inside an area, the code image outside one.
    void EmitWord(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags);
    void EmitWordV(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags);
    void EmitWordTU(int32_t wordAddress, uint32_t value, const std::string& expressionText, uint32_t flags);
    void WriteImageWord(int32_t wordAddress, uint32_t value);
    // Counts one word in the current segment or area and stops the run on a segment overflow.
    void AdvanceWord();
    // Completes a pending half word of a DB statement (written in pass 2 only).
    void FlushPendingByte(bool writeIt);
    // The segment and area state of a fresh run, and the area counters before pass 2.
    void ResetSegments();
    void ResetAreaCounters();
    // Opens a module of the program symbol directory for the listed lines of a file.
    void OpenListingModule(const std::string& fileName);
    void ResetListingState();

    // The reset at the start of every run.
    void ResetRun();
    // The index of the current line clamped to the line array, or -1 without lines.
    int32_t ClampedLineIndex() const;
    // The line a report attaches to (an empty line naming the source when there is none yet).
    AsmSourceLine& ReportLine(int32_t& index);
    std::string RelativeToOutput(const std::string& file) const;
    void RunOnce(AsmSourcefile& source);
    void PlaceTraceFifo();
    void WriteImageHeader();
    void DefinePredefinedSymbols();
    // Object text helpers: the relocation of an external name, the debug records.
    int32_t ExternalNumber(const std::string& expressionText);
    void RewriteDebugRecords();
    void WriteAreaDebugLines(int32_t areaIndex);
    // The macro trace lines of a diagnostic line with the given head.
    void AddMacroTrace(const std::string& prefix, int32_t lineIndex);
    const MacroInvocation* InvocationOfLine(int32_t lineIndex) const;
    const CpuClass& ChipRow() const;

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
    bool xhStar_ = false;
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
    NumberedNameList externals_;
    PublicSymbolList publics_;
    EmbeddedFileList embedded_;
    std::vector<WrapperFrame> wrapperFrames_;
    std::vector<uint32_t> codeImage_;
    std::vector<uint32_t> writtenImage_;
    CStrArray objectText_;
    CStrArray debugRecords_;
    CStrArray listing_;
    int32_t listingCounter_ = 0;
    // Listing state: the directory module of the lines being listed, $NOLIST and $NOLIST MACRO.
    std::string listingModuleName_;
    ProgramModuleRef listingModule_;
    bool listingOff_ = false;
    bool compactMacros_ = false;
    CStrArray diagnostics_;
    int32_t errorCount_ = 0;
    int32_t warningCount_ = 0;
    int32_t extraErrorCount_ = 0;
    int32_t finalCodeSize_ = 0;
    TraceFifoState trace_;
    // The lines of the C file SourceLineText read last.
    std::string cSourceName_;
    std::vector<std::string> cSourceLines_;
    std::vector<JumpFixLocation> runJumpFixes_;
    std::vector<JumpFixLocation> persistentJumpFixes_;
    int runCount_ = 0;

    // Statement front end and evaluator.
    std::string statementMessage_;
    std::string relocationName_;
    uint32_t relocationKind_ = 1;
    bool oldSyntax_ = false;
    bool newOperatorSeen_ = false;
    bool substitutionEnabled_ = false;
    int nestingDepth_ = 0;

private:
    uint32_t ChipClassMask() const;
    void SetRelocation(std::string name, uint32_t kind);
    void ClearRelocation() { SetRelocation({}, 1); }
    bool EvaluateOperand(const std::string& text, int32_t& value, uint32_t& kind, bool rejectRegisterName);
    bool IsInternalRamValue(uint32_t flags) const;
    bool IsRegisterOperand(std::string_view text) const;
};

// The no-case name hash of the Wyx inclusion: 5381, h * 33 + (byte AND 0xDF), modulo 0xFFFFFD.
uint32_t HashNameNoCase(std::string_view text);

} // namespace qor

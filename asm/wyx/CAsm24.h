// The Wyx assembler. A Kyv source that embeds a Wyx program creates one CAsm24 per embedded
// program and drives it through three calls of Assemble, in step with its own run: load the
// source (mode 0), pass 1 (mode 1) and pass 2 (mode 2). The object keeps the program's image
// (at most 2048 words), the object lines that place it into the Kyv code (word by word, or as
// one zFED block when the program is compressed), its symbols, listing and diagnostics.
//
// The frame owns the order of a run, the image, the word emitter, the compression and its
// pass-1/pass-2 comparison, the symbol operations, the reporters and the listing lines. The
// language steps plug into that order through the run's steps (WyxRunSteps: Preprocess,
// Pass1Line, Pass2Line), which a test may replace; the macro language (MacroEngine over the Wyx dialect) plugs into the
// preprocessor through the hooks PreprocessMacroStatement, BindMacroArguments,
// SetMacroVariable, MacroValueDefined, SubstituteText and InMacroExpansion.
#pragma once
#include "asm/CStrArray.h"
#include "asm/SymbolHashMap.h"
#include "asm/macro/MacroDialectWyx.h"
#include "asm/macro/MacroEngine.h"
#include "asm/macro/MacroTable.h"
#include "asm/object/ListingWriter.h"
#include "asm/object/PackedLines.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/WyxAssemblerLink.h"
#include "asm/wyx/WyxImage.h"
#include "asm/wyx/WyxInstructionIndex.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class BuildEnvironment;
class CAsm16;
class SequentialReadCache;
class WyxRunSteps;
struct WyxPreprocessCall;
struct WyxStatement;

class CAsm24 : public WyxAssemblerLink {
public:
    static constexpr uint32_t SymbolBuckets = 7919;

    enum Mode : int { ModeLoad = 0, ModePass1 = 1, ModePass2 = 2 };

    CAsm24(BuildEnvironment& environment, CAsm16& owner, ProgramSymbolDirectory& directory, const CpuClass& descriptor,
           SequentialReadCache& readCache);
    ~CAsm24() override;
    CAsm24(const CAsm24&) = delete;
    CAsm24& operator=(const CAsm24&) = delete;

    // The keyword hash of the instruction index: 251 buckets.
    static size_t SymbolBucket(std::string_view name) { return WyxInstructionIndex::Bucket(name); }
    // Indexes the forms of the descriptor's chip class (and the all-target forms).
    void LoadInstructionTable();
    const WyxInstruction* FindInstruction(std::string_view mnemonic) const;
    const WyxInstructionIndex& Instructions() const { return instructions_; }

    // Mode 0 loads the source lines given in sourceLines under the file name text; mode 1 runs
    // pass 1 (and the compression trial of a compressed program); mode 2 runs pass 2. Any
    // other mode does nothing.
    void Assemble(const std::string& text, int mode, int32_t lineIndexBase);
    void ResetRun();
    // Pass 2's word output: writes the image cell and, outside the trial, the object lines
    // that place the word into the Kyv code. expressionText and relocation name the Kyv
    // symbol the word refers to ("" for none; relocation is its flag word).
    void EmitWord(int32_t wordAddress, uint32_t value, const std::string& expressionText, int32_t relocation,
                  bool highForm);
    // Packs the image into a zFED block; the compressed size is in 16-bit words.
    void CompressImage();

    // Symbols. A name beginning with ':' names a symbol of the including Kyv program.
    bool LookupSymbol(std::string_view name, WyxValue& value, bool setMode);
    bool LookupSymbol(std::string_view name, WyxValue& value) override { return LookupSymbol(name, value, false); }
    bool DefineSymbol(std::string_view name, int64_t intValue, uint32_t flags, bool noCheck);
    bool DefineFromExpression(std::string_view name, std::string_view expressionText, bool redefinable);
    bool ValidateNewSymbol(std::string_view name, bool redefinable);
    bool EvaluateDollarExpression(std::string_view text, WyxValue& value);
    bool EvaluateExpression(std::string_view text, WyxValue& result) override;

    // Diagnostics and listing. Level -1 of ReportMessage is a macro-debug note.
    void ReportError(const std::string& message) override;
    void ReportMessage(const std::string& message, int level);
    void ReportWarning(const std::string& message, int level) override { ReportMessage(message, level); }
    void ListLine(const std::string& text, int32_t address);

    // What the including assembly gives the program before loading it.
    std::vector<std::string> sourceLines;
    std::string programName;
    std::string wyxSourceFolder; // with its trailing separator
    std::string outputFolder;
    // The including assembly's $OLDSYNTAX setting, copied into the state by every Assemble.
    bool oldSyntax = false;
    // Set for a program embedded as one compressed block.
    bool deflate = false;
    // Where the image goes in the Kyv code: the area index and the image's word address.
    int32_t imageArea = 0;
    int32_t imageStart = 0;
    // The macro debug level ($DEBUG of the Wyx source).
    int32_t macroDebugLevel = 0;
    // Predefined symbols of the program, each NAME or NAME=value (a '%' name is a macro
    // variable of the main source).
    std::vector<std::string> defines;
    // Debug records: wanted, the including assembly's debug number N and the word address B
    // of the image in its code, which the line records add to each address.
    bool debugRecords = false;
    int32_t debugNumber = 0;
    int32_t debugBase = 0;
    // The 24-bit program signature that DD $SIGNATURE stores.
    uint32_t signature = 0;

    // Closes the pending pass-1 label: writes its automatic debug record (when debug records
    // are wanted) and forgets it. single gives it the size 1; code marks a code label.
    void CloseLabelRecord(bool single, bool code);

    // Conditional blocks: collects the block that the statement open opens at input line
    // openIndex into collected (the taken branch as it is, the rest as comments) and returns
    // the index of its closing line (or the number of lines when it has none).
    size_t CollectConditionalBlock(WyxPreprocessCall& call, const WyxStatement& open,
                                   const std::vector<std::string>& input, size_t openIndex,
                                   std::vector<std::string>& collected, bool openIsMacroLine);
    // The condition of a $ELSIF/$ELIF line (prepared statement text) as its 1.23 word: not 0
    // is true.
    int32_t ElsifCondition(const std::string& statement, bool macroLine);

    // Results.
    const WyxImage& Image() const { return image_; }
    const CStrArray& ObjectLines() const { return objectLines_; }
    const PackedLines& Listing() const { return listing_.Lines(); }
    const CStrArray& Messages() const { return messages_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    int32_t ErrorCount() const { return errorCount_; }
    int32_t WarningCount() const { return warningCount_; }
    int32_t HighestLocation() const { return highestLocation_; }
    int32_t CompressedSize() const { return compressedSize_; }
    // The zFED block of a compressed program after pass 2 (an absolute Kyv image takes it).
    const std::vector<uint8_t>& CompressedBlock() const { return block_; }
    int32_t LineIndexBase() const { return lineIndexBase_; }
    const CStrArray& DebugRecords() const { return debugRecords_; }
    bool NoListConditionals() const { return noListConditionals_; }

    // The steps of a run; every caller takes them through here, so installed steps replace
    // the assembler's own for the whole run.
    WyxRunSteps& Steps() { return *steps_; }
    void SetRunSteps(std::unique_ptr<WyxRunSteps> steps);
    // The run state that installed steps set and read where the assembler's own would.
    bool InTrial() const { return trial_; }
    void SetStatementEnd(int32_t location) { statementEnd_ = location; }

protected:
    friend class WyxRunSteps;

    // The assembler's own steps of a run, reached through Steps() (see WyxRunSteps.h).
    // Writes the line array from the source lines, each line with its file and line items.
    void Preprocess(const std::string& fileName);
    void Pass1Line(int32_t lineIndex);
    void Pass2Line(int32_t lineIndex);
    // Called after the last line of pass 1: the last pending label gets its record.
    void EndPass1() { CloseLabelRecord(false, false); }

    // One (nested) run of the preprocessor over input lines: the main source (file name given,
    // no parent), an include file, a taken conditional branch or a macro body. Gives the run's
    // result ("%nil%" unless a $RETURN or an ERROR of a macro body set one).
    std::string PreprocessLines(const std::vector<std::string>& input, const std::string& fileName,
                                const std::string& passThrough, WyxPreprocessCall* parent,
                                const std::string& argumentText, bool newScope);
    void DefinePredefinedSymbols(WyxPreprocessCall& call);
    void LoopEnd(WyxPreprocessCall& call, const WyxStatement& statement, size_t& i);
    // False when the file cannot be found: the assembly stops.
    bool IncludeFile(WyxPreprocessCall& call, const std::string& line);

    // Hooks of the macro dialect (CAsm24Macro.cpp), where the preprocessor hands statements,
    // scopes and texts to the macro language.
    // True when the dialect took the statement (IS, ISGLOBAL, $MACRO, a macro call, $RETURN); it
    // may move i on to the last line it consumed.
    virtual bool PreprocessMacroStatement(WyxPreprocessCall& call, const WyxStatement& statement,
                                          const std::vector<std::string>& input, size_t& i);
    virtual void BindMacroArguments(WyxPreprocessCall& call, const std::string& argumentText);
    // A predefined '%' name of the define list.
    virtual void SetMacroVariable(WyxPreprocessCall& call, const std::string& name, const std::string& value);
    // True when the name is a macro variable or built-in value visible from the run ($IFDEF).
    virtual bool MacroValueDefined(WyxPreprocessCall& call, const std::string& name);
    // Macro-variable substitution of a statement text written at the output line; the output
    // index moves to the line that holds the substituted statement.
    virtual std::string SubstituteText(WyxPreprocessCall& call, const std::string& text, int32_t& outputIndex);
    // True while the run lays out a macro expansion (an ERROR statement may end it early).
    virtual bool InMacroExpansion(const WyxPreprocessCall& call) const;
    // The Wyx preprocessor over lines that carry their markers (macro bodies, the expand
    // property), attached to the scope of a running call.
    std::string PreprocessMacroLines(const std::vector<std::string>& lines, const std::string& passThrough,
                                     const std::string& arguments, PreprocessScope* scope, bool newScope);

    bool OpeningCondition(WyxPreprocessCall& call, const WyxStatement& statement, bool macroLine);
    bool TextCondition(const std::string& condition, bool quotedTest, bool macroLine, const std::string& notValue,
                       bool& decided);
    void ReportEvaluationFailure(const std::string& oldSyntaxMessage);
    void RecordLabel(const std::string& label, const WyxValue& value, const std::string& line);
    void WriteLineRecord(const std::string& line);
    void PassDirectiveLine(const WyxStatement& statement, const std::string& line);
    void DataStatement(const WyxStatement& statement, const std::string& line, int32_t address);
    void FillStatement(const WyxStatement& statement, const std::string& line, int32_t address);
    void ErrorStatement(const WyxStatement& statement);
    void AdvanceCounter(int32_t words);

    void RunPass1();
    void RunPass2Lines(bool trial);
    void RunPass2(int32_t lineIndexBase);
    void ComparePass1Block(const std::vector<uint8_t>& pass1Block, int32_t pass1Size);
    void ObjectWord(uint32_t byteAddress, uint32_t value, const std::string& expressionText, int32_t relocation,
                    bool highForm);
    void SetDollar(int32_t value);
    // The current line, clamped to the line array; a line naming the source is made when
    // there is none yet.
    std::string& ReportLine();
    std::string RelativeToOutput(const std::string& file) const;

    BuildEnvironment& env_;
    CAsm16& owner_;
    ProgramSymbolDirectory& directory_;
    const CpuClass& descriptor_;
    SequentialReadCache& readCache_;

    WyxInstructionIndex instructions_;
    SymbolHashMap symbols_;
    SymbolRecord* dollar_ = nullptr;

    std::vector<std::string> lines_;
    std::string sourceFileName_;
    std::string currentFile_;
    CStrArray messages_;
    ListingWriter listing_{WyxListingColumns};
    CStrArray objectLines_;

    WyxImage image_;
    int32_t lineIndexBase_ = 0;
    int32_t compressedSize_ = 0;
    std::vector<uint8_t> block_;
    // Set while the trial pass 2 and compression of a compressed program run: nothing is
    // reported or listed, and the emitter only fills the image.
    bool trial_ = false;

    int32_t warningLevel_ = 3;
    int32_t lineIndex_ = -1;
    int32_t highestLocation_ = 0;
    // The location counter after the last data statement or instruction.
    int32_t statementEnd_ = 0;
    int32_t errorCount_ = 0;
    int32_t warningCount_ = 0;

    // Pass 1's pending label, waiting for its debug record.
    struct PendingLabel {
        std::string name;
        int32_t address = 0;
        bool dwSeen = false;
        bool dataSeen = false;
        bool mixed = false;
        bool dataReserved = false;
    } pendingLabel_;
    int32_t lastRecordLine_ = -1;
    CStrArray debugRecords_;

    // Preprocessor state.
    // Nested loops multiply their iterations; the line array must stay within memory.
    size_t maxOutputLines_ = size_t{1} << 20;
    int32_t depth_ = 0;
    bool stopped_ = false;
    bool fileChanged_ = false;
    int32_t outputIndex_ = -1;
    bool noListConditionals_ = false;
    // The run of the preprocessor that is laying out lines now (null outside the preprocessor).
    WyxPreprocessCall* currentCall_ = nullptr;

    // The macro language of the program.
    MacroTable macros_;
    MacroDialectWyx macroDialect_;
    MacroEngine macroEngine_;
    std::unique_ptr<WyxRunSteps> steps_;
};

} // namespace qor

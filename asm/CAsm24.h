// The Wyx assembler. A Kyv source that embeds a Wyx program creates one CAsm24 per embedded
// program and drives it through three calls of Assemble, in step with its own run: load the
// source (mode 0), pass 1 (mode 1) and pass 2 (mode 2). The object keeps the program's image
// (at most 2048 words), the object lines that place it into the Kyv code (word by word, or as
// one zFED block when the program is compressed), its symbols, listing and diagnostics.
//
// The frame owns the order of a run, the image, the word emitter, the compression and its
// pass-1/pass-2 comparison, the symbol operations, the reporters and the listing lines. The
// language steps plug into that order through the protected members Preprocess, Pass1Line,
// Pass2Line and EndPass1.
#pragma once
#include "asm/CStrArray.h"
#include "asm/SymbolHashMap.h"
#include "asm/TargetProfile.h"
#include "asm/WyxAssemblerLink.h"
#include "asm/WyxImage.h"
#include "asm/WyxInstructionIndex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class BuildEnvironment;
class CAsm16;
class ProgramSymbolDirectory;
class SequentialReadCache;

class CAsm24 : public WyxAssemblerLink {
public:
    static constexpr uint32_t SymbolBuckets = 7919;

    enum Mode : int { ModeLoad = 0, ModePass1 = 1, ModePass2 = 2 };

    CAsm24(BuildEnvironment& environment, CAsm16& owner, ProgramSymbolDirectory& directory,
           const CpuClass& descriptor, SequentialReadCache& readCache);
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
    std::string wyxSourceFolder;  // with its trailing separator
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

    // Results.
    const WyxImage& Image() const { return image_; }
    const CStrArray& ObjectLines() const { return objectLines_; }
    const CStrArray& Listing() const { return listing_; }
    const CStrArray& Messages() const { return messages_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    int32_t ErrorCount() const { return errorCount_; }
    int32_t WarningCount() const { return warningCount_; }
    int32_t HighestLocation() const { return highestLocation_; }
    int32_t CompressedSize() const { return compressedSize_; }
    int32_t LineIndexBase() const { return lineIndexBase_; }

protected:
    // Steps of a run that the language features fill.
    // Writes the line array from the source lines, each line with its file and line items.
    virtual void Preprocess(const std::string& fileName);
    virtual void Pass1Line(int32_t lineIndex);
    virtual void Pass2Line(int32_t lineIndex);
    // Called after the last line of pass 1.
    virtual void EndPass1() {}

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
    CStrArray listing_;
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
};

} // namespace qor

// The Wyx assembler. A Kyv source that embeds a Wyx program creates one CAsm24 per embedded
// program and drives it through three calls of Assemble, in step with its own run: load the
// source (mode 0), pass 1 (mode 1) and pass 2 (mode 2). The object keeps the program's image
// (at most 2048 words), the object lines that place it into the Kyv code (word by word, or as
// one zFED block when the program is compressed), its symbols, listing and diagnostics.
//
// The frame owns the order of a run, the line array and the run state (the compression trial,
// the highest location); its parts each hold their own state and are reached through their
// accessors: the symbols (WyxSymbolTable), the reporter (WyxDiagnostics), the image and object
// lines (WyxImageOutput, handed to pass 2 as its WyxWordEmitter), the preprocessor with its
// macro language (WyxPreprocessor) and the passes (WyxPass1, WyxPass2, which writes the
// listing). The front end, the passes and the output are parts of their own (front/, passes/,
// output/): the passes and the output include only the front end, and the frame wires them.
// The language steps plug into the order of a run through the run's steps (WyxRunSteps:
// Preprocess, Pass1Line, Pass2Line), which a test may replace.
#pragma once
#include "asm/wyx/WyxRunResults.h"
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxIncluder.h"
#include "asm/wyx/front/WyxInstructionIndex.h"
#include "asm/wyx/front/WyxLineArray.h"
#include "asm/wyx/front/WyxSourceLocation.h"
#include "asm/wyx/output/WyxImagePlacement.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class BuildEnvironment;
class ProgramSymbolDirectory;
class SequentialReadCache;
class WyxDiagnostics;
class WyxImageOutput;
class WyxPass1;
class WyxPass2;
class WyxPreprocessor;
class WyxRunSteps;
struct WyxStepParts;
class WyxSymbolTable;

class CAsm24 : public WyxAssemblerLink {
public:
    enum Mode : int { ModeLoad = 0, ModePass1 = 1, ModePass2 = 2 };

    CAsm24(BuildEnvironment& environment, WyxIncluder& includer, ProgramSymbolDirectory& directory,
           const CpuClass& descriptor, SequentialReadCache& readCache);
    ~CAsm24() override;
    CAsm24(const CAsm24&) = delete;
    CAsm24& operator=(const CAsm24&) = delete;

    // The keyword hash of the instruction index: 251 buckets.
    static size_t SymbolBucket(std::string_view name) { return WyxInstructionIndex::Bucket(name); }
    // The forms of the descriptor's chip class (and the all-target forms).
    const WyxInstructionIndex& Instructions() const { return instructions_; }

    // Mode 0 loads the source lines given in sourceLines under the file name text; mode 1 runs
    // pass 1 (and the compression trial of a compressed program); mode 2 runs pass 2. Any
    // other mode does nothing.
    void Assemble(const std::string& text, int mode, int32_t lineIndexBase);

    // What the front end, the evaluator, the encoder and the macro dialect reach, each for the
    // statement at the location, where their messages are reported. A symbol name beginning
    // with ':' names a symbol of the including Kyv program.
    bool LookupSymbol(const WyxSourceLocation& at, std::string_view name, WyxValue& value) override;
    bool EvaluateExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& result) override;
    void ReportError(const WyxSourceLocation& at, const std::string& message) override;
    // Level -1 is a macro-debug note.
    void ReportMessage(const WyxSourceLocation& at, const std::string& message, int level);
    void ReportWarning(const WyxSourceLocation& at, const std::string& message, int level) override {
        ReportMessage(at, message, level);
    }

    // What the including assembly gives the program before loading it.
    std::vector<std::string> sourceLines;
    std::string programName;
    std::string wyxSourceFolder; // with its trailing separator
    std::string outputFolder;
    // The including assembly's $OLDSYNTAX setting, copied into the state by every Assemble.
    bool oldSyntax = false;
    // Where the image goes in the Kyv code and whether as one compressed block; its record
    // format is the including assembly's, taken by every Assemble.
    WyxImagePlacement placement;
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

    // The location of the line the run is on: the statement the passes are assembling, or the
    // line the preprocessor last wrote (a macro expansion moves it on while a statement is
    // read).
    WyxSourceLocation Here() const { return lines_.Here(); }

    // What the run produced (the image, its object lines, the listing, the diagnostics, the
    // debug records, the compressed block), as plain data: read once a mode is done.
    WyxRunResults Results() const;

    // The parts of the assembler.
    WyxLineArray& LineArray() { return lines_; }
    const WyxLineArray& LineArray() const { return lines_; }
    WyxSymbolTable& Symbols() { return *symbols_; }
    WyxDiagnostics& Diagnostics() { return *diagnostics_; }
    WyxImageOutput& Output() { return *output_; }
    WyxPreprocessor& Preprocessor() { return *preprocessor_; }
    WyxPass1& Pass1() { return *pass1_; }
    WyxPass2& Pass2() { return *pass2_; }
    BuildEnvironment& Environment() { return env_; }
    const WyxIncluder& Includer() const { return includer_; }

    // The steps of a run; every caller takes them through here, so installed steps replace
    // the assembler's own for the whole run.
    WyxRunSteps& Steps() { return *steps_; }
    void SetRunSteps(std::unique_ptr<WyxRunSteps> steps);
    WyxStepParts StepParts();
    // The run state that installed steps set and read where the assembler's own would. While
    // the trial pass 2 and compression of a compressed program run, nothing is reported or
    // listed, and the image output only fills the image.
    bool InTrial() const { return trial_; }
    // The location counter after the last data statement or instruction.
    void SetStatementEnd(int32_t location) { statementEnd_ = location; }

private:
    void ResetRun();
    void RunPass1();
    void RunPass2Lines(bool trial, int32_t lineIndexBase);
    void RunPass2(int32_t lineIndexBase);
    void SetTrial(bool trial);

    BuildEnvironment& env_;
    WyxIncluder& includer_;
    const CpuClass& descriptor_;

    WyxInstructionIndex instructions_;
    WyxLineArray lines_;
    bool trial_ = false;
    int32_t highestLocation_ = 0;
    int32_t statementEnd_ = 0;

    std::unique_ptr<WyxSymbolTable> symbols_;
    std::unique_ptr<WyxDiagnostics> diagnostics_;
    std::unique_ptr<WyxImageOutput> output_;
    std::unique_ptr<WyxPass1> pass1_;
    std::unique_ptr<WyxPass2> pass2_;
    std::unique_ptr<WyxPreprocessor> preprocessor_;
    std::unique_ptr<WyxRunSteps> steps_;
};

} // namespace qor

// LFUNC declarations: an assembler function whose parameters arrive in registers. The
// declaration publishes the function under its label and under a name that encodes its
// register convention, and asks for a wrapper: a C-callable XFUNC of the same name that loads
// the stack parameters into the declared registers and calls it. While the body is
// preprocessed the registers it pushes and overwrites are recorded, so that a register the
// declaration promises to keep but never pushes is reported at its ENDFUNC. The wrappers of
// a source are assembled at its end by a nested assembler into an object file of their own
// (or, for a library build, into modules of the library text).
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/passes/WrapperFrame.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class KyvDiagnostics;
class KyvStatementLexer;
class KyvPreprocessOutput;
class KyvWrapperAssembler;
struct KyvRunInputs;
struct KyvRunParts;
class KeywordTrie;
class IntArray;
class AsmSourceLine;
struct PreprocessStatement;
class AsmSourcefile;

class KyvLfunc {
public:
    // The wrappers are assembled by wrappers.
    KyvLfunc(const KyvRunParts& parts, KyvPreprocessOutput& output, KyvWrapperAssembler& wrappers);

    // Each of these reports at the location of the statement it reads, at.
    // Parses and records the declaration; writes its PUBLIC lines after it.
    void Declare(const KyvSourceLocation& at, const PreprocessStatement& statement, const AsmSourceLine& line);
    // The {...} list of registers the LFUNC keeps; false after an error (failed is then set).
    bool ParseSavedRegisters(const KyvSourceLocation& at, const std::string& list, bool& failed,
                             std::string& savedText);
    // The register use of a statement inside the open LFUNC.
    void TrackRegisters(const KyvSourceLocation& at, const PreprocessStatement& statement);
    // At ENDFUNC: a kept register that was overwritten but never pushed.
    void CheckRegisterSaves(const KyvSourceLocation& at);

    void PushWrapperFrame(std::string_view name, const CStrArray& texts, const IntArray& numbers);
    void FreeWrapperFrames() { wrapperFrames_.clear(); }
    // The wrappers of the declared LFUNCs for the current chip class (every class of a
    // library build), assembled at the end of the main source, which their reports name (at).
    void BuildWrappers(const KyvSourceLocation& at);
    void WriteWrapper(AsmSourcefile& wrapperSource, const WrapperFrame& frame);
    void BuildWrapper(const KyvSourceLocation& at, AsmSourcefile& wrapperSource);
    const std::string& WrapperObjectPath() const { return wrapperObjectPath_; }
    // The wrapper modules of a generic-target (library) build, each between ".start" and
    // ".end", for the library that the build writes.
    const CStrArray& WrapperLibraryText() const { return wrapperLibraryText_; }

private:
    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    KyvRunInputs& inputs_;
    const KeywordTrie& keywords_;
    KyvPreprocessOutput& output_;
    KyvWrapperAssembler& wrappers_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KyvStatementLexer& lexer_;
    std::array<bool, 8> declared_{};
    std::array<bool, 8> pushed_{};
    std::array<bool, 8> overwritten_{};
    std::vector<WrapperFrame> wrapperFrames_;
    std::string wrapperObjectPath_;
    CStrArray wrapperLibraryText_;
    bool libraryWrappers_ = false;
};

// A register of an LFUNC declaration: "R" (any case) and one digit 0 to 7, or -1.
int ParseKyvRegister(std::string_view text);

// The name of register n as the assembler writes it: "R3".
std::string KyvRegisterName(int n);

} // namespace qor

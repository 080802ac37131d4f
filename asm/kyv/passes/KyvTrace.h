// TRACE statements of a Kyv source: each trace request becomes a short sequence that loads the
// value into fixed registers and calls (relocatable) or jumps past (absolute) a run-time entry
// of the trace library, under a label whose mangled name carries what the IDE needs to decode
// the record. Compiler output names the places where the C source called a trace macro
// instead. The class also keeps where TRACEGEN asked for the trace FIFO and places it after
// pass 1.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"
#include "asm/kyv/front/KyvTraceFifoState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

struct KyvChipState;
struct KyvModuleSwitches;
struct KyvPassPosition;
struct Asm16Options;
class KyvDiagnostics;
class AsmSourcefile;
class KyvStatementLexer;
class KyvExpressionEvaluator;
class KyvSymbolTable;
class KyvPreprocessOutput;
class KyvSegments;
struct KyvRunInputs;
struct KyvRunParts;
struct LocalVariableTable;
struct PreprocessStatement;

class KyvTrace {
public:
    // The FIFO state is the run's: the debug records read it too.
    KyvTrace(const KyvRunParts& parts, KyvPreprocessOutput& output, TraceFifoState& fifo,
             const LocalVariableTable& locals, KyvSegments& segments);

    // Every byte but letters and digits becomes '_' and two hex digits, so the text is a symbol.
    static void MangleName(std::string& text);

    const TraceFifoState& Fifo() const { return fifo_; }
    TraceFifoState& Fifo() { return fifo_; }

    // TRACEGEN, TRACEPURGE, TRACE and the string forms at the output line: the statement is
    // disabled and its code follows it. False when the statement is none of them.
    bool Expand(const PreprocessStatement& statement, int32_t outputIndex);
    // Compiler output: follows .dbfile/.dbline and turns a C trace marker into its record.
    void HandleCSourceMarkers(const PreprocessStatement& statement, int32_t outputIndex);
    // Line n (the decimal text lineNumber, from 1) of the current C file, read once; empty for
    // a number of 0 or less, no C file, an unreadable file or a line beyond its end.
    std::string SourceLineText(const std::string& lineNumber);
    // After pass 1: places the FIFO TRACEGEN asked for behind the code or in XDATA.
    void PlaceFifo();

private:
    // Value traces (TRACE and the C-source form) a run may name.
    static constexpr int32_t MaxTraces = 64;
    using Emit = std::function<void(const std::string&)>;

    // A file name in a trace name text: blanks would end the field.
    static std::string FileField(std::string file);
    std::string CurrentFile() const;
    void Tracegen(const PreprocessStatement& statement, int32_t lineNumber);
    void StringTrace(const PreprocessStatement& statement, int32_t lineNumber, bool append);
    void ValueTrace(const PreprocessStatement& statement, int32_t lineNumber);
    // The value rows of a TRACE of a local variable of the open XFUNC; false after an error.
    bool LocalVariable(size_t index, bool star, bool capable, int& kind, bool& nameStar, const Emit& emit);

    KyvChipState& chip_;
    KyvModuleSwitches& switches_;
    KyvPassPosition& position_;
    KyvRunInputs& inputs_;
    Asm16Options& options_;
    KyvDiagnostics& reporter_;
    AsmSourcefile& expanded_;
    KyvStatementLexer& lexer_;
    KyvExpressionEvaluator& evaluator_;
    KyvSymbolTable& symbols_;
    KyvPreprocessOutput& output_;
    TraceFifoState& fifo_;
    const LocalVariableTable& locals_;
    KyvSegments& segments_;
    // The location of the trace statement being expanded, which its reports name.
    KyvSourceLocation at_;
    // The lines of the C file SourceLineText read last.
    std::string cSourceName_;
    std::vector<std::string> cSourceLines_;
};

} // namespace qor

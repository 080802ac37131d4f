// The debug records pass 1 collects for a relocatable module: records the assembler makes
// itself (files, source lines, functions and their locals, data labels with their measured
// size) and the debug directives of compiler output copied with their values resolved. Each
// record starts with the index of the area it belongs to; the object writer lists them.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

class AsmSourceLine;
class KyvOperandValues;
class KyvSegments;
struct Asm16Options;
struct TraceFifoState;

class KyvDebugRecords {
public:
    // Records name the open area and the location counter of segments; the values of compiler
    // output's debug directives come from values, its C file goes to the trace FIFO, and the
    // automatic records follow the options as the run sets them.
    KyvDebugRecords(const KyvSegments& segments, KyvOperandValues& values, TraceFifoState& fifo,
                    const Asm16Options& options)
        : segments_(segments), values_(values), fifo_(fifo), options_(options) {}

    // A record of the open area; rest starts with the blank before its keyword.
    void Add(const std::string& rest);
    // A record that names its area already (a nested Wyx program's).
    void AddAsWritten(const std::string& record) { records_.Add(record); }
    void AddFile(const std::string& path, bool fromArea);
    void AddLine(int32_t fileLine);

    // A data label waits for its statements to measure its size: the label, the element size
    // its statement declares (1 bytes, 2 words, 4 double words), and its record.
    void SetPendingLabel(const std::string& name);
    void SetPendingLabelKind(int kind) { pendingLabel_.kind = kind; }
    const std::string& PendingLabel() const { return pendingLabel_.name; }
    void DropPendingLabel();
    void FlushPendingLabel(bool oneElement, bool codeLabel);

    // The function record that the next record opens gets the ENDFUNC's return type.
    void MarkFunctionRecord() { functionRecord_ = records_.Count(); }
    void CompleteFunctionRecord(const std::string& returnType);

    // A debug directive of compiler output, of the statement at the location; false when the
    // mnemonic is none.
    bool CopyDirective(const KyvSourceLocation& at, const AsmSourceLine& line);

    // Records and pass 1 state start empty with each run; the pass 1 state with each
    // preprocessing as well.
    void Clear() { records_.Reset(); }
    void ResetPass1State();
    const CStrArray& Records() const { return records_; }

private:
    const KyvSegments& segments_;
    KyvOperandValues& values_;
    TraceFifoState& fifo_;
    const Asm16Options& options_;
    CStrArray records_;
    struct PendingLabelState {
        std::string name;
        int32_t location = 0;
        int kind = 2;
    } pendingLabel_;
    int32_t lastLine_ = -1;
    size_t functionRecord_ = 0;
    // Inside a compiler function its static symbols are qualified by its name; nesting counts
    // the structures opened in it.
    std::string functionQualifier_;
    int nesting_ = 0;
};

} // namespace qor

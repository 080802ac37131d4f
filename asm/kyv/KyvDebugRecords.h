// The debug records pass 1 collects for a relocatable module: records the assembler makes
// itself (files, source lines, functions and their locals, data labels with their measured
// size) and the debug directives of compiler output copied with their values resolved. Each
// record starts with the index of the area it belongs to; the object writer lists them.
#pragma once
#include "asm/base/CStrArray.h"

#include <cstdint>
#include <string>

namespace qor {

class AsmSourceLine;
class CAsm16;

class KyvDebugRecords {
public:
    explicit KyvDebugRecords(CAsm16& assembler) : a_(assembler) {}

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

    // A debug directive of compiler output; false when the mnemonic is none.
    bool CopyDirective(const AsmSourceLine& line);

    // Records and pass 1 state start empty with each run; the pass 1 state with each
    // preprocessing as well.
    void Clear() { records_.Reset(); }
    void ResetPass1State();
    const CStrArray& Records() const { return records_; }

private:
    CAsm16& a_;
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

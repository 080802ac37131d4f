// Pass 1 of the Wyx assembler: every label and symbol gets its value, the location counter
// advances by the size of each statement, and the program's debug records are written (file
// and function records, line records, label records, $SIGNATURE). Pass 2 must produce exactly
// the words counted here, so every data statement and instruction is counted whatever its
// errors.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/wyx/front/WyxLineArray.h"

#include <cstdint>
#include <string>

namespace qor {

class WyxAssemblerLink;
class WyxDiagnostics;
class WyxSymbolTable;

// What pass 1 reads and writes of its run: the link evaluates and holds the location counter,
// the debug-record settings are the including assembly's, and statementEnd takes the location
// counter after each data statement or instruction.
struct WyxPass1Host {
    WyxAssemblerLink& link;
    WyxLineArray& lines;
    WyxSymbolTable& symbols;
    WyxDiagnostics& diagnostics;
    const bool& debugRecords;
    const int32_t& debugNumber;
    const int32_t& debugBase;
    const std::string& programName;
    const uint32_t& signature;
    int32_t& statementEnd;
};

class WyxPass1 {
public:
    explicit WyxPass1(WyxPass1Host host) : host_(host) {}

    // Every pass 1 starts without a pending label or debug records.
    void Reset();
    void Line(int32_t lineIndex);
    // After the last line: the last pending label gets its record.
    void End() { CloseLabelRecord(false, false); }
    const CStrArray& DebugRecords() const { return debugRecords_; }

private:
    // Closes the pending label: writes its automatic debug record (when debug records are
    // wanted) and forgets it. single gives it the size 1; code marks a code label.
    void CloseLabelRecord(bool single, bool code);
    void WriteLineRecord(const std::string& line);

    WyxPass1Host host_;
    // The label waiting for its debug record.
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
};

} // namespace qor

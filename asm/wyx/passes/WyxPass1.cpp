// Pass 1 of the Wyx assembler; see WyxPass1.h. The label records are closed in
// WyxDebugRecords.cpp.
#include "asm/wyx/passes/WyxPass1.h"

#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxProgramRam.h"
#include "asm/wyx/front/WyxStatementFields.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/passes/WyxPassStatement.h"
#include "common/Numbers.h"

namespace qor {
namespace {

// The file path as the debug file records write it.
std::string DebugPath(std::string path) {
    // Backslashes become '|' and colons become '*', so C:\wyx\a.asm is written as C*|wyx|a.asm.
    // Other characters stay as they are, and the length does not change.
    for (char& c : path) {
        if (c == '\\')
            c = '|';
        else if (c == ':')
            c = '*';
    }
    return path;
}

} // namespace

// Setting lastRecordLine_ back to -1 matters because WriteLineRecord drops a repeated number:
// without it, a new run that starts on the source line where the last run ended would lose its
// first record.
void WyxPass1::Reset() {
    pendingLabel_ = PendingLabel{};
    lastRecordLine_ = -1;
    debugRecords_.Reset();
}

// The source line number comes from the 'S' marker. A line without one gives no record, and
// neither does a number equal to the last one recorded, so consecutive statements from one source
// line share the record of the first.
void WyxPass1::WriteLineRecord(const std::string& line) {
    if (!host_.debugRecords)
        return;
    int number = -1;
    GetMarkerItem(line, 'S', &number);
    if (number < 0 || number == lastRecordLine_)
        return;
    lastRecordLine_ = number;
    debugRecords_.Add(
        IntToString(host_.debugNumber) + " .dbline " + HexToString(static_cast<uint32_t>(number)) + " " +
        HexToString(static_cast<uint32_t>(host_.link.state.locationCounter) + static_cast<uint32_t>(host_.debugBase)));
}

// Takes a line in a fixed order: file marker, statement split, label, then opcode. A label
// therefore gets the location counter as it was before its own statement moved it.
void WyxPass1::Line(int32_t lineIndex) {
    WyxAssemblerState& state = host_.link.state;
    WyxSymbolTable& symbols = host_.symbols;
    const std::string& line = host_.lines.lines[static_cast<size_t>(lineIndex)];
    // The marker is read from the raw line before the empty-statement test, so a line with nothing
    // but a marker still switches the file. The location built below then already names the new
    // file.
    const std::string file = GetMarkerItem(line, 'F');
    if (!file.empty()) {
        host_.lines.currentFile = file;
        if (host_.debugRecords) {
            const std::string n = IntToString(host_.debugNumber);
            debugRecords_.Add(n + " .dbfile " + DebugPath(file));
            debugRecords_.Add(n + " .dbfunc e " + host_.programName + ": " + IntToString(host_.debugBase) + " fv");
        }
    }

    const WyxSourceLocation where{lineIndex, host_.lines.currentFile};

    WyxStatement s = SplitWyxStatement(PrepareLine(host_.link.state, host_.link, where, line, false));
    if (s.text.empty() || s.IsDirective())
        return;
    const std::string& operand = s.Operand(0);

    if (s.opcode == "EQU") {
        // The previous label is closed first because only one label can be pending at a time.
        CloseLabelRecord(false, false);
        pendingLabel_ = PendingLabel{s.label, state.locationCounter};
        WyxValue known;
        // The preprocessor defined most EQU symbols already; "$" and the like are defined here.
        if (!s.label.empty() && !symbols.Lookup(where, s.label, known) && !symbols.Contains(s.label))
            symbols.DefineFromExpression(where, s.label, operand, false);
        // "NAME EQU $" acts like a label, so it stays pending and the data after it still counts
        // towards its record. With another operand it is closed at once with size 1.
        if (operand != "$")
            CloseLabelRecord(true, false);
        return;
    }
    if (s.opcode == "SET") {
        if (!s.label.empty())
            symbols.DefineFromExpression(where, s.label, operand, true);
        return;
    }

    if (!s.label.empty()) {
        // The counter has not moved yet, so the earlier label is closed with everything up to this
        // statement behind it.
        CloseLabelRecord(false, false);
        // A label alone on its line may end in ':'; before a statement it is taken as written.
        if (s.opcode.empty() && s.label.back() == ':')
            s.label.pop_back();
        if (s.label.empty()) {
            host_.diagnostics.ReportMessage(where, "Illegal label, ignored", 1);
        } else {
            pendingLabel_ = PendingLabel{s.label, state.locationCounter};
            symbols.Define(where, s.label, state.locationCounter, 0);
        }
    }
    if (s.opcode.empty())
        return;

    // For ORG and MOD: the label was defined above at the old counter, and this lookup passes the
    // moved counter so that the label gets the address after the move.
    const auto assignLabel = [&]() {
        WyxValue moved = WyxValue{AsmValue::FromInt(state.locationCounter), 0};
        if (!s.label.empty())
            symbols.Lookup(where, s.label, moved, true);
    };

    if (s.opcode == "DS") {
        WyxValue count;
        state.ClearPendingRelocation();
        if (!host_.link.EvaluateExpression(where, operand, count)) {
            host_.diagnostics.ReportEvaluationFailure(where, "DS, argument does not resolve to value");
        } else if (count.IsRelocatable()) {
            host_.diagnostics.ReportError(where, "DS, argument cannot be a Kyv relocatable symbol");
        } else {
            state.AdvanceLocation(static_cast<int32_t>(count.value.ToFixedWord(0)));
            // A counter equal to WyxRamWords is allowed, since it is the address just past the
            // last word.
            if (state.locationCounter > WyxRamWords)
                host_.diagnostics.ReportError(where,
                                              "RAM address overflow (2048): " + IntToString(state.locationCounter));
            pendingLabel_.dataReserved = true;
            // A fill emits words, which pass 2 counts into the program size; the size the
            // including program reserves after pass 1 must hold them too.
            if (!s.Operand(1).empty())
                host_.statementEnd = state.locationCounter;
        }
    } else if (s.opcode == "ORG") {
        WyxValue origin;
        if (!host_.link.EvaluateExpression(where, operand, origin)) {
            host_.diagnostics.ReportEvaluationFailure(where, "ORG, argument does not resolve to value");
        } else if (origin.IsRelocatable()) {
            host_.diagnostics.ReportError(where, "ORG, argument does not resolve to value");
        } else {
            // Closed before the counter changes, so that the pending label's record does not see
            // the new origin.
            CloseLabelRecord(false, false);
            state.locationCounter = static_cast<int32_t>(origin.value.ToFixedWord(0));
            assignLabel();
        }
    } else if (s.opcode == "MOD") {
        WyxValue modulus;
        const bool evaluated = host_.link.EvaluateExpression(where, operand, modulus);
        const int32_t m = evaluated ? static_cast<int32_t>(modulus.value.ToFixedWord(0)) : 0;
        if (!evaluated || m < 1) {
            host_.diagnostics.ReportError(where, "MOD, argument does not resolve to reasonable value");
        } else if (modulus.IsRelocatable()) {
            host_.diagnostics.ReportError(where, "MOD, argument cannot be a Kyv relocatable symbol");
        } else {
            CloseLabelRecord(false, false);
            // Moves up to the next multiple of m. Counter 13 with m 8 leaves rest 5 and advances
            // by 3 to 16; a negative counter of -3 has rest -3 and advances by 3 to 0.
            const int32_t rest = state.locationCounter % m;
            if (rest != 0)
                state.AdvanceLocation(rest > 0 ? m - rest : -rest);
            assignLabel();
        }
    } else if (s.opcode == "DW" || s.opcode == "DD" || s.opcode == "DQ") {
        // mixed is set once DW and DD or DQ data stand under the same label, whichever came first.
        // dataSeen is set only after these tests, or the first DW of a label would take itself for
        // earlier data.
        if (s.opcode == "DW") {
            if (pendingLabel_.dataSeen && !pendingLabel_.dwSeen)
                pendingLabel_.mixed = true;
            pendingLabel_.dwSeen = true;
        } else if (pendingLabel_.dataSeen && pendingLabel_.dwSeen) {
            pendingLabel_.mixed = true;
        }
        pendingLabel_.dataSeen = true;
        const int32_t count = CountOperands(s.text);
        if (s.opcode == "DD" && count == 1 && operand == "$SIGNATURE") {
            if (host_.debugRecords) {
                // The counter goes into the top byte and the low 24 bits of the signature below
                // it: counter 5 and signature 0x123456 give 0x05123456.
                const uint32_t stored =
                    (static_cast<uint32_t>(state.locationCounter) << 24) + (host_.signature & 0xFFFFFF);
                debugRecords_.Add(IntToString(host_.debugNumber) + " .dbsym l $SIGNATURE " +
                                  IntToString(static_cast<int32_t>(stored)) + " kD");
            }
        } else {
            pendingLabel_.dataReserved = true;
        }
        if (s.opcode == "DD" && !pendingLabel_.dwSeen)
            WriteLineRecord(line);
        // A DQ operand takes two words, so "DQ 1, 2" advances by 4, while DW and DD take one word
        // per operand. DataStatement in pass 2 emits the same numbers.
        state.AdvanceLocation(s.opcode == "DQ" ? 2 * count : count);
        host_.statementEnd = state.locationCounter;
    } else if (s.opcode == "ERROR" || s.opcode == "FIXFORMAT") {
        // Pass 2 only.
    } else {
        // Any opcode not named above is taken as an instruction, known or not, because the encoder
        // always gives one word. The line record is written before the advance, so it holds the
        // instruction's own address.
        CloseLabelRecord(true, true);
        WriteLineRecord(line);
        state.AdvanceLocation(1);
        host_.statementEnd = state.locationCounter;
    }
    // "$" changes only after the statement, so within a statement it still means the address where
    // that statement began. The early returns above leave the counter alone and can skip this.
    symbols.SetDollar(state.locationCounter);
}

} // namespace qor

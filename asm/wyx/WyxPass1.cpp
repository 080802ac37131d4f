// Pass 1 of the Wyx assembler: every label and symbol gets its value, the location counter
// advances by the size of each statement, and the program's debug records are written (file
// and function records, line records, $SIGNATURE). Pass 2 must produce exactly the words
// counted here, so every data statement and instruction is counted whatever its errors.
#include "asm/wyx/CAsm24.h"

#include "asm/wyx/WyxLexer.h"
#include "asm/wyx/WyxLineMarker.h"
#include "asm/wyx/WyxPassStatement.h"
#include "asm/wyx/WyxStatementFields.h"
#include "common/Numbers.h"

namespace qor {
namespace {

// Handles one marked line per call of Pass1Line and carries the location counter, statementEnd_
// and pendingLabel_ from line to line, so lines must come in order. A line is split into label,
// operation and operands. EQU and SET bind a value and return; otherwise the label takes the
// current counter before the operation moves it. What follows a label is gathered in pendingLabel_
// until CloseLabelRecord is called for it.
int32_t WrapAdd(int32_t a, int32_t b) {
    // Unsigned addition wraps where signed overflow would be undefined: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The file path as the debug file records write it.
std::string DebugPath(std::string path) {
    // C:\src\a.wyx becomes C*|src|a.wyx.
    for (char& c : path) {
        if (c == '\\')
            c = '|';
        else if (c == ':')
            c = '*';
    }
    return path;
}

} // namespace

// Reports exactly one error: under old syntax the caller's fixed text, otherwise the pending
// message if there is one, with the fixed text as fallback.
void CAsm24::ReportEvaluationFailure(const std::string& oldSyntaxMessage) {
    if (state.oldSyntax)
        ReportError(oldSyntaxMessage);
    else if (!state.pendingMessage.empty())
        ReportError(state.pendingMessage);
    else
        ReportError(oldSyntaxMessage);
}

void CAsm24::AdvanceCounter(int32_t words) {
    state.locationCounter = WrapAdd(state.locationCounter, words);
}

void CAsm24::WriteLineRecord(const std::string& line) {
    if (!debugRecords)
        return;
    int number = -1;
    GetMarkerItem(line, 'S', &number);
    // Successive statements from one source line, as in an expansion, share the record of the
    // first. A line without a number gets none.
    if (number < 0 || number == lastRecordLine_)
        return;
    lastRecordLine_ = number;
    // With the counter at 5 and debugBase 256, the address written is 261, in hexadecimal.
    debugRecords_.Add(IntToString(debugNumber) + " .dbline " + HexToString(static_cast<uint32_t>(number)) + " " +
                      HexToString(static_cast<uint32_t>(WrapAdd(state.locationCounter, debugBase))));
}

void CAsm24::Pass1Line(int32_t lineIndex) {
    const std::string& line = lines_[static_cast<size_t>(lineIndex)];
    const std::string file = GetMarkerItem(line, 'F');
    // A line without an F item belongs to the file named last, so currentFile_ stays as it is.
    if (!file.empty()) {
        currentFile_ = file;
        if (debugRecords) {
            const std::string n = IntToString(debugNumber);
            debugRecords_.Add(n + " .dbfile " + DebugPath(file));
            debugRecords_.Add(n + " .dbfunc e " + programName + ": " + IntToString(debugBase) + " fv");
        }
    }

    WyxStatement s = SplitWyxStatement(PrepareLine(*this, line, false));
    if (s.text.empty() || s.IsDirective())
        return;
    const std::string& operand = s.Operand(0);

    if (s.opcode == "EQU") {
        // The previous label is closed before pendingLabel_ is overwritten, or what was gathered
        // for it would be lost.
        CloseLabelRecord(false, false);
        pendingLabel_ = PendingLabel{s.label, state.locationCounter};
        WyxValue known;
        // The preprocessor defined most EQU symbols already; "$" and the like are defined here.
        if (!s.label.empty() && !LookupSymbol(s.label, known) && !symbols_.Lookup(s.label))
            DefineFromExpression(s.label, operand, false);
        // EQU $ names the current location as a plain label does, so it stays open for the data
        // that follows; other values are closed at once.
        if (operand != "$")
            CloseLabelRecord(true, false);
        return;
    }
    // Unlike EQU, SET evaluates its operand even when the name is already known, and it leaves the
    // open label alone.
    if (s.opcode == "SET") {
        if (!s.label.empty())
            DefineFromExpression(s.label, operand, true);
        return;
    }

    if (!s.label.empty()) {
        CloseLabelRecord(false, false);
        // A label alone on its line may end in ':'; before a statement it is taken as written.
        if (s.opcode.empty() && s.label.back() == ':')
            s.label.pop_back();
        // A lone ":" is empty once its colon is removed.
        if (s.label.empty()) {
            ReportMessage("Illegal label, ignored", 1);
        } else {
            pendingLabel_ = PendingLabel{s.label, state.locationCounter};
            DefineSymbol(s.label, state.locationCounter, 0, false);
        }
    }
    if (s.opcode.empty())
        return;

    // The label was defined above with the counter from before the move. ORG and MOD call this
    // afterwards with the new one: a label on ORG 100 at location 10 belongs at 100.
    const auto assignLabel = [&]() {
        WyxValue moved = WyxValue{AsmValue::FromInt(state.locationCounter), 0};
        if (!s.label.empty())
            LookupSymbol(s.label, moved, true);
    };

    if (s.opcode == "DS") {
        WyxValue count;
        state.ClearPendingRelocation();
        if (!EvaluateExpression(operand, count)) {
            ReportEvaluationFailure("DS, argument does not resolve to value");
        } else if (count.IsRelocatable()) {
            ReportError("DS, argument cannot be a Kyv relocatable symbol");
        } else {
            AdvanceCounter(static_cast<int32_t>(count.value.ToFixedWord(0)));
            // Reaching the limit exactly is allowed: at 2040, DS 8 ends at 2048 and passes, while
            // DS 9 is reported. The counter keeps its new value either way.
            if (state.locationCounter > WyxImage::RamWords)
                ReportError("RAM address overflow (2048): " + IntToString(state.locationCounter));
            pendingLabel_.dataReserved = true;
            // A fill emits words, which pass 2 counts into the program size; the size the
            // including program reserves after pass 1 must hold them too.
            if (!s.Operand(1).empty())
                statementEnd_ = state.locationCounter;
        }
    } else if (s.opcode == "ORG") {
        WyxValue origin;
        if (!EvaluateExpression(operand, origin)) {
            ReportEvaluationFailure("ORG, argument does not resolve to value");
        } else if (origin.IsRelocatable()) {
            ReportError("ORG, argument does not resolve to value");
        } else {
            CloseLabelRecord(false, false);
            // statementEnd_ is not touched, so an ORG with no words after it does not enlarge the
            // program.
            state.locationCounter = static_cast<int32_t>(origin.value.ToFixedWord(0));
            assignLabel();
        }
    } else if (s.opcode == "MOD") {
        WyxValue modulus;
        const bool evaluated = EvaluateExpression(operand, modulus);
        // A failed evaluation counts as 0, and the test for m < 1 keeps zero out of the remainder
        // below.
        const int32_t m = evaluated ? static_cast<int32_t>(modulus.value.ToFixedWord(0)) : 0;
        if (!evaluated || m < 1) {
            ReportError("MOD, argument does not resolve to reasonable value");
        } else if (modulus.IsRelocatable()) {
            ReportError("MOD, argument cannot be a Kyv relocatable symbol");
        } else {
            CloseLabelRecord(false, false);
            // Rounds up to the next multiple. MOD 8 at 10 leaves 2 and advances 6 to 16; at 16
            // nothing moves. A negative counter has a negative remainder, so -3 advances 3 to 0.
            const int32_t rest = state.locationCounter % m;
            if (rest != 0)
                AdvanceCounter(rest > 0 ? m - rest : -rest);
            assignLabel();
        }
    } else if (s.opcode == "DW" || s.opcode == "DD" || s.opcode == "DQ") {
        // mixed records that DW and DD or DQ both occur under one label, in either order. DW after
        // DW does not set it.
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
            if (debugRecords) {
                // The location goes above the 24 signature bits: location 5 with signature
                // 0x123456 gives 0x05123456, written in decimal as 85079126.
                const uint32_t stored = (static_cast<uint32_t>(state.locationCounter) << 24) + (signature & 0xFFFFFF);
                debugRecords_.Add(IntToString(debugNumber) + " .dbsym l $SIGNATURE " +
                                  IntToString(static_cast<int32_t>(stored)) + " kD");
            }
        } else {
            pendingLabel_.dataReserved = true;
        }
        if (s.opcode == "DD" && !pendingLabel_.dwSeen)
            WriteLineRecord(line);
        // A DQ operand takes two words, so three operands advance the counter by 6. Operands are
        // counted and not evaluated here.
        AdvanceCounter(s.opcode == "DQ" ? 2 * count : count);
        statementEnd_ = state.locationCounter;
    } else if (s.opcode == "ERROR" || s.opcode == "FIXFORMAT") {
        // Pass 2 only.
    } else {
        // Any operation not matched above lands here and takes one word, whether or not it is a
        // known instruction.
        CloseLabelRecord(true, true);
        // Written before the counter moves, so the record holds the address of this instruction
        // and not of the next.
        WriteLineRecord(line);
        AdvanceCounter(1);
        statementEnd_ = state.locationCounter;
    }
    // The early returns above skip this without harm, because none of them has moved the counter.
    SetDollar(state.locationCounter);
}

} // namespace qor

// The TRACE statements that need no value code (TRACEGEN, TRACEPURGE, the string forms), the
// dispatch of them all, and the placement of the trace FIFO after pass 1.

#include "asm/kyv/passes/KyvTrace.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvExpressionEvaluator.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvRunParts.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/front/SegmentAreaTable.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <string>

namespace qor {
namespace {

// Recognises the assembler's TRACE statements, disables the source line and writes the replacing
// code under that line's number. Expand is the gate: it sets the report location at_ that the
// handlers rely on, then passes control to Tracegen, StringTrace or ValueTrace. The handlers share
// fifo_, which holds the running trace count and the FIFO request with its sizes. PlaceFifo uses
// that request later, when the saved segment counters of pass 1 are there, and turns it into an
// address. MangleName and FileField build the label names that the trace code in all the handlers
// carries.
constexpr int32_t MaxStringTraces = 128;

} // namespace

KyvTrace::KyvTrace(const KyvRunParts& parts, KyvPreprocessOutput& output, TraceFifoState& fifo,
                   const LocalVariableTable& locals, KyvSegments& segments)
    : chip_(parts.chip), switches_(parts.switches), position_(parts.position), inputs_(parts.inputs),
      options_(parts.options), reporter_(parts.reporter), expanded_(parts.expanded), lexer_(parts.lexer),
      evaluator_(parts.evaluator), symbols_(parts.symbols), output_(output), fifo_(fifo), locals_(locals),
      segments_(segments) {}

void KyvTrace::MangleName(std::string& text) {
    std::string out;
    // A byte grows to three characters at most, so this covers the longest result.
    out.reserve(text.size() * 3);
    for (char c : text) {
        // The underscore is escaped too, so each '_' in the result starts an escape and the text
        // can be decoded again: "a b" becomes "a_20b".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else
            out += "_" + HexString2(static_cast<unsigned char>(c));
    }
    text = std::move(out);
}

std::string KyvTrace::FileField(std::string file) {
    // Blanks separate the fields of a trace name. A blank inside the file name turns into 1F hex,
    // which MangleName writes as _1F, while a separator comes out as _20.
    for (char& c : file)
        if (c == ' ')
            c = '\x1F';
    return file;
}

std::string KyvTrace::CurrentFile() const {
    // The source folder is written as the build gave it (it may itself be relative).
    const std::string& current = position_.currentFileName;
    // An unchanged result means there was no source folder to strip; the name is then made
    // relative to that folder.
    const std::string stripped = reporter_.StripSourceFolder(current);
    return stripped != current ? stripped : PathMakeRelative(current, options_.sourceFolder);
}

bool KyvTrace::Expand(const PreprocessStatement& statement, int32_t outputIndex) {
    // Compiler output belongs to HandleCSourceMarkers, which in turn does nothing without that
    // option.
    if (options_.compilerOutput || statement.text.empty())
        return false;
    AsmSourcefile& lines = expanded_;
    if (outputIndex < 0 || static_cast<size_t>(outputIndex) >= lines.Count())
        return false;
    const std::string& operation = statement.operation;
    if (!operation.starts_with("TRACE"))
        return false;
    const bool stringForm = operation == "TRACE_STR" || operation == "TRACE_APPEND_STR";
    if (operation != "TRACEGEN" && operation != "TRACEPURGE" && operation != "TRACE" && !stringForm)
        return false;
    // In an absolute module, or on a chip row without this class bit, a string form is not taken
    // as a trace statement: false leaves its line enabled.
    if (stringForm && (!switches_.relocatable || (chip_.ChipRow().classMask & 0x10) == 0))
        return false;

    const int32_t lineNumber = lines[static_cast<size_t>(outputIndex)].fileLine;
    output_.SetStatementLine(outputIndex);
    // Has to be set before the first report, because the handlers called below report at at_
    // without setting it.
    at_ = {outputIndex, reporter_.FileIndex(position_.currentFileName)};
    if (!statement.label.empty())
        reporter_.ReportMessage(at_, "No label allowed here, [ignored]", 3);
    output_.DisableLineAt(outputIndex);

    // Tested ahead of traceEnabled because TRACEGEN itself switches tracing on. If the build has
    // not done so, traces expanded before the TRACEGEN yield no code.
    if (operation == "TRACEGEN") {
        Tracegen(statement, lineNumber);
    } else if (!options_.traceEnabled) {
        // Tracing is off for this build: the statement stays in the listing only.
    } else if (operation == "TRACEPURGE") {
        if (switches_.relocatable) {
            output_.AddExternName("___trace_baselevelA");
            output_.WriteGeneratedLine(" lcall ___trace_baselevelA", lineNumber);
        } else {
            output_.WriteGeneratedLine("___trace_baselevel_call ljmp $+2", lineNumber);
        }
    } else if (stringForm) {
        StringTrace(statement, lineNumber, operation == "TRACE_APPEND_STR");
    } else {
        ValueTrace(statement, lineNumber);
    }
    // Also true after an error in a handler, since the line has been disabled by then.
    return true;
}

void KyvTrace::Tracegen(const PreprocessStatement& statement, int32_t lineNumber) {
    // Returns before requested is set, so PlaceFifo has nothing to do for a relocatable module.
    if (switches_.relocatable) {
        reporter_.ReportMessage(at_, "No effect on relocatable assembly, use \"Project Settings\"", 3);
        return;
    }
    // PlaceFifo looks up its symbols and reports from this location.
    fifo_.tracegen = at_;
    options_.traceEnabled = true;
    const std::string& operand = statement.operands[0];
    if (!operand.empty()) {
        const size_t colon = operand.find(':');
        if (colon == std::string::npos) {
            reporter_.ReportError(at_, "TRACEGEN: expected xxxx:yyyy");
        } else {
            // An operand 12:3400 gives "__TRACE_FIFO equ (12<<16)|3400", with the page in the
            // upper word. The old syntax writes the shift with a single '<'.
            output_.WriteGeneratedLine("__TRACE_FIFO equ (" + operand.substr(0, colon) +
                                           (evaluator_.OldSyntax() ? "<16)|" : "<<16)|") + operand.substr(colon + 1),
                                       lineNumber);
        }
    }
    int driverSize = 0;
    int fifoSize = 0;
    if (!inputs_.environment.GetTraceFifo(driverSize, fifoSize)) {
        reporter_.ReportMessage(at_, "TRACEGEN: Can't get trace fifo size, assuming 260", 1);
        fifoSize = TraceFifoState::DefaultFifoSize;
        driverSize = 0;
    }
    fifo_.fifoSize = fifoSize;
    fifo_.driverSize = driverSize;
    output_.WriteGeneratedLine("TRACEFIFOSIZE equ " + IntToString(fifoSize), lineNumber);
    fifo_.requested = true;
}

void KyvTrace::StringTrace(const PreprocessStatement& statement, int32_t lineNumber, bool append) {
    const std::string& operand = statement.operands[0];
    if (operand.empty()) {
        reporter_.ReportError(at_, "TRACE_STR: no argument");
        return;
    }
    if (operand.size() < 3 || AsciiToUpper(operand[0]) != 'D' || AsciiToUpper(operand[1]) != 'R' || operand[2] < '0' ||
        operand[2] > '7') {
        reporter_.ReportError(at_, "TRACE_STR: argument must be a 32 Bit register");
        return;
    }
    // Counted before the limit is tested, so refused traces count as well: number 128 is still
    // expanded, 129 is the first one refused.
    fifo_.traceCount = static_cast<int32_t>(static_cast<uint32_t>(fifo_.traceCount) + 1u);
    if (fifo_.traceCount > MaxStringTraces) {
        reporter_.ReportError(at_, "TRACE: max number of traces reached (" + IntToString(fifo_.traceCount) + ")");
        return;
    }
    // The run-time entry takes the traced register in DR2. If DR2 is the operand, the value is
    // already there and needs neither saving nor copying.
    const bool viaDr2 = operand[2] != '2';
    if (viaDr2) {
        output_.WriteGeneratedLine(" dpush dr2", lineNumber);
        output_.WriteGeneratedLine(" dlr dr2, " + operand, lineNumber);
    }
    output_.WriteGeneratedLine(" push r7", lineNumber);
    output_.WriteGeneratedLine(" lil r7, -1", lineNumber);
    std::string name = "*" + FileField(CurrentFile()) + " " + IntToString(lineNumber) + " $ $";
    MangleName(name);
    const std::string routine = append ? "__trace_entryAS" : "__trace_entryS";
    output_.AddExternName(routine);
    output_.WriteGeneratedLine("_" + name + " lcall " + routine, lineNumber);
    output_.WriteGeneratedLine(" pop r7", lineNumber);
    // Undoes the pushes in reverse order: R7 came last and is popped first.
    if (viaDr2)
        output_.WriteGeneratedLine(" dpop dr2", lineNumber);
}

void KyvTrace::PlaceFifo() {
    if (!fifo_.requested)
        return;
    fifo_.endOfCode = segments_.SavedCounters()[SegmentCode];
    uint32_t page = 0;
    std::string message;
    // An address fixed by this symbol wins: start and size become 0 and no placement is reported.
    // The end of the code has been recorded above even so.
    if (symbols_.Lookup(fifo_.tracegen, "__TRACE_FIFO")) {
        fifo_.fifoStart = 0;
        fifo_.fifoSize = 0;
        return;
    }
    if (symbols_.Lookup(fifo_.tracegen, "XDATAPAGE", &page)) {
        const uint32_t location = static_cast<uint32_t>(segments_.SavedCounters()[SegmentXdata]);
        // Page 3 and location 1200h give 31200h. The mask keeps the counter out of the page bits.
        fifo_.fifoStart = static_cast<int32_t>((page << 16) | (location & 0xFFFF));
        message = "Trace fifo will be located in XDATA segment, from " + HexString4(page) + ":" + HexString4(location) +
                  " to " + HexString4(page) + ":" + HexString4(location + static_cast<uint32_t>(fifo_.fifoSize));
    } else {
        // Without XDATAPAGE the FIFO follows the code and the driver: a code counter of 800h and a
        // driver size of 100h give 900h.
        const uint32_t start =
            static_cast<uint32_t>(fifo_.driverSize) + static_cast<uint32_t>(segments_.SavedCounters()[SegmentCode]);
        fifo_.fifoStart = static_cast<int32_t>(start);
        message = "Trace fifo will be located in CODE segment, from 0000:" + HexString4(start) +
                  " to 0000:" + HexString4(start + static_cast<uint32_t>(fifo_.fifoSize));
    }
    reporter_.ReportMessage(fifo_.tracegen, message, 3);
}

} // namespace qor

// TRACE statements: each trace request of a source becomes a short sequence that loads the
// value into fixed registers and calls (relocatable) or jumps past (absolute) a run-time
// entry of the trace library. The call site is named with a label whose mangled name carries
// what the IDE needs to decode the record: file, line, value description, kind and format.
// Compiler output names the places where the C source called a trace macro instead.
#include "asm/kyv/CAsm16.h"

#include "asm/BuildEnvironment.h"
#include "asm/CTraceMarker.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {
namespace {

// Compared with trace_.traceCount, the one counter that markers in compiler output, TRACE
// statements and the string forms all raise.
constexpr int32_t MaxTraces = 64;
// The string forms test the same counter against this higher limit. After 64 TRACE statements a
// 65th is refused, yet a TRACE_STR still passes, and string traces in turn use up the room of
// ordinary ones.
constexpr int32_t MaxStringTraces = 128;

std::string Lower(std::string text) {
    for (char& c : text)
        c = AsciiToLower(c);
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = AsciiToUpper(c);
    return text;
}

// A file name in a trace name text: blanks would end the field.
std::string TraceFileField(std::string file) {
    // The substitute byte is no letter or digit, so MangleTraceName escapes it like other
    // punctuation and the file still reads as one field between blanks.
    for (char& c : file)
        if (c == ' ')
            c = '\x1F';
    return file;
}

// The C macro call TRACE(format, value) in a scanned C line.
bool ParseCTraceCall(std::string text, std::string& format, std::string& value) {
    // Blanks can go before the search because string literals are still hex pairs at this point; a
    // blank inside the format is a pair of digits and survives.
    std::erase(text, ' ');
    if (text.empty())
        return false;
    // The scanner may have turned the parentheses and the comma of a call into operator bytes, so
    // each one is looked for first as its operator byte and then as the plain character.
    size_t open = text.find(static_cast<char>(OpCallOpen));
    if (open == std::string::npos)
        open = text.find('(');
    // The text before the parenthesis must be exactly TRACE, in upper case and with nothing in
    // front of it.
    if (open == std::string::npos || text.substr(0, open) != "TRACE")
        return false;
    size_t separator = text.find(static_cast<char>(OpCallComma), open + 1);
    if (separator == std::string::npos)
        separator = text.find(',', open + 1);
    if (separator == std::string::npos)
        return false;
    size_t close = text.find(static_cast<char>(OpCallClose), separator + 1);
    if (close == std::string::npos)
        close = text.find(')', separator + 1);
    if (close == std::string::npos)
        return false;
    // Both parts exclude their delimiters. In TRACE(ab,cd) open is 5, separator 8 and close 11, so
    // format is the two characters from 6 and value the two from 9.
    format = text.substr(open + 1, separator - open - 1);
    value = text.substr(separator + 1, close - separator - 1);
    return true;
}

// Expects text already in lower case: R3 is not recognised, r3 is.
bool IsTraceRegister(const std::string& lower) {
    return lower.size() == 2 && lower[0] == 'r' && lower[1] >= '0' && lower[1] <= '7';
}

} // namespace

// Rewrites the text in place so that it can serve as a label. Letters and digits stay and every
// other byte becomes an underscore and its hex value, so "a b" turns into a_20b. The underscore is
// escaped as well, so each one in the result starts an escape and the text can be decoded again.
void CAsm16::MangleTraceName(std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        // The ranges are spelled out so that the result does not depend on a locale; the cast
        // below keeps bytes above 0x7F from turning negative before the hex conversion.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else
            out += "_" + HexString2(static_cast<unsigned char>(c));
    }
    text = std::move(out);
}

std::string CAsm16::CurrentTraceFile() const {
    // The source folder is written as the build gave it (it may itself be relative).
    const std::string stripped = StripSourceFolder(currentFileName_);
    // An unchanged name means the source folder was not a literal prefix; the path is then made
    // relative to that folder instead.
    return stripped != currentFileName_ ? stripped : PathMakeRelative(currentFileName_, options.sourceFolder);
}

void CAsm16::HandleTraceMarkers(PreprocessStatement& statement, int32_t outputIndex) {
    HandleCSourceTrace(statement, outputIndex);
}

// True means the statement was taken as a trace statement, even when tracing is off or its
// arguments were reported as wrong.
bool CAsm16::ExpandTrace(PreprocessStatement& statement, int32_t outputIndex, PreprocessScope&) {
    return GenerateTrace(statement, outputIndex);
}

// Follows the .dbfile and .dbline directives to know the current C position, and acts when a
// marker label turns up. The directives must come before the marker, since its C line is fetched
// through them. It works for compiler output only, which GenerateTrace refuses, so a statement is
// expanded by at most one of the two.
void CAsm16::HandleCSourceTrace(const PreprocessStatement& statement, int32_t outputIndex) {
    if (!options.traceEnabled || !options.compilerOutput)
        return;
    if (outputIndex < 0 || static_cast<size_t>(outputIndex) >= lines_.Count())
        return;
    if (StrEqualNoCase(statement.operation, ".dbline")) {
        trace_.currentCLine = statement.operands[0];
    } else if (StrEqualNoCase(statement.operation, ".dbfile")) {
        // The path as written: the lexer would read it as an expression.
        const std::string& raw = lines_[static_cast<size_t>(outputIndex)].text;
        // The lower-case copy serves only to find the directive; the path is cut from the raw text
        // so that its case is kept. The 7 is the length of ".dbfile".
        std::string lower = raw;
        for (char& c : lower)
            c = AsciiToLower(c);
        std::string path = raw.substr(lower.find(".dbfile") + 7);
        const size_t first = path.find_first_not_of(" \t");
        const size_t last = path.find_last_not_of(" \t\r");
        // A directive with nothing but blanks after it clears the file. SourceLineText then
        // returns an empty line, and a following marker ends in the "could not find" error.
        trace_.currentCFile = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
    }
    std::string_view marker = statement.label;
    // A label may carry its colon; only the view is shortened, the statement stays as it is.
    if (!marker.empty() && marker.back() == ':')
        marker.remove_suffix(1);
    if (!StrEqualNoCase(marker, CTraceMarker))
        return;

    const std::string cLine = SourceLineText(trace_.currentCLine);
    std::string scanned;
    ScanLine(scanned, cLine, true, false);
    // TRACE, two parentheses and a comma already make 8 characters, so a shorter text cannot be a
    // call. This also catches an empty line, as when the file is not found or the line number is
    // past its end.
    if (scanned.size() < 8) {
        ReportError("TRACE: could not find C source trace, file=" + trace_.currentCFile +
                    " line=" + trace_.currentCLine);
        return;
    }
    std::string format;
    std::string value;
    bool stringTrace = false;
    // These names are tested before the plain TRACE below because each of them contains it. A hit
    // anywhere in the line counts.
    for (std::string_view name :
         {"TRACE_STR", "TRACE_CSTR", "TRACE_STREx", "TRACE_APPEND_STR", "TRACE_APPEND_CSTR", "TRACE_APPEND_STREx"})
        if (scanned.find(name) != std::string::npos)
            stringTrace = true;
    if (stringTrace) {
        // A string trace has no format or value to parse; "$" fills both fields, as in the names
        // that GenerateTraceString builds.
        format = value = "$";
    } else if (scanned.find("TRACE") != std::string::npos) {
        // Strings stay hex-pair literals here, so a comma inside the format is no separator.
        if (!ParseCTraceCall(scanned, format, value) || format.empty())
            return;
        if (!IsQuotedLiteral(format)) {
            ReportError("TRACE: 1st argument must be a string");
            return;
        }
        if (!DecodeLineText(format, DecodeOptionsAsm16(true))) {
            ReportError(StatementMessage());
            return;
        }
    } else {
        return;
    }
    // The addition is done unsigned so that it cannot be a signed overflow.
    trace_.traceCount = static_cast<int32_t>(static_cast<uint32_t>(trace_.traceCount) + 1u);
    if (trace_.traceCount >= MaxTraces) {
        ReportError("TRACE: max number of traces reached (" + IntToString(trace_.traceCount) + ")");
        return;
    }
    std::string name =
        " " + TraceFileField(trace_.currentCFile) + " " + trace_.currentCLine + " " + value + " " + format;
    MangleTraceName(name);
    const int32_t markerLine = lines_[static_cast<size_t>(outputIndex)].fileLine;
    // The marker's line now holds the mangled name as its label, so the name stands at the address
    // of the call. The .dbsym record added after it repeats the name and takes the marker's line
    // number.
    lines_[static_cast<size_t>(outputIndex)].SetText(name);
    AsmSourceLine& record = lines_.AddLine("\t.dbsym e " + name + " " + name + " kI");
    record.generated = true;
    record.fileLine = markerLine;
    record.originLine = markerLine;
    // Moves the current output position on to the record just appended.
    outputIndex_ = static_cast<int32_t>(lines_.Count()) - 1;
}

// Turns a trace statement of an assembler source into generated lines. False leaves the statement
// to the caller untouched; the checks that return false all come before the statement is disabled.
bool CAsm16::GenerateTrace(const PreprocessStatement& statement, int32_t outputIndex) {
    if (options.compilerOutput || statement.text.empty())
        return false;
    if (outputIndex < 0 || static_cast<size_t>(outputIndex) >= lines_.Count())
        return false;
    const std::string& operation = statement.operation;
    // Operation names are compared as they stand, so they must already be in upper case here.
    const bool stringForm = operation == "TRACE_STR" || operation == "TRACE_APPEND_STR";
    if (operation != "TRACEGEN" && operation != "TRACEPURGE" && operation != "TRACE" && !stringForm)
        return false;
    // The string forms exist only for relocatable code on chips with this class bit; elsewhere the
    // name is not treated as a trace statement.
    if (stringForm && (!relocatable_ || (ChipClassMask() & 0x10) == 0))
        return false;

    // Each generated line gets this number, so listing and messages lead back to the statement
    // that was written.
    const int32_t lineNumber = lines_[static_cast<size_t>(outputIndex)].fileLine;
    lineIndex_ = outputIndex;
    if (!statement.label.empty())
        ReportMessage("No label allowed here, [ignored]", 3);
    DisableLineAt(outputIndex);

    // Tested before traceEnabled because TRACEGEN itself switches tracing on; the other way round
    // it could never take effect in a build that starts with tracing off.
    if (operation == "TRACEGEN") {
        GenerateTracegen(statement, outputIndex, lineNumber);
    } else if (!options.traceEnabled) {
        // Tracing is off for this build: the statement stays in the listing only.
    } else if (operation == "TRACEPURGE") {
        if (relocatable_) {
            AddExternName("___trace_baselevelA");
            WriteGeneratedLine(" lcall ___trace_baselevelA", lineNumber);
        } else {
            WriteGeneratedLine("___trace_baselevel_call ljmp $+2", lineNumber);
        }
    } else if (stringForm) {
        GenerateTraceString(statement, lineNumber, operation == "TRACE_APPEND_STR");
    } else {
        GenerateTraceStatement(statement, lineNumber);
    }
    return true;
}

// Switches tracing on for absolute assembly and defines the symbols of the trace buffer. A
// malformed operand is reported, but the size is still defined and the request still recorded.
void CAsm16::GenerateTracegen(const PreprocessStatement& statement, int32_t outputIndex, int32_t lineNumber) {
    if (relocatable_) {
        ReportMessage("No effect on relocatable assembly, use \"Project Settings\"", 3);
        return;
    }
    trace_.tracegenLineIndex = outputIndex;
    options.traceEnabled = true;
    const std::string& operand = statement.operands[0];
    if (!operand.empty()) {
        const size_t colon = operand.find(':');
        if (colon == std::string::npos) {
            ReportError("TRACEGEN: expected xxxx:yyyy");
        } else {
            // The part before the colon becomes the upper 16 bits and the rest the lower ones:
            // 2:100 gives "__TRACE_FIFO equ (2<<16)|100". The old syntax writes the shift with a
            // single '<'.
            WriteGeneratedLine("__TRACE_FIFO equ (" + operand.substr(0, colon) + (oldSyntax_ ? "<16)|" : "<<16)|") +
                                   operand.substr(colon + 1),
                               lineNumber);
        }
    }
    int driverSize = 0;
    int fifoSize = 0;
    // Not knowing the size is no error. Both values are set again on failure, so nothing the call
    // may have left in them is used.
    if (!env_.GetTraceFifo(driverSize, fifoSize)) {
        ReportMessage("TRACEGEN: Can't get trace fifo size, assuming 260", 1);
        fifoSize = TraceFifoState::DefaultFifoSize;
        driverSize = 0;
    }
    trace_.fifoSize = fifoSize;
    trace_.driverSize = driverSize;
    WriteGeneratedLine("TRACEFIFOSIZE equ " + IntToString(fifoSize), lineNumber);
    trace_.requested = true;
}

// Passes a string address held in a 32-bit register to the trace routine, which gets it in dr2.
// Whatever is saved before the call is restored after it in reverse order.
void CAsm16::GenerateTraceString(const PreprocessStatement& statement, int32_t lineNumber, bool append) {
    const std::string& operand = statement.operands[0];
    const std::string head = append ? "TRACE_APPEND_STR" : "TRACE_STR";
    if (operand.empty()) {
        ReportError("TRACE_STR: no argument");
        return;
    }
    // Looks at the first three characters only: DR in either case and a digit from 0 to 7. The
    // size test comes first so that the indexing stays in range.
    if (operand.size() < 3 || AsciiToUpper(operand[0]) != 'D' || AsciiToUpper(operand[1]) != 'R' || operand[2] < '0' ||
        operand[2] > '7') {
        ReportError("TRACE_STR: argument must be a 32 Bit register");
        return;
    }
    // Counted after the argument checks, so a rejected statement uses up no trace.
    trace_.traceCount = static_cast<int32_t>(static_cast<uint32_t>(trace_.traceCount) + 1u);
    if (trace_.traceCount > MaxStringTraces) {
        ReportError("TRACE: max number of traces reached (" + IntToString(trace_.traceCount) + ")");
        return;
    }
    // An operand of DR2 is already in place and needs neither copy nor save. DR4 adds "dpush dr2"
    // and "dlr dr2, DR4" in front and "dpop dr2" at the end.
    const bool viaDr2 = operand[2] != '2';
    if (viaDr2) {
        WriteGeneratedLine(" dpush dr2", lineNumber);
        WriteGeneratedLine(" dlr dr2, " + operand, lineNumber);
    }
    WriteGeneratedLine(" push r7", lineNumber);
    WriteGeneratedLine(" lil r7, -1", lineNumber);
    std::string name = "*" + TraceFileField(CurrentTraceFile()) + " " + IntToString(lineNumber) + " $ $";
    MangleTraceName(name);
    const std::string routine = append ? "__trace_entryAS" : "__trace_entryS";
    AddExternName(routine);
    WriteGeneratedLine("_" + name + " lcall " + routine, lineNumber);
    WriteGeneratedLine(" pop r7", lineNumber);
    if (viaDr2)
        WriteGeneratedLine(" dpop dr2", lineNumber);
}

// Generates one TRACE: save registers, bring the value into r5 (with r6 when it is wider than a
// word), put the kind into r4, call or jump under the mangled name, restore. The form of the value
// text picks the loading code, and kind and nameStar are set along the way for the name.
void CAsm16::GenerateTraceStatement(const PreprocessStatement& statement, int32_t lineNumber) {
    if (statement.operands[0].empty()) {
        ReportError("TRACE: no argument");
        return;
    }
    if (!IsQuotedLiteral(statement.operands[0])) {
        ReportError("TRACE: 1st argument must be a string");
        return;
    }
    std::string format;
    // A bad literal only gets a message and generation goes on; the second call is there to fetch
    // the text of the problem.
    if (!QuotedHexToBytes(statement.operands[0], format)) {
        std::string problem;
        QuotedHexByteCount(statement.operands[0], &problem);
        ReportMessage(problem.empty() ? std::string("String format") : problem, 3);
    }
    trace_.traceCount = static_cast<int32_t>(static_cast<uint32_t>(trace_.traceCount) + 1u);
    // The counter is raised first, so a count of 64 still passes and 65 is refused.
    if (trace_.traceCount > MaxTraces) {
        ReportError("TRACE: max number of traces reached (" + IntToString(trace_.traceCount) + ")");
        return;
    }

    std::string value = statement.operands[1];
    DecodeLineText(value, DecodeOptionsAsm16(false));
    if (value.empty())
        value = "nil";
    // Only a leading '*' counts as a dereference, but all of them are removed: "*r3" leaves star
    // set and the value r3. A missing second argument has become "nil" by now, which traces the
    // format alone.
    bool star = !value.empty() && value[0] == '*';
    std::erase(value, '*');
    if (relocatable_)
        AddExternName("___trace_entryA");

    // Registers to restore, in the order they were pushed. The emit helper fills it by recognising
    // lines that start with " push ", so a push written that way needs no pop of its own; a push
    // sent straight to WriteGeneratedLine would be missed.
    std::vector<std::string> pushed;
    const auto emit = [&](const std::string& text) {
        WriteGeneratedLine(text, lineNumber);
        if (text.rfind(" push ", 0) == 0)
            pushed.push_back(text.substr(6));
    };
    // Saved first and so restored last, because each path ends by loading the kind into r4.
    emit(" push r4");
    int kind = 2;
    bool nameStar = star; // the value in the name text is marked as read through a pointer
    const bool capable = (target_.Cpu().flags & CpuFlag::ExtendedStack) != 0 && !options.genericTarget;
    const std::string lower = Lower(value);
    const auto fail = [&](const std::string& message) {
        ReportError(message);
        return;
    };
    // Reads the word at q:n through dp0, which is saved here; the caller must have saved r5.
    const auto dpRead = [&](const std::string& q, const std::string& n) {
        emit(" push dp0");
        emit(" liw dp0h," + q);
        emit(" liw dp0l," + n);
        emit(" lx r5,dp0");
    };
    // Reads a Wyx word with the page in r4 and the address in r3. It saves r3 and r6 itself and
    // relies on r4 and r5 being saved already. The low byte of r6 has to move to r5h before the
    // last step overwrites it.
    const auto wyxRead = [&](uint32_t page, const std::string& n) {
        emit(" push r3");
        emit(" push r6");
        emit(" li r4," + HexString4(page) + "h");
        emit(" li r3," + n);
        emit(" rdsp");
        emit(" lbb r5h,r6l");
        emit(" lbb r6l,r6h");
    };

    // A colon takes precedence over a sign, so in I:buf+2 the sum belongs to the address part.
    const size_t colon = value.find(':');
    const size_t sign = value.find_first_of("+-");
    // The number of locals doubles as the "not found" index. Locals are searched only inside an
    // open function of relocatable code, with exact case, and the first match wins. Registers and
    // nil are tested earlier in the chain, so a local called sp is traced as the register.
    const size_t local = locals_.names.size();
    size_t localIndex = local;
    if (relocatable_ && openFunction_.xfuncLine != 0)
        for (size_t i = 0; i < local && localIndex == local; ++i)
            if (locals_.names[i] == value)
                localIndex = i;

    if (lower == "nil") {
        kind = 0;
    } else if (colon != std::string::npos) {
        const std::string q = value.substr(0, colon);
        const std::string n = value.substr(colon + 1);
        const std::string lowerQ = Lower(q);
        if (star)
            ReportMessage("TRACE: '*' ignored", 1);
        emit(" push r5");
        if (q == "I") {
            emit(" lw r5," + n);
        } else if (q == "X") {
            if (!relocatable_)
                return fail("TRACE: use of X: qualifier outside of C context");
            emit(" push r1");
            emit(" li r1," + n);
            emit(" lx r5,dp0+r1");
        } else if (lowerQ == "dp0h" || lowerQ == "dp1h") {
            // Keeps the high half that the register holds now and replaces only the low half; the
            // whole pointer is saved first.
            const std::string d = q.substr(0, 3);
            emit(" push " + d);
            emit(" liw " + d + "l," + n);
            emit(" lx r5," + d);
        } else if (q == "IO") {
            emit(" push r0");
            emit(" li r0," + n);
            emit(" rdio r5");
        } else if (IsTraceRegister(lowerQ) && IsTraceRegister(Lower(n))) {
            // Both registers go on the stack before either target is written, so overlaps do no
            // harm: for r5:r6 the first pop puts the old r6 into r5 and the second the old r5 into
            // r6. These two pushes are consumed here, hence they are taken off the restore list
            // again.
            emit(" push r6");
            emit(" push " + q);
            emit(" push " + n);
            WriteGeneratedLine(" pop r5", lineNumber);
            WriteGeneratedLine(" pop r6", lineNumber);
            pushed.resize(pushed.size() - 2);
            kind = 132;
        } else if (!q.empty() && q[0] == '#' && WyxCoreCapable()) {
            int32_t number = 0;
            uint32_t page = 0x83F;
            // The number after '#' has bit 0x800 set to form the page, so #1 gives 0x801.
            if (ParseLiteral(std::string_view(q).substr(1), number))
                page = static_cast<uint32_t>(number) | 0x800;
            else
                ReportError("TRACE: Wyx# does not resolve to value");
            wyxRead(page, n);
            kind = 3;
        } else if (WyxCoreCapable()) {
            int32_t number = 0;
            uint32_t flags = 0;
            std::string scanned;
            // A symbolic page is evaluated now because its value decides the code: an absolute
            // 0x3FF is read through dp0 as 16 bits, 0x400 as a Wyx word with kind 3. If it is not
            // known as absolute yet, the 16-bit read is used with a message.
            ScanLine(scanned, keepCase_ ? q : Upper(q), false, false);
            if (EvaluateExpression(std::string_view(scanned), number, flags, false) &&
                (flags & SymbolFlag::Absolute) != 0) {
                if (static_cast<uint32_t>(number) >= 0x400) {
                    wyxRead(static_cast<uint32_t>(number), n);
                    kind = 3;
                } else {
                    dpRead(q, n);
                }
            } else {
                ReportMessage("TRACE: cannot determine memory page at this time, 16 bits assumed", 1);
                dpRead(q, n);
            }
        } else {
            dpRead(q, n);
        }
    } else if (sign != std::string::npos) {
        // The base is taken in lower case for the comparisons, the offset as written so that a
        // symbol in it keeps its spelling.
        const std::string base = lower.substr(0, sign);
        const std::string offset = value.substr(sign + 1);
        const bool plus = value[sign] == '+';
        if (!star)
            ReportMessage("TRACE: '*' assumed", 1);
        nameStar = true;
        if (base == "bp") {
            if (!relocatable_)
                return fail("TRACE: bp used outside of C context");
            emit(" push r5");
            if (capable) {
                emit(" lxs r5," + lower);
            } else {
                // Without the stack-relative load the address is built in dp0: r5 computes bp plus
                // the offset for the low half and is then reused to carry xsph into the high half.
                emit(" push dp0");
                emit(" lw r5,bp");
                emit((plus ? " adi r5," : " sbi r5,") + offset);
                emit(" stw r5,dp0l");
                emit(" lw r5,xsph");
                emit(" stw r5,dp0h");
                emit(" lx r5,dp0");
            }
        } else if (base == "sp") {
            emit(" push r5");
            emit(" lw r5,sp");
            emit((plus ? " adi r5," : " sbi r5,") + offset);
            emit(" lwi r5,r5");
        } else if (base == "dp0" || base == "dp1") {
            if (offset.size() != 2)
                return fail("TRACE: " + offset + " should be a register");
            if (!plus)
                return fail("TRACE: only '+' operator allowed");
            emit(" push r5");
            // r1, r2 and r3 are used as index directly; another register is copied to r1 first,
            // which therefore has to be saved.
            if (offset[1] == '1' || offset[1] == '2' || offset[1] == '3') {
                emit(" lx r5," + base + "+" + offset);
            } else {
                emit(" push r1");
                emit(" lw r1," + offset);
                emit(" lx r5," + base + "+r1");
            }
        } else {
            return fail("TRACE: " + base + " is not a valid register in this expression");
        }
    } else if (IsTraceRegister(lower)) {
        if (star)
            ReportMessage("TRACE: '*' not allowed here", 1);
        // r5 already holds its own value, so it needs no load and no save.
        if (lower != "r5") {
            emit(" push r5");
            emit(" lw r5," + value);
        }
    } else if (lower == "bp") {
        if (!relocatable_)
            return fail("TRACE: BP used outside of C context");
        emit(" push r5");
        // With '*' the address itself is passed in r6 and r5 under kind 132. Without it the word
        // at that address is read here, and the name gets the '*' instead. dp0 and dp1 below
        // follow the same scheme.
        if (star) {
            emit(" push r6");
            emit(" lw r5,bp");
            emit(" lw r6,xsph");
            kind = 132;
        } else if (capable) {
            emit(" lxs r5,bp");
            nameStar = true;
        } else {
            emit(" push r1");
            emit(" lw r1,bp");
            emit(" lx r5,dp0+r1");
            nameStar = true;
        }
    } else if (lower == "sp") {
        emit(" push r5");
        emit(" lw r5,sp");
        if (star)
            emit(" lwi r5,r5");
    } else if (lower == "dp0" || lower == "dp1") {
        emit(" push r5");
        if (star) {
            emit(" push r6");
            emit(" lw r5," + value + "l");
            emit(" lw r6," + value + "h");
            kind = 132;
        } else {
            emit(" lx r5," + value);
            nameStar = true;
        }
    } else if (localIndex < local) {
        // False means the error has been reported already, so no call is generated.
        if (!TraceLocalVariable(localIndex, star, capable, kind, nameStar, emit))
            return;
    } else {
        if (star)
            ReportMessage("TRACE: '*' ignored", 1);
        emit(" push r5");
        if (relocatable_) {
            emit(" push r1");
            // r1 is overwritten here, which is why it was pushed; absolute code can load the
            // symbol directly and needs only r5.
            emit(" li r1," + value);
            emit(" __trace$patch r5," + value);
        } else {
            emit(" lw r5," + value);
        }
    }

    // Puts the low seven bits of the kind into the high byte: 2 gives 512, and 4 and 132 both give
    // 1024. The full number appears only in the name. It comes last because the Wyx read uses r4
    // for its page.
    emit(" lil r4," + IntToString((kind & 0x7F) * 256));
    // '$' shows as '#' in the name text only: the code above must name the symbol as written.
    for (char& c : value)
        if (c == '$')
            c = '#';
    std::string name = "*" + TraceFileField(CurrentTraceFile()) + " " + IntToString(lineNumber) + " " +
                       (nameStar ? "*" : "") + value + " " + IntToString(kind) + " " + format;
    MangleTraceName(name);
    if (relocatable_)
        WriteGeneratedLine("_" + name + " lcall ___trace_entryA", lineNumber);
    else
        WriteGeneratedLine(name + " ljmp $+2", lineNumber);
    // Runs backwards so that the pops mirror the pushes; the test before the decrement lets the
    // unsigned index end at zero.
    for (size_t i = pushed.size(); i-- > 0;)
        WriteGeneratedLine(" pop " + pushed[i], lineNumber);
}

// Loads a local of the open function into r5, or into r6 and r5 if it is long. Its pushes go
// through the caller's emit, so the caller restores them. False is returned after an error.
bool CAsm16::TraceLocalVariable(size_t index, bool star, bool capable, int& kind, bool& nameStar,
                                const std::function<void(const std::string&)>& emit) {
    const int32_t o = locals_.offsets[index];
    const std::string& type = locals_.types[index];
    // Widened before the sign change, since the smallest 32-bit value has no positive counterpart
    // in 32 bits.
    const int64_t magnitude = o >= 0 ? static_cast<int64_t>(o) : -static_cast<int64_t>(o);
    const std::string offsetText = (o >= 0 ? "+" : "-") + std::to_string(magnitude);
    // The type text steers the access: a 'k' anywhere selects dp1 for the data pointed to, a
    // leading 'p' means pointer and a final 'L' or 'l' means long. The local itself is not read
    // through this page.
    const std::string page = type.find('k') != std::string::npos ? "dp1" : "dp0";
    const bool pointer = !type.empty() && type[0] == 'p';
    const bool isLong = !type.empty() && (type.back() == 'L' || type.back() == 'l');
    nameStar = false;
    if (capable) {
        if (star && !pointer) {
            ReportError("TRACE: '*' used and local variable is not a pointer");
            return false;
        }
        emit(" push r5");
        if (star) {
            emit(" push r1");
            emit(" lxs r1,bp" + offsetText);
            if (isLong) {
                emit(" push r6");
                emit(" lx r5," + page + "+r1+1");
                emit(" lx r6," + page + "+r1");
                kind = 4;
            } else {
                emit(" lx r5," + page + "+r1");
            }
            nameStar = true;
        } else if (isLong) {
            emit(" push r6");
            // The first word goes to r6 and the next to r5. With an offset of -4 the operands are
            // bp-4 and bp+1-4.
            emit(" lxs r6,bp" + offsetText);
            emit(" lxs r5,bp+1" + offsetText);
            kind = 4;
        } else {
            emit(" lxs r5,bp" + offsetText);
        }
        return true;
    }
    emit(" push r1");
    emit(" lw r1,bp");
    // Dereferencing reuses r1: it holds bp, then receives the pointer and serves as index for the
    // final read. It is saved already, so only r5 or r6 needs a push here.
    const std::string target = pointer && star ? "r1" : isLong ? "r6" : "r5";
    if (target != "r1")
        emit(" push " + target);
    int64_t offset = o;
    // The limit is 14 and not 15 because a long also reads offset + 1, so 15 is the largest
    // displacement written. Beyond it r1 is moved instead: 20 gives "adi r1,20", -3 gives "sbi
    // r1,3", and the offset restarts at 0 for the second word.
    if (offset >= 0 && offset <= 14) {
        emit(" lx " + target + ",dp0+r1+" + std::to_string(offset));
    } else {
        emit(offset > 14 ? " adi r1," + std::to_string(offset) : " sbi r1," + std::to_string(-offset));
        emit(" lx " + target + ",dp0+r1");
        offset = 0;
    }
    if (target == "r6") {
        emit(" push r5");
        emit(" lx r5,dp0+r1+" + std::to_string(offset + 1));
        kind = 4;
    } else if (target == "r1") {
        emit(" push r5");
        if (isLong) {
            emit(" push r6");
            emit(" lx r5," + page + "+r1+1");
            emit(" lx r6," + page + "+r1");
            kind = 4;
        } else {
            emit(" lx r5," + page + "+r1");
        }
    }
    nameStar = star;
    return true;
}

} // namespace qor

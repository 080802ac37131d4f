// The trace records of compiler output: the C source called a trace macro where the compiler
// left a marker label, and the record names the C file and line the .dbfile/.dbline
// statements gave. The C file comes from the build's read cache and its lines are kept for the
// next marker.

#include "asm/kyv/passes/KyvTrace.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/kyv/passes/CTraceMarker.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

#include <string>

namespace qor {
namespace {

// The C macro call TRACE(format, value) in a scanned C line.
bool ParseCTraceCall(std::string text, std::string& format, std::string& value) {
    // Without blanks, "TRACE (" and "TRACE(" match alike.
    std::erase(text, ' ');
    if (text.empty())
        return false;
    // The scanner's operator byte is tried first and the plain character second; the comma and the
    // closing bracket are looked up the same way.
    size_t open = text.find(static_cast<char>(OpCallOpen));
    if (open == std::string::npos)
        open = text.find('(');
    // The call has to open the line: any other text in front of TRACE, even a tab, makes this
    // comparison fail.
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
    // In "TRACE(f,x);" the brackets are at 5 and 9 and the comma at 7, so format is the one
    // character from 6 and value the one from 8.
    format = text.substr(open + 1, separator - open - 1);
    value = text.substr(separator + 1, close - separator - 1);
    return true;
}

// The leading decimal number of a text (blanks skipped, an optional sign), or 0.
int64_t LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // Past 2^40 further digits are consumed but no longer added, so a long digit string cannot
    // overflow the value. The scan ends at the first other character: "12abc" gives 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < (int64_t{1} << 40))
            value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

} // namespace

void KyvTrace::HandleCSourceMarkers(const PreprocessStatement& statement, int32_t outputIndex) {
    if (!options_.traceEnabled || !options_.compilerOutput)
        return;
    AsmSourcefile& lines = expanded_;
    if (outputIndex < 0 || static_cast<size_t>(outputIndex) >= lines.Count())
        return;
    if (StrEqualNoCase(statement.operation, ".dbline")) {
        fifo_.currentCLine = statement.operands[0];
    } else if (StrEqualNoCase(statement.operation, ".dbfile")) {
        // The path as written: the lexer would read it as an expression.
        const std::string& raw = lines[static_cast<size_t>(outputIndex)].text;
        // The lowered copy serves to find the directive in any case, while the path is cut from
        // the original text and keeps its case. The 7 is the length of ".dbfile".
        std::string lower = raw;
        for (char& c : lower)
            c = AsciiToLower(c);
        std::string path = raw.substr(lower.find(".dbfile") + 7);
        const size_t first = path.find_first_not_of(" \t");
        const size_t last = path.find_last_not_of(" \t\r");
        // A text of blanks gives an empty name. So does a lone '\r', where last is npos and the
        // length wraps to 0.
        fifo_.currentCFile = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
    }
    std::string_view marker = statement.label;
    if (!marker.empty() && marker.back() == ':')
        marker.remove_suffix(1);
    if (!StrEqualNoCase(marker, CTraceMarker))
        return;
    at_ = {outputIndex, reporter_.FileIndex(position_.currentFileName)};

    const std::string cLine = SourceLineText(fifo_.currentCLine);
    std::string scanned;
    lexer_.ScanLine(scanned, cLine, true, false);
    // Also catches the empty text SourceLineText returns for an unreadable file or a line number
    // out of range.
    if (scanned.size() < 8) {
        reporter_.ReportError(at_, "TRACE: could not find C source trace, file=" + fifo_.currentCFile +
                                       " line=" + fifo_.currentCLine);
        return;
    }
    std::string format;
    std::string value;
    bool stringTrace = false;
    for (std::string_view name :
         {"TRACE_STR", "TRACE_CSTR", "TRACE_STREx", "TRACE_APPEND_STR", "TRACE_APPEND_CSTR", "TRACE_APPEND_STREx"})
        if (scanned.find(name) != std::string::npos)
            stringTrace = true;
    // Decided before the plain form, because "TRACE" is contained in each of these names. Neither
    // value nor format is taken from the C line here.
    if (stringTrace) {
        format = value = "$";
    } else if (scanned.find("TRACE") != std::string::npos) {
        // Strings stay hex-pair literals here, so a comma inside the format is no separator.
        if (!ParseCTraceCall(scanned, format, value) || format.empty())
            return;
        if (!IsQuotedLiteral(format)) {
            reporter_.ReportError(at_, "TRACE: 1st argument must be a string");
            return;
        }
        // Decoding has to follow the test for a quoted literal, which needs the undecoded form.
        if (!DecodeLineText(format, DecodeOptionsAsm16(true))) {
            reporter_.ReportError(at_, lexer_.StatementMessage());
            return;
        }
    } else {
        return;
    }
    fifo_.traceCount = static_cast<int32_t>(static_cast<uint32_t>(fifo_.traceCount) + 1u);
    if (fifo_.traceCount >= MaxTraces) {
        reporter_.ReportError(at_, "TRACE: max number of traces reached (" + IntToString(fifo_.traceCount) + ")");
        return;
    }
    std::string name = " " + FileField(fifo_.currentCFile) + " " + fifo_.currentCLine + " " + value + " " + format;
    MangleName(name);
    const int32_t markerLine = lines[static_cast<size_t>(outputIndex)].fileLine;
    // The marker label gives way to the mangled name, so the .dbsym record added next refers to a
    // symbol that this line defines.
    lines[static_cast<size_t>(outputIndex)].SetText(name);
    AsmSourceLine& record = lines.AddLine("\t.dbsym e " + name + " " + name + " kI");
    record.generated = true;
    // The record takes the marker's line number, so both lead back to the same source line.
    record.fileLine = markerLine;
    record.originLine = markerLine;
    output_.SetOutputIndex(static_cast<int32_t>(lines.Count()) - 1);
}

std::string KyvTrace::SourceLineText(const std::string& lineNumber) {
    const int64_t n = LeadingNumber(lineNumber);
    if (n <= 0 || fifo_.currentCFile.empty())
        return {};
    // The name is stored before the file is read, so an unreadable file leaves an empty list and
    // is not tried again until another name comes. The comparison uses the name as .dbfile gave
    // it, not the resolved path.
    if (cSourceName_ != fifo_.currentCFile) {
        cSourceName_ = fifo_.currentCFile;
        cSourceLines_.clear();
        const std::string path = ResolveExistingPath(cSourceName_);
        const SequentialReadCache::CachedFile* file = path.empty() ? nullptr : inputs_.readCache.Get(path);
        if (file)
            file->Read(cSourceLines_);
    }
    if (static_cast<uint64_t>(n) > cSourceLines_.size())
        return {};
    return cSourceLines_[static_cast<size_t>(n - 1)];
}

} // namespace qor

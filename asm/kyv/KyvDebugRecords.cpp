// The debug records pass 1 collects for a relocatable module: records the assembler makes
// itself (files, source lines, functions and their locals, data labels with their measured
// size) and the debug directives of compiler output copied with their values resolved. Each
// record starts with the index of the area it belongs to; the object writer lists them.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvPass1.h"
#include "asm/kyv/KyvSegments.h"
#include "asm/kyv/KyvTrace.h"
#include "common/Numbers.h"

namespace qor {
namespace {

// Drops one underscore at most: "_main" gives "main" and "__x" gives "_x".
std::string WithoutLeadingUnderscore(const std::string& name) {
    return !name.empty() && name[0] == '_' ? name.substr(1) : name;
}

// Tabs inside the line become blanks too, not just those at its ends; a line of nothing but blanks
// and tabs gives an empty string.
std::string TrimmedLine(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\t')
            c = ' ';
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    line.erase(0, start);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

void CAsm16::AddDebugRecord(const std::string& rest) {
    debugRecords_.Add(IntToString(OpenAreaIndex()) + rest);
}

// Separators, colons and, for a path from an area, blanks are replaced one for one, so
// "C:\src\a.c" is recorded as "C*|src|a.c".
void CAsm16::AddFileRecord(const std::string& path, bool fromArea) {
    std::string shown = path;
    for (char& c : shown) {
        if (c == '\\' || c == '/')
            c = '|';
        else if (c == ':')
            c = '*';
        else if (fromArea && c == ' ')
            c = '?';
    }
    AddDebugRecord(" .dbfile " + shown);
}

void CAsm16::AddLineRecord(int32_t fileLine) {
    if (!options.autoDebugRecords || fileLine == -1 || fileLine == lastDebugLine_)
        return;
    lastDebugLine_ = fileLine;
    AddDebugRecord(" .dbline " + HexToString(static_cast<uint32_t>(fileLine)) + " " +
                   HexToString(static_cast<uint32_t>(LocationCounter())));
}

// The location kept here is the start that FlushPendingLabel subtracts from the counter to get the
// label's size, so it has to be taken before the label's data is placed.
void CAsm16::SetPendingLabel(const std::string& name) {
    pendingLabel_.name = name;
    pendingLabel_.location = LocationCounter();
}

void CAsm16::FlushPendingLabel(bool oneElement, bool codeLabel) {
    if (!options.autoDebugRecords || pendingLabel_.name.empty())
        return;
    // The pending state is copied and reset before any later return, so a second flush does
    // nothing and a label that gets no record doesn't pass its kind on to the next one.
    const std::string name = pendingLabel_.name;
    const int kind = pendingLabel_.kind;
    pendingLabel_.name.clear();
    pendingLabel_.kind = 2;

    // The distance from the label to the present counter is its size; the subtraction is unsigned
    // so that it wraps instead of overflowing.
    int32_t count = oneElement ? 1
                               : static_cast<int32_t>(static_cast<uint32_t>(LocationCounter()) -
                                                      static_cast<uint32_t>(pendingLabel_.location));
    // A label with nothing placed after it is still described as one element.
    if (count == 0)
        count = 1;
    // With no areas, a label in idata gets no record; labels in the other segments go on to the
    // "k" prefix below.
    if (Areas().Count() == 0 && segments_->CurrentSegment() == SegmentIdata)
        return;

    std::string prefix;
    char type = 's';
    int32_t elements = count;
    if (Areas().Count() == 0) {
        prefix = "k";
    } else if (codeLabel) {
        type = '$';
    } else {
        if (InRomArea())
            prefix = "k";
        else if (OpenArea().area == "iram" || OpenArea().area == "fixi")
            prefix = "w";
        // Byte data in ROM counts two bytes to each location: 3 locations give count 6 and
        // "A[6:6]kc". Double words take two locations each: 4 locations give "A[4:2]" before the
        // prefix and "l".
        if (kind == 1 && prefix == "k") {
            count = static_cast<int32_t>(static_cast<uint32_t>(count) * 2u);
            elements = count;
            type = 'c';
        } else if (kind == 4) {
            elements = count / 2;
            type = 'l';
        }
    }
    std::string size;
    // A single element has no array part. A double word measured as one element gives 1 / 2 = 0
    // elements and is left out here as well.
    if (elements > 1)
        size = "A[" + IntToString(count) + ":" + IntToString(elements) + "]";
    AddDebugRecord(" .dbsym e " + WithoutLeadingUnderscore(name) + " " + name + " " + size + prefix + type);
}

void CAsm16::Pass1DotDirective(const AsmSourceLine& line) {
    // Compiler output writes these in lower case; they are compared as written.
    const std::string raw = TrimmedLine(line.text);
    std::string label, mnemonic, fields[4];
    SplitBlankFields(line.text, &label, &mnemonic, &fields[0], &fields[1], &fields[2], &fields[3]);
    // A field that does not evaluate is written as 0.
    const auto valueOf = [this](const std::string& text) -> uint32_t {
        int32_t value = 0;
        uint32_t kind = 0;
        std::string scanned;
        ScanLine(scanned, text, false, false);
        return EvaluateExpression(scanned, value, kind, false) ? static_cast<uint32_t>(value) : 0u;
    };
    const std::string location = HexToString(static_cast<uint32_t>(LocationCounter()));

    if (mnemonic == ".module" || mnemonic == ".dbtrace") {
        return;
    } else if (mnemonic == ".dbfile") {
        AddDebugRecord(" " + raw);
        const size_t at = raw.find(".dbfile");
        std::string path = raw.substr(at + 7);
        // For a directive without a path the search finds no position; the minimum then erases all
        // that is left and the file name becomes empty.
        path.erase(0, std::min(path.size(), path.find_first_not_of(' ')));
        trace_->Fifo().currentCFile = path;
    } else if (mnemonic == ".dbsym") {
        std::string text = raw;
        // Inside a function, each ";" of an "s" symbol's record becomes the qualifier: after a
        // .dbfunc whose second field is "main", ";" turns into "@main;".
        if (!functionQualifier_.empty() && fields[0] == "s") {
            std::string replaced;
            for (char c : text) {
                if (c == ';')
                    replaced += functionQualifier_;
                else
                    replaced += c;
            }
            text = replaced;
        }
        AddDebugRecord(" " + text);
    } else if (mnemonic == ".dbfunc") {
        // The function itself is level 1, so the .dbend that finds the nesting at 1 is the one
        // that closes it.
        debugNesting_ = 1;
        functionQualifier_ = "@" + fields[1] + ";";
        AddDebugRecord(" " + raw);
    } else if (mnemonic == ".dbline") {
        const uint32_t value = valueOf(fields[0]);
        // The trace FIFO takes the line number in decimal, while the record takes it in
        // hexadecimal.
        trace_->Fifo().currentCLine = IntToString(static_cast<int32_t>(value));
        AddDebugRecord(" .dbline " + HexToString(value) + " " + location);
    } else if (mnemonic == ".dbstruct" || mnemonic == ".dbunion") {
        const uint32_t value = valueOf(fields[1]);
        // Structures are counted only inside a function; outside one the nesting stays 0 and their
        // .dbend leaves it alone.
        if (debugNesting_ > 0)
            ++debugNesting_;
        AddDebugRecord(" " + mnemonic + " " + fields[0] + " " + HexToString(value) + " " + fields[2]);
    } else if (mnemonic == ".dbfield") {
        const uint32_t value = valueOf(fields[0]);
        AddDebugRecord(" " + mnemonic + " " + HexToString(value) + " " + fields[1] + " " + fields[2]);
    } else if (mnemonic == ".dbend") {
        if (debugNesting_ > 0) {
            // The qualifier lasts until the function's own end: .dbfunc, .dbstruct, .dbend, .dbend
            // take the nesting through 1, 2, 1, 0, and only the last step clears it.
            if (debugNesting_ == 1)
                functionQualifier_.clear();
            --debugNesting_;
        }
        AddDebugRecord(" .dbend " + location);
    } else if (mnemonic == ".area") {
        pass1_->Area(line.text);
    } else {
        ReportError("Unrecognized statement");
    }
}

} // namespace qor

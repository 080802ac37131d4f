// The debug records of pass 1, and the frame's entry points that the pass 1 statements call.
#include "asm/kyv/passes/KyvDebugRecords.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvOperandValues.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvTraceFifoState.h"
#include "common/AsmSourceLine.h"
#include "common/Numbers.h"

namespace qor {
namespace {

// One underscore at most is removed: "_main" gives "main" and "__x" gives "_x".
std::string WithoutLeadingUnderscore(const std::string& name) {
    return !name.empty() && name[0] == '_' ? name.substr(1) : name;
}

// Tabs become single blanks first, inside the line as well, so later searches need to test for
// blanks only. A line of nothing but blanks gives an empty text.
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

// A record starts with the index of the open area, and callers pass the rest with its leading
// blank.
void KyvDebugRecords::Add(const std::string& rest) {
    records_.Add(IntToString(segments_.OpenAreaIndex()) + rest);
}

// The separators are replaced by characters that take their place in the record: "C:\src\a.c"
// becomes "C*|src|a.c". Blanks are replaced only for a path that comes from an area.
void KyvDebugRecords::AddFile(const std::string& path, bool fromArea) {
    std::string shown = path;
    for (char& c : shown) {
        if (c == '\\' || c == '/')
            c = '|';
        else if (c == ':')
            c = '*';
        else if (fromArea && c == ' ')
            c = '?';
    }
    Add(" .dbfile " + shown);
}

// Several statements from one source line give a single record, with the location of the first.
// The value -1 stands for no line, which is also what ResetPass1State stores, so the first real
// line after a reset gets its record.
void KyvDebugRecords::AddLine(int32_t fileLine) {
    if (!options_.autoDebugRecords || fileLine == -1 || fileLine == lastLine_)
        return;
    lastLine_ = fileLine;
    Add(" .dbline " + HexToString(static_cast<uint32_t>(fileLine)) + " " +
        HexToString(static_cast<uint32_t>(segments_.LocationCounter())));
}

void KyvDebugRecords::ResetPass1State() {
    pendingLabel_ = PendingLabelState{};
    lastLine_ = -1;
    functionRecord_ = 0;
    functionQualifier_.clear();
    nesting_ = 0;
}

// The record cannot be written yet, because the size of the data is known only when
// FlushPendingLabel compares this location with the one reached by then.
void KyvDebugRecords::SetPendingLabel(const std::string& name) {
    pendingLabel_.name = name;
    pendingLabel_.location = segments_.LocationCounter();
}

// An empty name means that nothing is pending, and 2 is the kind the next label starts with.
void KyvDebugRecords::DropPendingLabel() {
    pendingLabel_.name.clear();
    pendingLabel_.kind = 2;
}

// The last character of the stored record is a placeholder that the return type replaces. An index
// beyond the records changes nothing.
void KyvDebugRecords::CompleteFunctionRecord(const std::string& returnType) {
    if (functionRecord_ >= records_.Count())
        return;
    std::string& record = records_[functionRecord_];
    if (!record.empty())
        record.pop_back();
    record += returnType;
}

void KyvDebugRecords::FlushPendingLabel(bool oneElement, bool codeLabel) {
    if (!options_.autoDebugRecords || pendingLabel_.name.empty())
        return;
    // Name and kind are copied first, since dropping the label resets both. It is dropped before
    // the checks below, so a label that gets no record does not stay pending.
    const std::string name = pendingLabel_.name;
    const int kind = pendingLabel_.kind;
    DropPendingLabel();

    // The distance from the label to the current location is the size, so three locations give 3.
    // A label with nothing behind it counts as one element.
    int32_t count = oneElement ? 1
                               : static_cast<int32_t>(static_cast<uint32_t>(segments_.LocationCounter()) -
                                                      static_cast<uint32_t>(pendingLabel_.location));
    if (count == 0)
        count = 1;
    const bool absolute = segments_.Areas().Count() == 0;
    if (absolute && segments_.CurrentSegment() == SegmentIdata)
        return;

    std::string prefix;
    char type = 's';
    int32_t elements = count;
    if (absolute) {
        prefix = "k";
    } else if (codeLabel) {
        type = '$';
    } else {
        const std::string& area = segments_.OpenArea().area;
        if (segments_.InRomArea())
            prefix = "k";
        else if (area == "iram" || area == "fixi")
            prefix = "w";
        // In ROM a location counts as two characters: three locations of kind 1 give "A[6:6]" with
        // the type "kc".
        if (kind == 1 && prefix == "k") {
            count = static_cast<int32_t>(static_cast<uint32_t>(count) * 2u);
            elements = count;
            type = 'c';
        } else if (kind == 4) {
            // Two units make one element of this kind: a count of 8 outside the "k" and "w" areas
            // gives "A[8:4]l".
            elements = count / 2;
            type = 'l';
        }
    }
    std::string size;
    if (elements > 1)
        size = "A[" + IntToString(count) + ":" + IntToString(elements) + "]";
    Add(" .dbsym e " + WithoutLeadingUnderscore(name) + " " + name + " " + size + prefix + type);
}

// False means that the line is none of these directives and the caller still has to deal with it.
// Numbers are evaluated and written in hexadecimal, and the location is the one reached at this
// line.
bool KyvDebugRecords::CopyDirective(const KyvSourceLocation& at, const AsmSourceLine& line) {
    // Compiler output writes these in lower case; they are compared as written.
    const std::string raw = TrimmedLine(line.text);
    std::string label, mnemonic, fields[4];
    kyv::SplitBlankFields(line.text, &label, &mnemonic, &fields[0], &fields[1], &fields[2], &fields[3]);
    // A field that does not evaluate is written as 0.
    const auto valueOf = [this, &at](const std::string& text) -> uint32_t {
        int32_t value = 0;
        uint32_t kind = 0;
        std::string scanned;
        values_.Scan(scanned, text);
        return values_.Evaluate(at, scanned, value, kind) ? static_cast<uint32_t>(value) : 0u;
    };
    const std::string location = HexToString(static_cast<uint32_t>(segments_.LocationCounter()));
    TraceFifoState& fifo = fifo_;

    if (mnemonic == ".module" || mnemonic == ".dbtrace") {
        return true;
    } else if (mnemonic == ".dbfile") {
        Add(" " + raw);
        const size_t at = raw.find(".dbfile");
        std::string path = raw.substr(at + 7);
        // If the path is blank, find_first_not_of gives the largest size value; the minimum turns
        // that into the whole length and the path becomes empty.
        path.erase(0, std::min(path.size(), path.find_first_not_of(' ')));
        fifo.currentCFile = path;
    } else if (mnemonic == ".dbsym") {
        std::string text = raw;
        // Inside a function, symbols with the field "s" are tied to it: after a .dbfunc whose
        // second field is main, each ';' becomes "@main;".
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
        Add(" " + text);
    } else if (mnemonic == ".dbfunc") {
        nesting_ = 1;
        functionQualifier_ = "@" + fields[1] + ";";
        Add(" " + raw);
    } else if (mnemonic == ".dbline") {
        const uint32_t value = valueOf(fields[0]);
        fifo.currentCLine = IntToString(static_cast<int32_t>(value));
        Add(" .dbline " + HexToString(value) + " " + location);
    } else if (mnemonic == ".dbstruct" || mnemonic == ".dbunion") {
        const uint32_t value = valueOf(fields[1]);
        // Structures are counted only inside a function, so that their .dbend does not end the
        // function. With one open structure nesting_ is 2; its .dbend makes it 1, and the next one
        // clears the qualifier.
        if (nesting_ > 0)
            ++nesting_;
        Add(" " + mnemonic + " " + fields[0] + " " + HexToString(value) + " " + fields[2]);
    } else if (mnemonic == ".dbfield") {
        const uint32_t value = valueOf(fields[0]);
        Add(" " + mnemonic + " " + HexToString(value) + " " + fields[1] + " " + fields[2]);
    } else if (mnemonic == ".dbend") {
        if (nesting_ > 0) {
            if (nesting_ == 1)
                functionQualifier_.clear();
            --nesting_;
        }
        Add(" .dbend " + location);
    } else {
        return false;
    }
    return true;
}

} // namespace qor

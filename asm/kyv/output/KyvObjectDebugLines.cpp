// The debug records of a relocatable module in its object text. Pass 1 collects them as
// "area .keyword operands"; before they are written, symbol names become values and area
// indexes, the symbols of a compiler function move up to the function's line record, and
// .dbfile paths get a form without blanks or separators. Each area then lists its own. The
// records themselves stay as pass 1 left them.
#include "asm/kyv/output/KyvObjectWriter.h"

#include "asm/kyv/front/KyvSymbolTable.h"
#include "common/Numbers.h"

#include <vector>

namespace qor {
namespace {

// Fields at single blanks; two blanks in a row give an empty field.
std::vector<std::string> Fields(std::string_view line) {
    // The result has at least one field, even for an empty line, so callers may read fields[0]
    // unchecked. A trailing blank adds an empty last field.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t blank = line.find(' ', start);
        const size_t length = blank == std::string_view::npos ? std::string_view::npos : blank - start;
        fields.emplace_back(line.substr(start, length));
        if (blank == std::string_view::npos)
            return fields;
        start = blank + 1;
    }
}

std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ' ';
        line += fields[i];
    }
    return line;
}

const std::string& FieldAt(const std::vector<std::string>& fields, size_t index) {
    // Static, so that the reference returned for a missing field outlives the call. A reference to
    // a present field lasts only as long as the vector does.
    static const std::string empty;
    return index < fields.size() ? fields[index] : empty;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && DecodeValue(text) != UnknownValueSigned;
}

// The .dbfile path without blanks and separators; an included ".i" file names its ".c" source.
std::string DebugFilePath(std::string path) {
    // For example, "C:\my src\a.i" becomes "C*|my?src|a.c". With its blanks replaced, the path
    // stays a single field when WriteAreaDebugLines splits the record again.
    if (!path.empty() && path.back() == 'i')
        path.back() = 'c';
    for (char& c : path) {
        if (c == '\\' || c == '/')
            c = '|';
        else if (c == ':')
            c = '*';
        else if (c == ' ')
            c = '?';
    }
    return path;
}

} // namespace

// Works on a copy in one forward pass. Lines that a function's line record takes over are cleared
// in the copy, and the outer loop skips empty lines, so none is written twice. The result still
// starts each record with its area index, which WriteAreaDebugLines selects by.
std::vector<std::string> KyvObjectWriter::RewrittenDebugRecords(const KyvSourceLocation& at) {
    const CStrArray& records = in_.debugRecords;
    std::vector<std::string> lines(records.begin(), records.end());
    std::vector<std::string> rewritten;

    // Resolves the third operand of a .dbsym line; false drops the line.
    auto resolveSymbol = [this, &at](std::vector<std::string>& fields, bool inFunction) {
        // The operand is the fifth field, after area, keyword and two others; a shorter line is
        // kept as it stands.
        if (fields.size() < 5)
            return true;
        std::string& operand = fields[4];
        // Inside a function a leading '_' forces a symbol look-up, even if the text could be
        // decoded as a number.
        const bool functionName = inFunction && !operand.empty() && operand[0] == '_';
        if (!functionName && IsNumber(operand)) {
            operand = HexToString(static_cast<uint32_t>(DecodeValue(operand)));
            return true;
        }
        uint32_t value = 0;
        uint32_t flags = 0;
        if (!in_.symbols.Lookup(at, operand, &value, &flags))
            return false;
        // Only looked-up symbols get here, since plain numbers have returned above. An absolute
        // one is listed with "l" as its first operand and '%' before its second, so "count"
        // becomes "%count".
        if (flags & SymbolFlag::Absolute) {
            fields[2] = "l";
            if (fields.size() > 3)
                fields[3] = "%" + fields[3];
        }
        operand = HexToString(value);
        // The record moves to the area its symbol lives in, which may differ from the area it was
        // collected in; that decides which area lists it later.
        if ((flags & SymbolFlag::AreaRelative) || functionName)
            fields[0] =
                IntToString(static_cast<int32_t>((flags & SymbolFlag::AreaIndexMask) >> SymbolFlag::AreaIndexShift));
        return true;
    };

    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty())
            continue;
        std::vector<std::string> fields = Fields(lines[i]);
        const std::string& keyword = FieldAt(fields, 1);
        if (keyword == ".dbline") {
            rewritten.push_back(lines[i]);
            // Only a line record with this operand gathers symbols; other line records are copied
            // and done.
            if (FieldAt(fields, 2) != "FFFFFFFF")
                continue;
            // Pulls the .dbsym records up to the next .dbend directly behind this line record.
            // From .dbline FFFFFFFF, .dbline 10, .dbsym, .dbend the output is .dbline FFFFFFFF,
            // .dbsym, .dbline 10. Records of other kinds in between keep their turn in the outer
            // loop, and the .dbend itself is dropped. Without a .dbend the search runs to the last
            // record.
            for (size_t j = i + 1; j < lines.size(); ++j) {
                if (lines[j].empty())
                    continue;
                std::vector<std::string> inner = Fields(lines[j]);
                const std::string& innerKeyword = FieldAt(inner, 1);
                if (innerKeyword == ".dbend") {
                    lines[j].clear();
                    break;
                }
                if (innerKeyword != ".dbsym")
                    continue;
                if (resolveSymbol(inner, true))
                    rewritten.push_back(Join(inner));
                // Cleared even when the symbol was not found, or the outer loop would look it up
                // again as one outside a function.
                lines[j].clear();
            }
        } else if (keyword == ".dbsym") {
            if (resolveSymbol(fields, false))
                rewritten.push_back(Join(fields));
        } else if (keyword == ".dbfile") {
            // The path is cut from the whole line, not from the fields, because it may contain
            // blanks; 8 is the length of ".dbfile " with its blank. Text from the first ';' on is
            // left out.
            const size_t at = lines[i].find(".dbfile ");
            const std::string rest = at == std::string::npos ? std::string() : lines[i].substr(at + 8);
            rewritten.push_back(fields[0] + " .dbfile " + DebugFilePath(rest.substr(0, rest.find(';'))));
        } else {
            rewritten.push_back(lines[i]);
        }
    }
    return rewritten;
}

void KyvObjectWriter::WriteAreaDebugLines(const KyvSourceLocation& at, const std::vector<std::string>& records,
                                          int32_t areaIndex) {
    // Called with one area index, it passes over the records of other areas, so the order within
    // an area is that of the rewritten list.
    for (const std::string& line : records) {
        const std::vector<std::string> fields = Fields(line);
        if (DecodeValue(fields[0]) != areaIndex)
            continue;
        std::string keyword = FieldAt(fields, 1);
        if (!keyword.empty() && keyword[0] == '.')
            keyword.erase(0, 1);
        // Operand 1 is field 2, after the area and the keyword. A missing operand reads as empty,
        // so the lines below keep their fixed number of blanks.
        const auto operand = [&fields](size_t n) { return FieldAt(fields, n + 1); };
        if (keyword == "dbfile" || keyword == "dbline" || keyword == "dbend" || keyword == "dbfield" ||
            keyword == "dbsym") {
            text_.Add(keyword + " " + operand(1) + " " + operand(2) + " " + operand(3) + " " + operand(4));
        } else if (keyword == "dbstruct" || keyword == "dbunion") {
            // The first operand is left out here; only the second and third are written.
            text_.Add(keyword + " " + operand(2) + " " + operand(3));
        } else if (keyword == "dbfunc") {
            std::string third = operand(3);
            // The function's third operand is resolved here because RewrittenDebugRecords copies
            // .dbfunc records unchanged. A leading '_' or text that is no number is looked up as a
            // symbol, and both ways end in hexadecimal.
            if ((!third.empty() && third[0] == '_') || !IsNumber(third)) {
                uint32_t value = 0;
                in_.symbols.Lookup(at, third, &value);
                third = HexToString(value);
            } else {
                third = HexToString(static_cast<uint32_t>(DecodeValue(third)));
            }
            text_.Add(keyword + " " + operand(1) + " " + operand(2) + " " + third + " " + operand(4));
        }
    }
}

} // namespace qor

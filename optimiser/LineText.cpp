// Normalising, splitting and evaluating compiler-output lines, and the C line a position of them
// belongs to.
#include "optimiser/LineText.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

namespace {

// The name and the offset of a frame comment "; name -> BP-3"; false when it names no variable.
bool ReadLocalsComment(std::string_view comment, std::string_view& name, std::string_view& offset) {
    const size_t arrow = comment.find(" -> BP");
    if (arrow == std::string_view::npos)
        return false;
    const std::string_view before = comment.substr(0, arrow);
    const size_t blank = before.rfind(' ');
    if (blank == std::string_view::npos || blank + 1 == before.size())
        return false;
    name = before.substr(blank + 1);
    offset = comment.substr(arrow + 6);
    return true;
}

// " LOCAL name,-3" written into `into` (which name and offset must not view).
void WriteLocalLine(std::string_view name, std::string_view offset, std::string& into) {
    into.clear();
    into.reserve(8 + name.size() + offset.size());
    into.append(" LOCAL ").append(name).append(1, ',').append(offset);
}

} // namespace

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.';
}

std::string RenameInOperand(const std::string& operand, const std::string& from, const std::string& to) {
    std::string result;
    size_t at = 0;
    while (at < operand.size()) {
        const size_t found = operand.find(from, at);
        if (found == std::string::npos)
            break;
        const size_t after = found + from.size();
        const bool startsToken = found == 0 || !IsNameCharacter(operand[found - 1]);
        const bool half = after < operand.size() && (operand[after] == 'L' || operand[after] == 'H') &&
                          (after + 1 == operand.size() || !IsNameCharacter(operand[after + 1]));
        const bool endsToken = after == operand.size() || !IsNameCharacter(operand[after]) || half;
        result += operand.substr(at, found - at);
        result += startsToken && endsToken ? to : from;
        at = after;
    }
    result += operand.substr(at);
    return result;
}

bool OperandNamesRegister(const std::string& operand, int reg) {
    if (reg < 0 || reg >= 8)
        return false;
    // The tokens RenameInOperand would rename, found in place: asked of every line a rename
    // passes over.
    const char name[2] = {'R', static_cast<char>('0' + reg)};
    const std::string_view from(name, 2);
    for (size_t found = operand.find(from); found != std::string::npos; found = operand.find(from, found + 2)) {
        const size_t after = found + 2;
        const bool startsToken = found == 0 || !IsNameCharacter(operand[found - 1]);
        const bool half = after < operand.size() && (operand[after] == 'L' || operand[after] == 'H') &&
                          (after + 1 == operand.size() || !IsNameCharacter(operand[after + 1]));
        if (startsToken && (after == operand.size() || !IsNameCharacter(operand[after]) || half))
            return true;
    }
    return false;
}

namespace {

// The characters before the first ";" written from `from` to `to`, tabs as blanks, runs of blanks as
// one, a trailing blank dropped; the count written. `to` may be `from` itself: the text only
// shrinks, so the write position never passes the read position.
size_t CollapseBlanks(const char* from, size_t size, char* to) {
    size_t kept = 0;
    bool afterBlank = false;
    for (const char* const end = from + size; from != end; ++from) {
        const char c = *from;
        // Most characters are neither blanks nor the comment mark: one test tells them.
        if (static_cast<unsigned char>(c) > ' ' && c != ';') {
            to[kept++] = c;
            afterBlank = false;
            continue;
        }
        if (c == ';')
            break;
        if (c == ' ' || c == '\t') {
            if (!afterBlank)
                to[kept++] = ' ';
            afterBlank = true;
        } else {
            to[kept++] = c;
            afterBlank = false;
        }
    }
    return afterBlank ? kept - 1 : kept;
}

} // namespace

bool NormalizeLine(std::string& line, bool convertLocals) {
    if (line.empty())
        return false;
    if (line[0] == ';') {
        std::string_view name;
        std::string_view offset;
        if (!convertLocals || !ReadLocalsComment(line, name, offset))
            return false;
        // Written into a text of its own: the name and the offset are views into the comment.
        std::string local;
        WriteLocalLine(name, offset, local);
        line = std::move(local);
        return true;
    }
    const size_t kept = CollapseBlanks(line.data(), line.size(), line.data());
    line.resize(kept);
    return kept != 0 && line[0] != '$';
}

bool NormalizeLine(std::string_view line, std::string& into, bool convertLocals) {
    if (line.empty()) {
        into.clear();
        return false;
    }
    if (line[0] == ';') {
        std::string_view name;
        std::string_view offset;
        if (!convertLocals || !ReadLocalsComment(line, name, offset)) {
            into.assign(line);
            return false;
        }
        WriteLocalLine(name, offset, into);
        return true;
    }
    // Written straight from the line: into only grows when a longer line comes (the loader's walk
    // over every compiler line reuses one text).
    if (into.size() < line.size())
        into.resize(line.size());
    const size_t kept = CollapseBlanks(line.data(), line.size(), into.data());
    into.resize(kept);
    return kept != 0 && into[0] != '$';
}

bool NormalizeLineAppending(std::string_view line, std::string& text, bool convertLocals) {
    if (line.empty() || line[0] == ';') {
        std::string normal;
        const bool code = NormalizeLine(line, normal, convertLocals);
        text += normal;
        return code;
    }
    // Copied behind the text and cleaned there in place: the line only shrinks as it is cleaned.
    const size_t start = text.size();
    text.append(line);
    const size_t kept = CollapseBlanks(text.data() + start, line.size(), text.data() + start);
    text.resize(start + kept);
    return kept != 0 && text[start] != '$';
}

LineFieldViews SplitLineViews(std::string_view line) {
    // One pass of plain scans: the fields are a few characters each, too short for a search call.
    const char* const end = line.data() + line.size();
    const auto scan = [end](const char* at, char stop) {
        while (at != end && *at != stop)
            ++at;
        return at;
    };
    const auto view = [](const char* from, const char* to) {
        return std::string_view(from, static_cast<size_t>(to - from));
    };
    LineFieldViews fields;
    const char* rest = line.data();
    if (!line.empty() && line[0] == ' ') {
        ++rest;
    } else {
        const char* const blank = line.size() > 1 ? scan(rest + 1, ' ') : end;
        if (blank == end) {
            fields.label = line;
            return fields;
        }
        fields.label = view(rest, blank);
        rest = blank + 1;
    }
    const char* const blank = scan(rest, ' ');
    fields.mnemonic = view(rest, blank);
    if (blank == end)
        return fields;
    rest = blank + 1;
    const char* const comma1 = scan(rest, ',');
    fields.operand1 = view(rest, comma1);
    if (comma1 == end)
        return fields;
    rest = comma1 + 1;
    const char* const comma2 = scan(rest, ',');
    fields.operand2 = view(rest, comma2);
    if (comma2 != end)
        fields.operand3 = view(comma2 + 1, end);
    return fields;
}

namespace {

// A line split again mostly keeps most of its fields (and many are empty): those are not written.
void AssignField(std::string& field, std::string_view text) {
    if (std::string_view(field) == text)
        return;
    // Cleared and appended: text is never the field's own, so the general replacing is not needed.
    field.clear();
    field.append(text);
}

} // namespace

void SplitLine(std::string_view line, LineFields& fields) {
    SetFields(SplitLineViews(line), fields);
}

void SetFields(const LineFieldViews& views, LineFields& fields) {
    AssignField(fields.label, views.label);
    AssignField(fields.mnemonic, views.mnemonic);
    AssignField(fields.operand1, views.operand1);
    AssignField(fields.operand2, views.operand2);
    AssignField(fields.operand3, views.operand3);
}

LineFields SplitLine(std::string_view line) {
    LineFields fields;
    SplitLine(line, fields);
    return fields;
}

bool EvalNumber(std::string_view text, int32_t& value) {
    if (text.empty())
        return false;
    uint32_t total = 0;
    bool subtract = false;
    size_t at = 0;
    while (true) {
        bool negative = subtract;
        while (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negative = negative != (text[at] == '-');
            ++at;
        }
        const size_t digitsStart = at;
        uint32_t term = 0;
        while (at < text.size() && IsAsciiDigit(text[at]))
            term = term * 10u + static_cast<uint32_t>(text[at++] - '0');
        if (at == digitsStart)
            return false;
        total = negative ? total - term : total + term;
        if (at == text.size())
            break;
        if (text[at] != '+' && text[at] != '-')
            return false;
        subtract = text[at] == '-';
        ++at;
    }
    value = static_cast<int32_t>(total);
    return true;
}

FrameOffsetForm ReadFrameOffset(std::string_view operand, int32_t& offset) {
    if (!operand.starts_with("BP"))
        return FrameOffsetForm::NotANumber;
    const std::string_view rest = operand.substr(2);
    // Terms of at most ten digits, summed without wrapping: a sum beyond the 16 bits stays so.
    int64_t total = 0;
    bool huge = false;
    size_t at = 0;
    while (at < rest.size()) {
        bool negative = false;
        const size_t signs = at;
        while (at < rest.size() && (rest[at] == '+' || rest[at] == '-'))
            negative = negative != (rest[at++] == '-');
        if (at == signs)
            return FrameOffsetForm::NotANumber;
        const size_t digits = at;
        int64_t term = 0;
        while (at < rest.size() && IsAsciiDigit(rest[at])) {
            if (at - digits < 10)
                term = term * 10 + (rest[at] - '0');
            else
                huge = true;
            ++at;
        }
        if (at == digits || (at < rest.size() && rest[at] != '+' && rest[at] != '-'))
            return FrameOffsetForm::NotANumber;
        total += negative ? -term : term;
    }
    if (huge || total < -32768 || total > 32767)
        return FrameOffsetForm::OutOfRange;
    offset = static_cast<int32_t>(total);
    return FrameOffsetForm::Slot;
}

bool IsSystemTableName(std::string_view name) {
    constexpr std::string_view prefix = "___systable_";
    return name.starts_with(prefix) && name.substr(prefix.size()).find("__") != std::string_view::npos;
}

std::string MemoryAddressText(const std::string& operand) {
    std::string address = operand;
    if (const size_t at = address.find("DP0+"); at != std::string::npos)
        address.erase(at, 4);
    // Asked for every load and store the register following meets: most addresses name no "BP"
    // and come back as they are.
    for (size_t at = address.find("BP"); at != std::string::npos; at = address.find("BP", at + 2))
        if (at == 0 || address[at - 1] != '*')
            address.insert(at++, 1, '*');
    return address;
}

int SourceLineSearchEnd(const std::vector<std::string>& compilerLines, int position) {
    const int count = static_cast<int>(compilerLines.size());
    int p = position >= count - 1 ? position - 1 : position;
    // A function's closing ".dbline -1" belongs to the lines after it.
    if (p + 1 >= 0 && p + 1 < count && compilerLines[p + 1] == "\t.dbline -1") {
        p += 4;
        if (p > count)
            return 0;
    }
    return std::max(std::min(p, count), 0);
}

std::optional<int> DblineSourceLine(std::string_view operand) {
    int32_t value = 0;
    if (!EvalNumber(operand, value))
        return -1;
    if (value == -1 || value > 0)
        return value;
    return std::nullopt;
}

int SourceLineOf(const std::vector<std::string>& compilerLines, int position) {
    for (int i = SourceLineSearchEnd(compilerLines, position) - 1; i >= 0; --i) {
        // Only a line that names the directive can be one: the others are not copied and split.
        if (compilerLines[i].find(".dbline") == std::string::npos)
            continue;
        std::string line;
        if (!NormalizeLine(compilerLines[i], line, false))
            continue;
        const LineFieldViews fields = SplitLineViews(line);
        if (fields.mnemonic != ".dbline")
            continue;
        if (const std::optional<int> sourceLine = DblineSourceLine(fields.operand1))
            return *sourceLine;
    }
    return -1;
}

} // namespace qor

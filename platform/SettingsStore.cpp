// Settings sections and values in memory, and their text file form.
#include "platform/SettingsStore.h"

#include "common/BoundedFileRead.h"
#include "common/Numbers.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace qor {

namespace {

bool HasControlByte(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Names go into the text without escapes, so a line end in one would break its line in two.
bool ValidSectionName(std::string_view name) {
    return !HasControlByte(name) && name.find(']') == std::string_view::npos;
}
// FromText cuts a line at its first '=', so a value named a=b would come back as a, with a value
// that cannot be read.
bool ValidValueName(std::string_view name) {
    return !HasControlByte(name) && name.find('=') == std::string_view::npos;
}

// Escapes what would end the line or the quotes, and the other control bytes too, so a value stays
// on one line. A tab becomes \t, byte 1 becomes \x01, and bytes from 0x80 up pass unchanged.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                out += "\\x";
                out += HexDigitChar(u >> 4);
                out += HexDigitChar(u);
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Reads a quoted string that must fill `text` to its end; false with `why` otherwise.
bool ParseQuoted(std::string_view text, std::string& out, std::string& why) {
    out.clear();
    if (text.empty() || text[0] != '"') {
        why = "value is neither \"text\" nor #number";
        return false;
    }
    size_t i = 1;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            if (i + 1 != text.size()) {
                why = "characters after the closing quote";
                return false;
            }
            return true;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // A backslash as the last character escapes nothing and is reported as a missing closing
        // quote.
        if (i + 1 >= text.size())
            break;
        char e = text[i + 1];
        i += 2;
        switch (e) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Exactly two digits are taken: \x414 gives the byte 0x41 and then the character 4.
            // Running out of text counts as a missing digit.
            int hi = i < text.size() ? HexDigitValue(text[i]) : -1;
            int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
            if (hi < 0 || lo < 0) {
                why = "\\x needs two hex digits";
                return false;
            }
            out += static_cast<char>((hi << 4) | lo);
            i += 2;
            break;
        }
        default:
            why = std::string("unknown escape \\") + e;
            return false;
        }
    }
    why = "missing closing quote";
    return false;
}

// "#" and a decimal number from -2147483648 to 4294967295 (a DWORD written by another tool);
// the 32 bits are kept.
bool ParseNumber(std::string_view text, int32_t& out, std::string& why) {
    // The caller has already seen the '#'; on an empty text substr(1) would throw.
    std::string_view digits = text.substr(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared too: #12x is a
    // bad number. A minus sign is read, a plus sign or a leading blank is not.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        why = "bad number";
        return false;
    }
    if (value < INT64_C(-2147483648) || value > INT64_C(4294967295)) {
        why = "number out of 32-bit range";
        return false;
    }
    // #4294967295 is kept as -1 and #2147483648 as -2147483648; ToText later writes the signed
    // form.
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    return true;
}

} // namespace

// Names match without regard to case. Sections are added only after this search has failed, so no
// two of them differ in case alone.
const SettingsStore::Section* SettingsStore::FindSection(std::string_view name) const {
    for (const Section& s : sections_)
        if (StrEqualNoCase(s.name, name))
            return &s;
    return nullptr;
}

SettingsStore::Section* SettingsStore::FindSection(std::string_view name) {
    for (Section& s : sections_)
        if (StrEqualNoCase(s.name, name))
            return &s;
    return nullptr;
}

// Null for a missing section as well as for a missing value, so the getters give their default in
// both cases.
const SettingsStore::Value* SettingsStore::FindValue(std::string_view section, std::string_view name) const {
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    for (const Value& v : s->values)
        if (StrEqualNoCase(v.name, name))
            return &v;
    return nullptr;
}

// Finds the value or adds it, with its section if need be, so the result is not null. The names
// must have been checked before. Use the pointer at once, as a later insertion may move the
// entries. An existing entry keeps its first spelling and its place.
SettingsStore::Value* SettingsStore::Slot(std::string_view section, std::string_view name) {
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (Value& v : s->values)
        if (StrEqualNoCase(v.name, name))
            return &v;
    s->values.push_back(Value{std::string(name), SettingType::String, {}, 0});
    return &s->values.back();
}

bool SettingsStore::HasSection(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool SettingsStore::HasValue(std::string_view section, std::string_view name) const {
    return FindValue(section, name) != nullptr;
}

std::optional<SettingType> SettingsStore::TypeOf(std::string_view section, std::string_view name) const {
    const Value* v = FindValue(section, name);
    if (!v)
        return std::nullopt;
    return v->type;
}

// Types are not converted: a value stored as the string 5 gives the default here.
int32_t SettingsStore::GetInt(std::string_view section, std::string_view name, int32_t defaultValue) const {
    const Value* v = FindValue(section, name);
    return (v && v->type == SettingType::Integer) ? v->number : defaultValue;
}

std::string SettingsStore::GetString(std::string_view section, std::string_view name,
                                     std::string_view defaultValue) const {
    const Value* v = FindValue(section, name);
    return (v && v->type == SettingType::String) ? v->text : std::string(defaultValue);
}

// The names are checked before Slot is called, so a refused call leaves no empty section behind. A
// value may change its type; each setter then clears the content of the other type.
bool SettingsStore::SetInt(std::string_view section, std::string_view name, int32_t value) {
    if (!ValidSectionName(section) || !ValidValueName(name))
        return false;
    Value* v = Slot(section, name);
    v->type = SettingType::Integer;
    v->text.clear();
    v->number = value;
    return true;
}

bool SettingsStore::SetString(std::string_view section, std::string_view name, std::string_view value) {
    if (!ValidSectionName(section) || !ValidValueName(name))
        return false;
    Value* v = Slot(section, name);
    v->type = SettingType::String;
    v->text.assign(value);
    v->number = 0;
    return true;
}

// The loop has to end at the erase, which makes the iterator invalid; there can be no second
// match.
bool SettingsStore::DeleteSection(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (StrEqualNoCase(it->name, section)) {
            sections_.erase(it);
            return true;
        }
    }
    return false;
}

void SettingsStore::Clear() {
    sections_.clear();
}

std::vector<std::string> SettingsStore::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

std::vector<std::string> SettingsStore::ValueNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = FindSection(section))
        for (const Value& v : s->values)
            names.push_back(v.name);
    return names;
}

// Writes sections and values in stored order, in the form FromText reads: the number 640 under
// Width in Window gives the lines [Window] and Width=#640. A section without values is written
// too, so it survives a save and a load.
std::string SettingsStore::ToText() const {
    std::string out;
    for (const Section& s : sections_) {
        if (!out.empty())
            out += '\n';
        out += '[';
        out += s.name;
        out += "]\n";
        for (const Value& v : s.values) {
            out += v.name;
            out += '=';
            if (v.type == SettingType::Integer) {
                out += '#';
                out += std::to_string(v.number);
            } else {
                AppendQuoted(out, v.text);
            }
            out += '\n';
        }
    }
    return out;
}

// Replaces the whole content. A line that cannot be read adds a message with its number, counted
// from 1, and reading goes on. When a name comes twice in a section, the later value wins.
void SettingsStore::FromText(std::string_view text, std::vector<std::string>& problems) {
    sections_.clear();
    std::string current;
    bool inSection = false;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size())
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        ++lineNo;
        auto problem = [&](const std::string& why) {
            problems.push_back("line " + std::to_string(lineNo) + ": " + why);
        };
        // Comment lines are not stored, so saving what was loaded writes the file without them.
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 2) {
                problem("section name without closing ']'");
                // The values below a bad section line must not land in the section before it; they
                // are reported as outside a section until the next good one.
                inSection = false;
                continue;
            }
            std::string_view name = line.substr(1, line.size() - 2);
            if (!ValidSectionName(name)) {
                problem("bad section name");
                inSection = false;
                continue;
            }
            current.assign(name);
            inSection = true;
            // A section that comes twice is merged: its later values go into the first one, even
            // if the case differs.
            if (!FindSection(current))
                sections_.push_back(Section{current, {}});
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problem("line is neither [section] nor name=value");
            continue;
        }
        if (!inSection) {
            problem("value outside a section");
            continue;
        }
        std::string_view name = line.substr(0, eq);
        std::string_view rest = line.substr(eq + 1);
        std::string why;
        // An '=' needs no check, as the name was cut before the first one. The section name was
        // checked above, so SetInt and SetString cannot refuse here.
        if (HasControlByte(name)) {
            problem("bad value name");
        } else if (!rest.empty() && rest[0] == '#') {
            int32_t number = 0;
            if (ParseNumber(rest, number, why))
                SetInt(current, name, number);
            else
                problem(why);
        } else {
            std::string value;
            if (ParseQuoted(rest, value, why))
                SetString(current, name, value);
            else
                problem(why);
        }
    }
}

// Empties the store first, so a failed load leaves no old settings. A file that does not exist
// counts as loaded and empty, as on a first run. Bad lines are reported with the path in front,
// yet the load still succeeds.
bool SettingsStore::Load(const std::string& path, std::vector<std::string>& problems) {
    sections_.clear();
    std::error_code ec;
    // Without an error the file is simply absent; with one, its presence is unknown and the load
    // fails.
    if (!std::filesystem::exists(path, ec))
        return !ec;
    std::string text, error;
    if (!ReadWholeFile(path, MaxFileBytes, text, error)) {
        problems.push_back(error);
        return false;
    }
    std::vector<std::string> local;
    FromText(text, local);
    for (std::string& p : local)
        problems.push_back(path + ": " + p);
    return true;
}

bool SettingsStore::Save(const std::string& path, std::string& error) const {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "Cannot create folder " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    // Cleared so that the message does not give a system reason left over from an earlier call.
    errno = 0;
    if (!ReplaceFileContents(path, ToText())) {
        error = "Cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

} // namespace qor

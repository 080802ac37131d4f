/*
 * Turns a configuration record into INI text and back, both driven by the key table: the writer
 * walks its stored rows, and the reader looks names up in a list built from the same rows.
 * ReadUcfText cuts the text into lines, LineContent strips comments and blanks, and ReadLine hands
 * key lines to ReadKeyLine, which fills the field the row's accessor gives. Errors travel up as
 * string literals, where an empty one means success, and the first error ends the reading.
 */
#include "portscribe/UcfText.h"

#include "portscribe/ConfigKeyTable.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace qor::portscribe {
namespace {

// The longest line the writer makes: a key and 62 characters each escaped as "\xHHHH".
constexpr size_t MaxKeyLineLength = 1023;

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as blanks.
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The content of a line: up to the first ';' outside double quotes (a backslash inside quotes
// hides the byte after it), trimmed.
std::string_view LineContent(std::string_view line) {
    bool quoted = false;
    size_t end = 0;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\') {
            // Skipping the hidden byte can carry end past the line when a backslash is its last
            // byte, hence the min below. In key="a\"b;c" ;x the first ';' is text and the second
            // starts the comment.
            ++end;
        } else if (!quoted && c == ';') {
            break;
        }
    }
    std::string_view content = line.substr(0, std::min(end, line.size()));
    while (!content.empty() && (content.back() == ' ' || content.back() == '\t' || content.back() == '\r'))
        content.remove_suffix(1);
    while (!content.empty() && (content.front() == ' ' || content.front() == '\t'))
        content.remove_prefix(1);
    return content;
}

// A number as the file writes it: decimal, "0x" hex or "h" hex, with an optional sign; the
// value wraps at 32 bits. Empty on success, else the error text.
const char* ParseUcfNumber(std::string_view text, uint32_t& value) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // A number must begin with a decimal digit, so hex A is written 0Ah or 0xA, and Ah is refused.
    if (at >= text.size() || !IsAsciiDigit(text[at]))
        return "Invalid numeric argument";
    bool hex = false;
    if (text.size() - at >= 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        hex = true;
        at += 2;
    }
    const size_t digitsStart = at;
    bool letters = false;
    // Hex digits are gathered before the base is known, since the 'h' comes last. 1Fh gives 31,
    // while 1F alone leaves letters set without hex and is reported as a bad hex value.
    while (at < text.size() && HexDigitValue(text[at]) >= 0) {
        letters = letters || !IsAsciiDigit(text[at]);
        ++at;
    }
    const std::string_view digits = text.substr(digitsStart, at - digitsStart);
    if (at < text.size() && (text[at] == 'h' || text[at] == 'H') && at + 1 == text.size()) {
        hex = true;
        ++at;
    }
    if (digits.empty() || at != text.size())
        return "Invalid numeric argument";
    if (letters && !hex)
        return "Badly formatted Hex-Value";
    uint32_t result = 0;
    for (char c : digits)
        result = result * (hex ? 16u : 10u) + static_cast<uint32_t>(HexDigitValue(c));
    // Unsigned negation turns -1 into 0xFFFFFFFF. This is the only assignment to value, so a
    // refused number leaves the caller's field alone.
    value = negative ? 0u - result : result;
    return "";
}

// Points into the key table instead of copying the row, so the table must outlive the list
// StoredKeys keeps.
struct KeyMatch {
    const ConfigKeyRow* row;
    unsigned element;
};

struct NamedKey {
    std::string name;
    KeyMatch match;
};

// Every key a file may hold, indexed keys once per element.
const std::vector<NamedKey>& StoredKeys() {
    // Built on the first call and kept for the rest of the run, so the key names are not made
    // again for each line read.
    static const std::vector<NamedKey> keys = [] {
        std::vector<NamedKey> all;
        for (const ConfigKeyRow& row : ConfigKeyTable()) {
            if (!row.IsStored())
                continue;
            for (unsigned element = 0; element < row.KeyCount(); ++element)
                all.push_back({KeyName(row, element), {&row, element}});
        }
        return all;
    }();
    return keys;
}

std::optional<KeyMatch> FindKey(std::string_view name) {
    for (const NamedKey& key : StoredKeys()) {
        if (StrEqualNoCase(key.name, name))
            return key.match;
    }
    return std::nullopt;
}

// One key line; empty on success, else the error text.
const char* ReadKeyLine(std::string_view content, ConfigRecord& record) {
    if (content.size() > MaxKeyLineLength)
        return "Line Length exceeded";
    // The first '=' splits the line; later ones belong to the value.
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return "Missing Assignment";
    std::string_view name = content.substr(0, equals);
    while (!name.empty() && IsBlankOrControl(name.back()))
        name.remove_suffix(1);
    if (name.empty())
        return "Missing Name";
    std::string_view value = content.substr(equals + 1);
    while (!value.empty() && IsBlankOrControl(value.front()))
        value.remove_prefix(1);

    ConfigText unescapedName = UnescapeUcfText(name);
    std::string keyName;
    // Names are compared as bytes, so a unit that does not fit in one becomes '?'.
    for (char16_t unit : unescapedName)
        keyName += unit < 0x100 ? static_cast<char>(unit) : '?';
    const std::optional<KeyMatch> match = FindKey(keyName);
    if (!match)
        return ""; // keys of other versions are skipped
    const ConfigField field = match->row->field(record, match->element);
    if (match->row->IsText()) {
        // The size test keeps a lone quote from serving as both the opening and the closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return "Badly formatted String";
        const std::string_view inside = value.substr(1, value.size() - 2);
        size_t stoppedAt = 0;
        ConfigText text = UnescapeUcfText(inside, &stoppedAt);
        // A stop before the end means an unescaped quote inside the text, as in "a"b".
        if (stoppedAt < inside.size())
            return "Badly terminated String";
        // Longer text is cut to the limit without an error.
        text.resize(std::min(text.size(), MaxConfigTextLength));
        *field.text = std::move(text);
        return "";
    }
    return ParseUcfNumber(value, *field.number);
}

// A section header starts a new record; empty on success, else the error text.
const char* ReadLine(std::string_view content, UcfReadResult& result) {
    if (content.empty())
        return "";
    if (content.front() == '[') {
        // A fresh record drops the keys of an earlier section, and keys missing from this section
        // keep the values a new ConfigRecord has.
        result.record = ConfigRecord();
        result.sectionSeen = true;
        return content.size() >= 2 && content.back() == ']' ? "" : "Bracket Mismatch";
    }
    if (!result.sectionSeen)
        return "No Section";
    return ReadKeyLine(content, result.record);
}

} // namespace

std::string EscapeUcfText(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        switch (unit) {
        case u'\\':
        case u'[':
        case u']':
        case u'"':
            out += '\\';
            out += static_cast<char>(unit);
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        default:
            // Units 32 to 254 without a short escape go out as one byte, others as \x and four hex
            // digits: U+00E9 becomes the byte E9, U+20AC becomes \x20AC.
            if (unit < 32 || unit >= 255) {
                // Backslash, x, four digits and the closing null take 7 bytes; a 16-bit unit never
                // needs more digits.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%04X", static_cast<unsigned>(unit));
                out += escaped;
            } else {
                out += static_cast<char>(unit);
            }
        }
    }
    return out;
}

ConfigText UnescapeUcfText(std::string_view text, size_t* stoppedAt) {
    ConfigText out;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"')
            break;
        if (c != '\\' || at + 1 >= text.size()) {
            // A lone backslash at the very end is kept as it is.
            out += static_cast<char16_t>(static_cast<unsigned char>(c));
            ++at;
            continue;
        }
        const char next = text[at + 1];
        at += 2;
        switch (next) {
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'x':
        case 'X': {
            uint32_t value = 0;
            size_t digits = 0;
            while (digits < 4 && at + digits < text.size() && HexDigitValue(text[at + digits]) >= 0) {
                value = value * 16 + static_cast<uint32_t>(HexDigitValue(text[at + digits]));
                ++digits;
            }
            // With fewer than four digits the x stands for itself and the digits are read again as
            // plain text, so \x12 gives x12.
            if (digits == 4) {
                out += static_cast<char16_t>(value);
                at += 4;
            } else {
                out += static_cast<char16_t>(static_cast<unsigned char>(next));
            }
            break;
        }
        // An escape with no meaning of its own yields the byte after the backslash, which also
        // undoes \\, \[, \] and \".
        default:
            out += static_cast<char16_t>(static_cast<unsigned char>(next));
        }
    }
    if (stoppedAt != nullptr)
        *stoppedAt = at;
    return out;
}

ConfigText UcfSectionName(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: /a/my.board.ucf gives my.board, and .ucf gives an empty name.
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    ConfigText out;
    for (char c : name)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

std::string WriteUcfText(std::u16string_view sectionName, const ConfigRecord& record) {
    std::string out;
    AppendLine(out, "[" + EscapeUcfText(sectionName) + "]");
    ConfigRecord fields = record; // the table's accessors hand out writable fields
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        if (!row.IsStored())
            continue;
        for (unsigned element = 0; element < row.KeyCount(); ++element) {
            const ConfigField field = row.field(fields, element);
            std::string line = KeyName(row, element) + "=";
            // Texts are quoted and escaped. Three number kinds, Decimal among them, go out as 0x
            // hex and the others in decimal; ParseUcfNumber tells the two apart by the prefix.
            if (row.IsText()) {
                line += '"' + EscapeUcfText(*field.text) + '"';
            } else if (row.kind == ConfigKeyKind::RateMask || row.kind == ConfigKeyKind::Hex ||
                       row.kind == ConfigKeyKind::Decimal) {
                line += "0x" + HexToString(*field.number);
            } else {
                line += std::to_string(*field.number);
            }
            AppendLine(out, line);
        }
    }
    AppendLine(out, "");
    return out;
}

UcfReadResult ReadUcfText(std::string_view text) {
    UcfReadResult result;
    unsigned lineNumber = 1;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // The '\r' of a CR LF pair stays in line and is trimmed by LineContent, so files with bare
        // LF read the same.
        const std::string_view line = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        const char* error = ReadLine(LineContent(line), result);
        // The record keeps what was read before the error, so callers must look at errorText
        // before using it.
        if (*error != '\0') {
            result.errorText = error;
            result.errorLine = lineNumber;
            return result;
        }
        ++lineNumber;
    }
    return result;
}

} // namespace qor::portscribe

// Decoding of operator-coded line text back into readable text.
#include "common/OperatorBytes.h"

#include "common/Numbers.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qor {
namespace {

// Spellings of the codes 0xC0-0xCE; an empty entry leaves the byte as it is.
using OperatorSpellings = std::array<std::string_view, LastOperatorCode - FirstOperatorCode + 1>;

constexpr OperatorSpellings MakeSpellings(std::string_view remainder, bool arrow) {
    return {"<<", ">>", "<=",      ">=", "!=",
            "&&", "||", "*",       "&",  "(",
            ")",  "-",  remainder, ",",  arrow ? std::string_view("->") : std::string_view()};
}

constexpr OperatorSpellings StdSpellings = MakeSpellings("%", false);
constexpr OperatorSpellings AsmSpellings = MakeSpellings("%%", false);
constexpr OperatorSpellings BuildSpellings = MakeSpellings("%", true);

// One pass is enough: no spelling contains an operator code.
void ReplaceCodes(std::string& text, const OperatorSpellings& spellings) {
    bool any = false;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= FirstOperatorCode && b <= LastOperatorCode && !spellings[b - FirstOperatorCode].empty()) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= FirstOperatorCode && b <= LastOperatorCode && !spellings[b - FirstOperatorCode].empty())
            out += spellings[b - FirstOperatorCode];
        else
            out += c;
    }
    text.swap(out);
}

void AppendStringByte(std::string& out, unsigned char b, const DecodeOptions& options) {
    if (b == ' ' || b == '!' || b == '#' || b == '$' || b == '%' || b == '&') {
        out += static_cast<char>(b);
        return;
    }
    if (options.DropControlCharacters() && (b < 0x28 || b >= 0x7F))
        return;
    const char* escape = nullptr;
    switch (b) {
    case '\t':
        escape = "\\t";
        break;
    case '\n':
        escape = "\\n";
        break;
    case '"':
        escape = "\\\"";
        break;
    case '\'':
        escape = "\\'";
        break;
    case '\\':
        escape = "\\\\";
        break;
    default:
        break;
    }
    if (escape) {
        if (options.RawCharacters())
            out += static_cast<char>(b);
        else
            out += escape;
        return;
    }
    if (b >= 0x28 && b <= 0x7E) {
        out += static_cast<char>(b);
        return;
    }
    if (!options.RawCharacters()) {
        out += "\\x";
        AppendHexWidth(out, b, 3);
    }
}

} // namespace

void DecodeOptionsStd::DecodeOperators(std::string& text) const {
    ReplaceCodes(text, StdSpellings);
}
void DecodeOptionsAsm16::DecodeOperators(std::string& text) const {
    ReplaceCodes(text, AsmSpellings);
}
void DecodeOptionsAsm24::DecodeOperators(std::string& text) const {
    ReplaceCodes(text, AsmSpellings);
}
void DecodeOptionsBuild::DecodeOperators(std::string& text) const {
    ReplaceCodes(text, BuildSpellings);
}

bool DecodesToItself(std::string_view text) {
    // Eight bytes are looked at in one step: a long run lists a warning under nearly every line.
    constexpr uint64_t Ones = 0x0101010101010101;
    constexpr uint64_t HighBits = 0x8080808080808080;
    constexpr uint64_t Quotes = Ones * static_cast<unsigned char>('\'');
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        const uint64_t quote = word ^ Quotes; // a zero byte where a quote was
        if ((word | ((quote - Ones) & ~quote)) & HighBits)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80 || text[i] == '\'')
            return false;
    return true;
}

bool DecodeLineText(std::string& text, const DecodeOptions& options) {
    options.DecodeOperators(text);
    // Most lines (every diagnostic without a string) hold no literal: nothing more to decode.
    if (text.find('\'') == std::string::npos)
        return true;

    std::string out;
    out.reserve(text.size());
    bool inside = false;
    const std::string_view src(text);
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        if (!inside) {
            out += c;
            inside = c == '\'';
            continue;
        }
        if (c == '\'') {
            out += c;
            inside = false;
            continue;
        }
        // A zero byte, or a pair that is not hex, cannot be part of a string's hex form: the
        // literal ends here and the rest is copied as it stands.
        uint8_t b = 0;
        ParseHexByte(src.substr(i), b);
        if (b == 0) {
            out += c;
            inside = false;
            continue;
        }
        AppendStringByte(out, b, options);
        ++i;
    }
    if (inside)
        return false;
    text.swap(out);
    return true;
}

std::string MakeWarningMarker(int level) {
    std::string marker = "!W";
    if (level >= 1)
        marker += IntToString(level);
    marker += ' ';
    return marker;
}

} // namespace qor

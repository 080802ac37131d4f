// The assemblers' internal line text replaces each multi-character operator, and each character
// used as an operator rather than as part of a name, by one byte 0xC0-0xCE, and each character
// string by a quoted hex-pair literal. This file holds those codes and turns such text back into
// readable text for listings, messages, macro expansion and value parsing. The policy objects
// decide how: which spelling the remainder operator gets, whether "->" is known, and what happens
// to control characters inside strings.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace qor {

inline constexpr unsigned char OpShiftLeft = 0xC0;    // "<<"
inline constexpr unsigned char OpShiftRight = 0xC1;   // ">>"
inline constexpr unsigned char OpLessEqual = 0xC2;    // "<="
inline constexpr unsigned char OpGreaterEqual = 0xC3; // ">="
inline constexpr unsigned char OpNotEqual = 0xC4;     // "!="
inline constexpr unsigned char OpLogicalAnd = 0xC5;   // "&&"
inline constexpr unsigned char OpLogicalOr = 0xC6;    // "||"
inline constexpr unsigned char OpStar = 0xC7;         // '*' in its second role
inline constexpr unsigned char OpAmpersand = 0xC8;    // '&' in its second role
inline constexpr unsigned char OpCallOpen = 0xC9;     // '(' opening a call's arguments
inline constexpr unsigned char OpCallClose = 0xCA;    // ')' closing a call's arguments
inline constexpr unsigned char OpUnaryMinus = 0xCB;   // '-' as unary minus
inline constexpr unsigned char OpRemainder = 0xCC;    // "%" or "%%" by policy
inline constexpr unsigned char OpCallComma = 0xCD;    // ',' between a call's arguments
inline constexpr unsigned char OpArrow = 0xCE;        // "->", known to the build policy only

inline constexpr unsigned char FirstOperatorCode = OpShiftLeft;
inline constexpr unsigned char LastOperatorCode = OpArrow;

// A table by byte of the operators of internal text: the characters given, the operator codes
// from "<<" to the second-role '&', unary minus and remainder. The scanners ask it for every
// character of every line, so it is a table rather than a search.
constexpr std::array<bool, 256> OperatorByteTable(std::string_view characters) {
    std::array<bool, 256> table{};
    for (char c : characters)
        table[static_cast<unsigned char>(c)] = true;
    for (unsigned c = OpShiftLeft; c <= OpAmpersand; ++c)
        table[c] = true;
    table[OpUnaryMinus] = true;
    table[OpRemainder] = true;
    return table;
}

class DecodeOptions {
public:
    explicit DecodeOptions(bool rawCharacters) : rawCharacters_(rawCharacters) {}
    virtual ~DecodeOptions() = default;

    // True: characters of strings are written as themselves; false: as escapes.
    virtual bool RawCharacters() const { return rawCharacters_; }
    // True: control characters, quotes and bytes 0x80-0xFF inside strings vanish.
    virtual bool DropControlCharacters() const { return false; }
    // Replaces the operator codes in text by their spellings under this policy.
    virtual void DecodeOperators(std::string& text) const = 0;

protected:
    DecodeOptions(const DecodeOptions&) = default;
    DecodeOptions& operator=(const DecodeOptions&) = default;

private:
    bool rawCharacters_;
};

// Used for value parsing: remainder as "%", control characters dropped.
class DecodeOptionsStd : public DecodeOptions {
public:
    explicit DecodeOptionsStd(bool rawCharacters) : DecodeOptions(rawCharacters) {}
    bool DropControlCharacters() const override { return true; }
    void DecodeOperators(std::string& text) const override;
};

// The Kyv assembler: remainder as "%%" (its source spelling), nothing dropped.
class DecodeOptionsAsm16 : public DecodeOptions {
public:
    explicit DecodeOptionsAsm16(bool rawCharacters) : DecodeOptions(rawCharacters) {}
    void DecodeOperators(std::string& text) const override;
};

// The Wyx assembler: as the Kyv assembler.
class DecodeOptionsAsm24 : public DecodeOptions {
public:
    explicit DecodeOptionsAsm24(bool rawCharacters) : DecodeOptions(rawCharacters) {}
    void DecodeOperators(std::string& text) const override;
};

// The build: as DecodeOptionsStd, and "->" is decoded too.
class DecodeOptionsBuild : public DecodeOptions {
public:
    explicit DecodeOptionsBuild(bool rawCharacters) : DecodeOptions(rawCharacters) {}
    bool DropControlCharacters() const override { return true; }
    void DecodeOperators(std::string& text) const override;
};

// Decodes internal line text in place: operator codes become their spellings and quoted
// hex-pair literals become their characters (quotes kept). False when a literal is left open at
// the end: the text then holds only the decoded operators, the literals still in hex.
bool DecodeLineText(std::string& text, const DecodeOptions& options);

// True for a text that an assembler's decoding leaves as it is: every operator code is a byte
// above 0x7F, and a string is a quoted literal.
bool DecodesToItself(std::string_view text);

// The head of a warning line: "!W", the level when it is 1 or more, and one blank.
std::string MakeWarningMarker(int level);

} // namespace qor

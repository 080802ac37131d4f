// One line of the ".dbg" debug file, split into its keyword and words. The file is kyvbind's
// record format plus the IDE's own keywords FILEPATH, WYXNAME, KYV and KYVLIST; a line is
// matched against the keywords in any letter case.
#pragma once
#include "debug/info/TokenTrie.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qor {

namespace DebugCode {
inline constexpr int None = -1;
inline constexpr int Dir = 0;
inline constexpr int File = 1;
inline constexpr int FilePath = 2;
inline constexpr int Func = 3;
inline constexpr int FuncEnd = 4;
inline constexpr int DefGlobal = 5;
inline constexpr int DefStatic = 6;
inline constexpr int Block = 7;
inline constexpr int BlockEnd = 8;
inline constexpr int Line = 9;
inline constexpr int DefLocal = 10;
inline constexpr int Struct = 11;
inline constexpr int Union = 13;
inline constexpr int Field = 15;
inline constexpr int WyxName = 16;
inline constexpr int Kyv = 17;
inline constexpr int KyvList = 18;
inline constexpr int End = 19;
} // namespace DebugCode

// The 18 keywords with their codes; every one but FILEPATH and END ends with its blank.
std::span<const TokenRow> DebugKeywordRows();
// The one matcher over DebugKeywordRows(), case-insensitive.
const TokenTrie& DebugKeywords();

class DebugRecord {
public:
    // An empty record: no text, code None, numbers 0.
    DebugRecord() = default;

    // Takes a copy of the line (tabs become blanks) and splits it.
    void Parse(std::string_view line);

    const std::string& Text() const { return text_; }
    int Code() const { return code_; }
    // Symbols of the debug file compare with case.
    bool CaseSensitive() const { return true; }
    // The second word as a number: hex for FUNCEND, BLOCK and BLOCKEND (the undefined-value
    // marker when it is no hex number), else its leading decimal digits (0 without any).
    uint32_t FirstNumber() const { return firstNumber_; }
    // The third word as hex when the line has a second word (the marker when it is no hex
    // number), else 0.
    uint32_t SecondNumber() const { return secondNumber_; }
    // Words 2 to 4 (empty when missing). The fourth runs to the end of the line; for FILEPATH
    // the second word is the whole rest of the line.
    std::string_view Word(int number) const;
    bool HasWord(int number) const { return !Word(number).empty(); }

private:
    struct Span {
        size_t start = 0;
        size_t length = 0;
    };

    std::string text_;
    int code_ = DebugCode::None;
    uint32_t firstNumber_ = 0;
    uint32_t secondNumber_ = 0;
    Span words_[3];
};

// A FILE record's name as the tools write it: ':', '\\' and ' ' travel as '*', '|' and '?' so that
// a name is one word of the record.
std::string DecodeFileRecordName(std::string_view raw);

} // namespace qor

// The algorithm memory of the QORAxxx chips' signal-processing unit as the debug bar's "MP"
// window edits it: 32 algorithms of 16 words, word i of algorithm n at unit index
// 1536 + 16 n + i, read and written as 32-bit values while the Kyv core is halted. The window
// shows the texts this model gives and hands back a field's text when the field loses the focus.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class TargetAccess;

class AlgorithmMemory {
public:
    static constexpr int Algorithms = 32;
    static constexpr int Words = 16;
    static constexpr uint16_t FirstIndex = 1536;

    // `algorithm` is the one the debug bar selected; one outside 0-31 selects 0.
    AlgorithmMemory(TargetAccess& target, int algorithm);

    int Algorithm() const { return algorithm_; }
    // The algorithm field: 2 hex digits.
    std::string AlgorithmText() const;
    // The word fields: each word read from the unit, 8 hex digits ("????????" when the read
    // failed).
    std::array<std::string, Words> WordTexts() const;
    std::string WordText(int word) const;
    // The unit index of word i of the current algorithm.
    uint16_t IndexOf(int word) const;

    // The algorithm field lost the focus: a hex number up to 31 selects that algorithm (true);
    // anything else keeps the current one (false), and the field shows it again.
    bool SelectAlgorithm(std::string_view text);
    // Word field i lost the focus: its text as hex is written to the unit, and the field then
    // shows the word read back. A text that is not hex writes nothing (false).
    bool CommitWord(int word, std::string_view text);

private:
    TargetAccess& target_;
    int algorithm_;
};

} // namespace qor

// Reading and writing the algorithm words.
#include "debug/target/AlgorithmMemory.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/target/TargetAccess.h"

namespace qor {

// The fallback keeps algorithm_ within 0 to 31 from the start, which IndexOf relies on because it
// checks nothing itself.
AlgorithmMemory::AlgorithmMemory(TargetAccess& target, int algorithm)
    : target_(target), algorithm_(algorithm >= 0 && algorithm < Algorithms ? algorithm : 0) {}

std::string AlgorithmMemory::AlgorithmText() const {
    return HexString2(static_cast<uint32_t>(algorithm_));
}

uint16_t AlgorithmMemory::IndexOf(int word) const {
    // Word 3 of algorithm 2 gives 1536 + 32 + 3 = 1571, and the highest index is 2047. The word
    // must be 0 to 15, or the index falls outside the current algorithm.
    return static_cast<uint16_t>(FirstIndex + Words * algorithm_ + word);
}

std::array<std::string, AlgorithmMemory::Words> AlgorithmMemory::WordTexts() const {
    std::array<std::string, Words> texts;
    for (int i = 0; i < Words; ++i)
        texts[static_cast<size_t>(i)] = WordText(i);
    return texts;
}

std::string AlgorithmMemory::WordText(int word) const {
    return HexString8(target_.ReadDspWord32(IndexOf(word)));
}

bool AlgorithmMemory::SelectAlgorithm(std::string_view text) {
    const uint32_t value = ParseHex(text);
    // The value is unsigned, so one comparison bounds it: "1F" selects 31, "20" is refused.
    if (value == UnknownValue || value >= static_cast<uint32_t>(Algorithms))
        return false;
    algorithm_ = static_cast<int>(value);
    return true;
}

bool AlgorithmMemory::CommitWord(int word, std::string_view text) {
    if (word < 0 || word >= Words)
        return false;
    // The unknown-value marker is what a text that is no number parses to; it is never written.
    const uint32_t value = ParseHex(text);
    if (value == UnknownValue)
        return false;
    // True tells only that the text was accepted. Whether the unit took the value shows when
    // WordText reads it back.
    target_.WriteDspWord(IndexOf(word), value);
    return true;
}

} // namespace qor

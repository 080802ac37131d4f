// How a target program's answer reaches the line when a test makes it go wrong: `reply` replaces
// the last byte the program sent (negative: the byte is lost; Unshaped: as sent), `noise` goes
// before the bytes.
#pragma once
#include <cstdint>
#include <vector>

namespace qor::kyvsim {

struct KyvSimAnswerShape {
    static constexpr int Unshaped = -2;
    int reply = Unshaped;
    std::vector<uint8_t> noise;

    bool Shapes() const { return reply != Unshaped || !noise.empty(); }

    // The bytes that go out for the program's `sent`.
    std::vector<uint8_t> Apply(std::vector<uint8_t> sent) const {
        if (!Shapes())
            return sent;
        std::vector<uint8_t> bytes = noise;
        if (!sent.empty() && reply != Unshaped)
            sent.pop_back();
        bytes.insert(bytes.end(), sent.begin(), sent.end());
        if (reply >= 0)
            bytes.push_back(static_cast<uint8_t>(reply));
        return bytes;
    }
};

} // namespace qor::kyvsim

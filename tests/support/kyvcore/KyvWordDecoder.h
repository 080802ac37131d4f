// The machine-word front end of the Kyv core: instruction words, as a program image holds them,
// decoded into the instructions the core executes. The decoder reads the words by its own table
// of the instruction layouts; it shares nothing with the assembler that writes them, so that a
// test can set the one against the other.
//
// Which words mean what depends on the chip class: the extended instructions exist only on the
// classes that have them, and a few words mean one instruction on one class and another on the
// next (D1CE is RDQOR on A42x and A43x chips and RDSP elsewhere; F8A0 is LXI on Cxxx chips and
// RL elsewhere). Long forms (LIL, XRETL, LXIL, RDIOL, ...) decode into the instruction they are
// the long form of, with their size.
#pragma once
#include "tests/support/kyvcore/KyvInstruction.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor::kyv {

// The chip classes of the instruction records; 0 is the generic target (the instructions of
// every class only).
namespace chip {
constexpr uint32_t A42x = 0x01;
constexpr uint32_t B6xx = 0x02;
constexpr uint32_t B630 = 0x04;
constexpr uint32_t B7x0 = 0x08;
constexpr uint32_t Cxxx = 0x10;
constexpr uint32_t A43x = 0x20;
} // namespace chip

class WordDecoder {
public:
    explicit WordDecoder(uint32_t chipClass) : class_(chipClass) {}

    bool Cxxx() const { return (class_ & chip::Cxxx) != 0; }

    // Decodes the instruction whose first word is words[0], at the code address `address`;
    // `available` words can be read from there. False, with why naming the word, when the words
    // are no instruction of the chip class, or when the instruction needs more words than there
    // are.
    bool Decode(uint32_t address, const uint16_t* words, size_t available, Instruction& out, std::string& why) const;

private:
    uint32_t class_;
};

} // namespace qor::kyv

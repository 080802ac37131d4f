// Where pass 2 hands the words of a Wyx program: each word with its address, the statement that
// gives it (problems with the word are reported there), the Kyv symbol it refers to ("" for
// none; relocation is its flag word) and whether it takes the high form of the object line.
// What becomes of a word (a cell of the image, object lines in the Kyv code) is the output's
// business, not the pass's.
#pragma once
#include "asm/wyx/front/WyxSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

class WyxWordEmitter {
public:
    virtual ~WyxWordEmitter() = default;

    virtual void EmitWord(const WyxSourceLocation& where, int32_t wordAddress, uint32_t value,
                          const std::string& expressionText, int32_t relocation, bool highForm) = 0;
    // Whether a word of program RAM has been given since the run began, so that a fill over
    // earlier data is found.
    virtual bool IsWritten(int32_t wordAddress) const = 0;

protected:
    WyxWordEmitter() = default;
    WyxWordEmitter(const WyxWordEmitter&) = default;
    WyxWordEmitter& operator=(const WyxWordEmitter&) = default;
};

} // namespace qor

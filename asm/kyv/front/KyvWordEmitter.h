// Where pass 2 hands the code words it encodes: each word with the statement it belongs to
// (where a problem placing it is reported), the address it goes to, the
// expression text it came from (the name of an external or relocatable symbol, for the
// object's relocation) and the relocation flags. What becomes of a word (a cell of the code
// image, an object record) is the output's business, not the pass's.
#pragma once
#include "asm/kyv/front/KyvSourceLocation.h"

#include <cstdint>
#include <string>

namespace qor {

class KyvWordEmitter {
public:
    virtual ~KyvWordEmitter() = default;

    virtual void EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                          const std::string& expressionText, uint32_t flags) = 0;

protected:
    KyvWordEmitter() = default;
    KyvWordEmitter(const KyvWordEmitter&) = default;
    KyvWordEmitter& operator=(const KyvWordEmitter&) = default;
};

} // namespace qor

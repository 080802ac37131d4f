// Scanner of the debugger expression language. At each position every rule is tried and the
// longest match wins; among matches of one length the earlier rule wins, so "R0" is a
// register but "R8" and "R0x" are names, "far" is a keyword but "farx" a name, and "1f:20" is
// one address literal. Identifiers that name a structure tag of the debug information (also
// with a "tag" or "_tag" prefix) become type names, as do the scalar keywords.
#pragma once
#include "common/YyInOut.h"
#include "debug/expr/DbgNodePool.h"
#include "debug/info/DebugInfo.h"

#include <cstdint>
#include <string>

namespace qor {

// Token codes: 0 is the end of the input, 1..255 a character standing for itself.
enum DbgToken : int {
    DbgEnd = 0,
    DbgIdentifier = 256,
    DbgTypeName,
    DbgInteger,
    DbgFloat,
    DbgAddressLiteral,
    DbgIramPrefix,
    DbgPortPrefix,
    DbgCoreSelector,
    DbgRegister,
    DbgDisplayFormat,
    DbgConst,
    DbgFar,
    DbgShiftLeft,
    DbgShiftRight,
    DbgArrow,
    // A NUL byte inside the text: no rule of the grammar takes it.
    DbgNulCharacter,
};

struct DbgTokenValue {
    // Integer, address literal, core number, register code, or the display format's digit
    // count (-1 without digits).
    uint32_t number = 0;
    int32_t digits = -1;
    int formatKind = 0;
    double real = 0;
    const char* text = nullptr;        // identifier, interned in the node pool
    dbginfo::BaseType* type = nullptr; // type name
};

class DbgExpressionLexer {
public:
    // The whole input of one expression is held at most this long; longer input fails.
    static constexpr size_t MaxInputLength = 1 << 20;

    DbgExpressionLexer(YyInOutIf& input, DbgNodePool& pool, DebugInfo& info);

    // The next token and its value; DbgEnd at the end of the input and after a failure.
    int Next(DbgTokenValue& value);
    // The input could not be read (too long); the error went to the input interface.
    bool Failed() const { return failed_; }

    DbgNodePool& Pool() const { return pool_; }
    DebugInfo& Info() const { return info_; }

private:
    void ReadInput();
    int Token(size_t rule, std::string_view text, DbgTokenValue& value);

    YyInOutIf& input_;
    DbgNodePool& pool_;
    DebugInfo& info_;
    std::string text_;
    size_t position_ = 0;
    bool read_ = false;
    bool failed_ = false;
};

} // namespace qor

// The outcome of one regular-expression match as text, for tests that compare outcomes.
#pragma once
#include "common/RegExpResult.h"

#include <string>

namespace qor::test {

// "b-e" for the match and each group ("-" for a group that did not take part), "none" for no
// match, or "error: <text>".
inline std::string DescribeMatch(const RegExpResult& r, bool ok, const char* text) {
    if (!ok)
        return r.getLastError() ? std::string("error: ") + r.getLastError() : "none";
    std::string out;
    for (int i = 0; i <= r.getNumParen(); ++i) {
        if (i)
            out += ' ';
        if (!r.getParenBegin(i))
            out += '-';
        else
            out += std::to_string(r.getParenBegin(i) - text) + '-' + std::to_string(r.getParenEnd(i) - text);
    }
    return out;
}

} // namespace qor::test

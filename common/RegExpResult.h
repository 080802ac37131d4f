// RegExpResult: one evaluation of a compiled program over a text, and where the match and its
// groups lie. The object keeps its buffers between evaluations, so a caller that searches many
// lines reuses one RegExpResult. It serves one thread at a time; the program it reads may be
// shared.
#pragma once
#include "common/Export.h"
#include "common/RegExpProgram.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qor {

namespace rx {
struct MatchStack;
// A match position pair as offsets into the searched copy; NoPos when unset.
struct Span {
    size_t begin;
    size_t end;
};
} // namespace rx

class QOR_EXPORT RegExpResult {
public:
    RegExpResult();
    ~RegExpResult();
    RegExpResult(const RegExpResult&) = delete;
    RegExpResult& operator=(const RegExpResult&) = delete;

    // Searches text (up to textEnd; null: up to its terminating zero) from searchFrom (null: text)
    // for the first match. True on a match; false when there is none or on an error, whose text
    // getLastError then gives. A search start inside the text is not a line start for '^'.
    bool Evaluate(const RegExpProgram* program, const char* text, const char* searchFrom = nullptr,
                  const char* textEnd = nullptr);

    const char* getLastError() const { return lastError_; }
    int getNumParen() const;
    // Positions of group i in the caller's text (0 = the whole match); null for a group that did
    // not take part in the match, for an index out of range and after a failed evaluation.
    const char* getParenBegin(int i) const;
    const char* getParenEnd(int i) const;

private:
    bool search(const RegExpProgram& program);

    std::vector<rx::Span> groups_;
    std::vector<rx::Span> work_;
    const char* lastError_ = nullptr;
    const RegExpProgram* program_ = nullptr;
    std::string copy_;
    const char* base_ = nullptr; // the caller's searchFrom: copy offset 0
    unsigned char previous_ = '\n';
    bool matched_ = false;
    std::unique_ptr<rx::MatchStack> stack_;
};

} // namespace qor

// The backtracking matcher: runs a byte program from one start position over the searched copy.
// It keeps its choice points and group changes on heap stacks rather than on the call stack, so
// a long text or a deeply repeated group costs memory within a fixed budget, never stack; a
// step budget ends patterns whose backtracking would run for an unreasonable time. Not exported.
#pragma once
#include "common/RegExpProgram.h"
#include "common/RegExpResult.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::rx {

inline constexpr size_t NoPos = static_cast<size_t>(-1);

struct Choice {
    size_t pos;    // alternative: where it starts; repetition: where the run starts
    size_t trail;  // group changes to keep when resuming here
    size_t count;  // repetition: the next count to try
    uint32_t node; // alternative: its BRANCH node; repetition: the STAR, PLUS or CURLY node
    uint8_t kind;
};

struct GroupChange {
    size_t value; // the position written
    size_t old;   // the work value it replaced
    uint32_t group;
    bool close;
};

struct MatchStack {
    std::vector<Choice> choices;
    std::vector<GroupChange> trail;
};

class Matcher {
public:
    // text is the searched copy (length bytes, then a zero byte); previous is the character
    // before it as '^' and \b see it. groups and work hold at least parens + 1 entries.
    Matcher(const RegExpProgram& program, const uint8_t* text, size_t length, uint8_t previous,
            std::vector<Span>& groups, std::vector<Span>& work, MatchStack& stack);

    // One try from pos: true with the groups filled on a match.
    bool tryAt(size_t pos);
    // Set when a try ended with an error rather than a plain failure.
    const char* error() const { return error_; }

private:
    bool run(size_t pos);
    bool backtrack(size_t& scan, size_t& pos);
    bool resumeRepeat(Choice choice, size_t& scan, size_t& pos);
    size_t repeatCount(size_t item, size_t pos, size_t max);
    bool fault(const char* text);
    void changeGroup(uint32_t group, bool close, size_t pos);
    void succeed(size_t start, size_t end);

    const uint8_t* code_;
    size_t size_;
    size_t parens_;
    const uint8_t* text_;
    size_t end_;
    uint8_t previous_;
    std::vector<Span>& groups_;
    std::vector<Span>& work_;
    MatchStack& stack_;
    uint64_t steps_ = 0;
    uint64_t stepLimit_;
    const char* error_ = nullptr;
};

} // namespace qor::rx

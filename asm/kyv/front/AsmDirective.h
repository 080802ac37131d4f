// A directive keyword record: the kind of keyword, its code and its name. Kinds tell the
// dispatchers which family a keyword belongs to.
#pragma once
#include <cstdint>

namespace qor {

namespace KeywordKind {
inline constexpr int None = 0;
inline constexpr int Instruction = 1;
inline constexpr int Statement = 2;
inline constexpr int Segment = 3;
inline constexpr int SpecialInstruction = 4;
inline constexpr int MacroOrCondition = 5;
inline constexpr int BuiltInValue = 6;
inline constexpr int Directive = 7;
} // namespace KeywordKind

struct AsmDirective {
    int kind;
    int code;
    const char* name;
};

} // namespace qor

// Text libraries: their modules may come in variants, one per target chip, chosen by the
// target variant text of -t; and the libraries of -l and the C runtime library are loaded
// from the library folders.
#pragma once
#include "linker/LinkContext.h"

#include <string>
#include <string_view>

namespace qor::kyvbind {

// Evaluates a variant condition such as "_TARGET_IC==C2??&&!(_TARGET_IC==C21?)" against the
// target text: 1 true, 0 false; -1 unbalanced parentheses, -2 a term that does not begin with
// "_TARGET_IC==", -3 a pattern shorter than the target, -4 a missing or wrong operator.
int EvalVariantCondition(std::string_view target, std::string_view condition);

// The variant groups of one file: consecutive M lines with the same key.
class VariantSelector {
public:
    enum class Choice { Take, Skip, Fail };
    struct Decision {
        Choice choice;
        int error; // reader error code when failing
    };
    // A module line with its key and variant text (empty: the line has none).
    Decision Select(LinkContext& ctx, std::string_view key, std::string_view variant, bool hasVariant);

private:
    std::string groupKey_;
    bool groupUsesVariants_ = false;
    bool groupTaken_ = false;
};

// The -l libraries in order, then "libckyv.a", each from the library folders; their modules go
// into the module list. A named library that cannot be opened fails the link.
void LoadLibraries(LinkContext& ctx);

} // namespace qor::kyvbind

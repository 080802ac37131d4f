// Library variants and the loading of libraries from the library folders.
#include "linker/LibraryReader.h"

#include "linker/Binding.h"
#include "linker/LinkLog.h"
#include "linker/ObjectReader.h"

#include <string>

namespace qor::kyvbind {

namespace {

constexpr std::string_view TargetTerm = "_TARGET_IC==";
// Parentheses nest at most this deep; deeper text is treated as unbalanced.
constexpr int MaxNesting = 64;

// Evaluates while it parses, in one pass over the text with pos_ as the shared position. Condition
// and Term call each other for parentheses; both return 0 or 1, or a negative error code that
// every caller passes up at once.
class ConditionParser {
public:
    ConditionParser(std::string_view target, std::string_view text) : target_(target), text_(text) {}

    int Evaluate() {
        const int value = Condition(0);
        if (value < 0)
            return value;
        // Condition stops early without an error only at a ')', which at this outermost level has
        // no partner.
        if (pos_ < text_.size())
            return text_[pos_] == ')' ? -1 : -4;
        return value;
    }

private:
    // Terms joined by "&&" or "||", strictly left to right: a false left side of "&&" or a
    // true left side of "||" decides the whole condition; the rest is still read.
    int Condition(int depth) {
        int value = Term(depth);
        if (value < 0)
            return value;
        bool decided = false;
        while (pos_ < text_.size() && text_[pos_] != ')') {
            const std::string_view op = text_.substr(pos_, 2);
            if (op != "&&" && op != "||")
                return -4;
            pos_ += 2;
            const int next = Term(depth);
            if (next < 0)
                return next;
            // The remaining terms are parsed but their values ignored, so a syntax error behind
            // the deciding term is still reported. A false term in "false && x || true" decides
            // the whole as 0, where C precedence would give 1.
            if (decided)
                continue;
            if (op == "&&" && value == 0) {
                decided = true;
            } else if (op == "||" && value == 1) {
                decided = true;
            } else {
                // With a true left side of "&&" or a false left side of "||", the result equals
                // the right side.
                value = next;
            }
        }
        return value;
    }

    // A '!' applies to the one term or parenthesis behind it, and pairs of them cancel out.
    int Term(int depth) {
        bool invert = false;
        while (pos_ < text_.size() && text_[pos_] == '!') {
            invert = !invert;
            ++pos_;
        }
        int value;
        if (pos_ < text_.size() && text_[pos_] == '(') {
            if (depth >= MaxNesting)
                return -1;
            ++pos_;
            value = Condition(depth + 1);
            if (value < 0)
                return value;
            if (pos_ >= text_.size() || text_[pos_] != ')')
                return -1;
            ++pos_;
        } else {
            if (text_.substr(pos_, TargetTerm.size()) != TargetTerm)
                return -2;
            pos_ += TargetTerm.size();
            size_t end = pos_;
            // The pattern runs up to a parenthesis or operator; anything else, a space included,
            // belongs to it.
            while (end < text_.size() && text_[end] != ')' && text_.substr(end, 2) != "&&" &&
                   text_.substr(end, 2) != "||")
                ++end;
            const std::string_view pattern = text_.substr(pos_, end - pos_);
            pos_ = end;
            // For target "C21", the pattern "C2?" gives 1, "C210" gives 0 as it is longer, and
            // "C2" is the error -3.
            if (pattern.size() < target_.size())
                return -3;
            value = pattern.size() == target_.size() ? 1 : 0;
            for (size_t i = 0; i < pattern.size() && value == 1; ++i)
                if (pattern[i] != '?' && pattern[i] != target_[i])
                    value = 0;
        }
        return invert ? 1 - value : value;
    }

    std::string_view target_;
    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

int EvalVariantCondition(std::string_view target, std::string_view condition) {
    return ConditionParser(target, condition).Evaluate();
}

// The first line of a group settles whether it uses variants, and a later line of the other kind
// fails. Only the last key is remembered, so lines of one group must follow each other directly: a
// key that returns after another one starts a new group.
VariantSelector::Decision VariantSelector::Select(LinkContext& ctx, std::string_view key, std::string_view variant,
                                                  bool hasVariant) {
    if (key != groupKey_) {
        groupKey_ = std::string(key);
        groupUsesVariants_ = hasVariant;
        groupTaken_ = false;
    }
    if (!hasVariant) {
        if (groupUsesVariants_)
            return {Choice::Fail, eExpectedVariant};
        return {Choice::Take, eNone};
    }
    if (!groupUsesVariants_)
        return {Choice::Fail, eUnexpectedVariant};
    const std::string keyText(key);
    const std::string variantText(variant);
    // The default is taken only when nothing earlier in the group was. It marks the group as taken
    // too, so a matching variant listed after it ends in eDupVariant.
    if (variant == "<default>") {
        if (groupTaken_)
            return {Choice::Skip, eNone};
        groupTaken_ = true;
        LinkProgress(ctx, "Used Variant %s %s\n", keyText.c_str(), variantText.c_str());
        return {Choice::Take, eNone};
    }
    // Without a target variant no condition is evaluated, and only "<default>" lines can be taken.
    if (ctx.options.targetVariant == nullptr) {
        LinkProgress(ctx, "Skipped Variant %s %s\n", keyText.c_str(), variantText.c_str());
        return {Choice::Skip, eNone};
    }
    const int result = EvalVariantCondition(ctx.options.targetVariant, variant);
    if (result < 0)
        return {Choice::Fail, eVariants};
    if (result == 0)
        return {Choice::Skip, eNone};
    // At most one variant of a group may be taken; a second match is an error and not a silent
    // choice.
    if (groupTaken_)
        return {Choice::Fail, eDupVariant};
    groupTaken_ = true;
    LinkProgress(ctx, "Used Variant %s %s\n", keyText.c_str(), variantText.c_str());
    return {Choice::Take, eNone};
}

// Libraries are read in command-line order, the runtime last. A file that was not opened because
// it was loaded before is no failure, so naming a library twice does not fail the link here.
void LoadLibraries(LinkContext& ctx) {
    for (const NameListItem* library = ctx.options.libraries; library != nullptr; library = library->next) {
        const ReadResult read = ReadObjectFile(ctx, true, library->text);
        if (!read.opened && !read.loadedBefore)
            LinkError(ctx, "Unable to open %s\n", library->text);
        InsertModules(ctx, read.modules);
    }
    // The C runtime library is implied: without it only the symbols it would define fail.
    constexpr const char* runtime = "libckyv.a";
    const ReadResult read = ReadObjectFile(ctx, true, runtime);
    // A missing runtime library is only noted in the progress text and does not by itself fail the
    // link.
    if (!read.opened && !read.loadedBefore)
        LinkProgress(ctx, "Unable to open %s\n", runtime);
    InsertModules(ctx, read.modules);
}

} // namespace qor::kyvbind

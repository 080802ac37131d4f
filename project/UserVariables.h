// The IDE's table of $(NAME) variables: the installation folders and the open project's folder,
// name, output folder and current configuration. Stored paths and command lines refer to them,
// so a project keeps working when the installation or the project folder moves.
//
// Names compare without regard to case (ASCII). Values are texts as the project file holds them,
// with '\' as the Part of a stored path that separates folders; '/' is accepted wherever a
// separator is looked for, and the path module turns the results into file-system paths.
#pragma once
#include <array>
#include <cstdint>
#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class UserVariables {
public:
    static constexpr size_t BucketCount = 131;
    // An expansion that nests deeper than this is taken for a loop.
    static constexpr int MaxNesting = 32;
    // An expansion that grows a text beyond this many bytes is refused: a value that refers to
    // another one many times over could otherwise exhaust the memory.
    static constexpr size_t MaxExpandedLength = 1u << 16;

    UserVariables() = default;
    UserVariables(const UserVariables&) = delete;
    UserVariables& operator=(const UserVariables&) = delete;

    // Sets or replaces a variable; an empty value removes it. With stripTrailingSeparator one
    // final '\' or '/' is dropped (never the only character of the value).
    void Set(std::string_view name, std::string_view value, bool stripTrailingSeparator);
    // The value, or the empty text when there is no such variable.
    std::string Get(std::string_view name) const;
    void Clear();
    size_t Count() const { return byLength_.size(); }

    // Replaces every "$(NAME)" reference in place, references inside inserted values included.
    // A separator follows each inserted value unless the text after the reference starts with
    // one; an unknown name gives the empty text. A name met again inside its own expansion, more
    // than MaxNesting nested replacements or a text beyond MaxExpandedLength leave the text as it
    // was and give false with the reason in `error`.
    bool Expand(std::string& text, std::string* error = nullptr) const;
    // The expanded text, or the text as it was when it cannot be expanded (for the path module,
    // where an unexpanded reference simply names no file).
    std::string Expanded(const std::string& text) const;

    // Replaces occurrences of variable values (ignoring case, each ending the text or followed
    // by a separator) by references, the longest values first, until nothing more changes.
    // Returns the number of replacements; 0 leaves the text unchanged.
    int SubstituteVariables(std::string& text) const;

    // The bucket of a name: the same for names that differ only in the case of letters.
    static size_t Bucket(std::string_view name);

private:
    struct Variable {
        std::string name;
        std::string value;
    };

    const Variable* Find(std::string_view name) const;
    void Unlink(const Variable* variable);

    std::array<std::forward_list<Variable>, BucketCount> buckets_;
    // Every variable, longest value first; among equal lengths, the one set earlier first.
    std::vector<const Variable*> byLength_;
};

} // namespace qor

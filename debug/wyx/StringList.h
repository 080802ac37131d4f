// The file names of one source position: the file in which a Wyx breakpoint or position lies
// first, then further files of the same position (the files that include it). Its text form,
// which the project file keeps, joins the names relative to the project folder with "&".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::wyx {

class StringList {
public:
    // A longer name is refused rather than cut, so that no list ever names a file that is not
    // the one given.
    static constexpr size_t MaxElementLength = 1023;

    StringList() = default;
    // The list SetFromText builds.
    static StringList FromText(std::string_view text, std::string_view projectFolder);

    void Clear() { items_.clear(); }
    // Replaces the names by those of the text, each made absolute against the project folder;
    // empty pieces are skipped and an empty text gives an empty list. False when a name was
    // refused (the others are kept).
    bool SetFromText(std::string_view text, std::string_view projectFolder);
    bool Assign(const StringList& other);
    // The text form: each name relative to the project folder, joined with "&".
    bool ToText(std::string& text, std::string_view projectFolder) const;
    // False (nothing appended) for a name longer than MaxElementLength.
    bool Append(std::string_view name);

    bool Empty() const { return items_.empty(); }
    size_t Size() const { return items_.size(); }
    // The file the position lies in; empty for an empty list.
    const std::string& First() const;
    const std::vector<std::string>& Items() const { return items_; }

    bool operator==(const StringList& other) const = default;

private:
    std::vector<std::string> items_;
};

} // namespace qor::wyx

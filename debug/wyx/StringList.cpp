// The file-name list and its project-file text.
#include "debug/wyx/StringList.h"

#include "project/ProjectFileItems.h"

namespace qor::wyx {
namespace {

// Holds file names as strings and converts them to and from one project-file text. Reading cuts at
// the separator, makes each piece absolute and passes it to Append, which enforces the length
// limit; writing makes the names relative again and joins them.
constexpr char Separator = '&';

// First returns a reference, so the empty answer needs an object that outlives the call.
const std::string NoName;

} // namespace

StringList StringList::FromText(std::string_view text, std::string_view projectFolder) {
    StringList list;
    list.SetFromText(text, projectFolder);
    return list;
}

bool StringList::SetFromText(std::string_view text, std::string_view projectFolder) {
    items_.clear();
    bool all = true;
    size_t from = 0;
    // from may equal the size, as after the last separator in "a&": that piece is empty and
    // skipped.
    while (from <= text.size()) {
        size_t to = text.find(Separator, from);
        if (to == std::string_view::npos)
            to = text.size();
        const std::string_view piece = text.substr(from, to - from);
        if (!piece.empty() && !Append(PathFromProjectFile(piece, projectFolder)))
            all = false;
        from = to + 1;
    }
    return all;
}

bool StringList::Assign(const StringList& other) {
    items_ = other.items_;
    return true;
}

bool StringList::ToText(std::string& text, std::string_view projectFolder) const {
    text.clear();
    for (const std::string& name : items_) {
        if (!text.empty())
            text += Separator;
        text += ProjectFilePath(name, projectFolder);
    }
    return true;
}

bool StringList::Append(std::string_view name) {
    if (name.size() > MaxElementLength)
        return false;
    items_.emplace_back(name);
    return true;
}

const std::string& StringList::First() const {
    return items_.empty() ? NoName : items_.front();
}

} // namespace qor::wyx

#include "common/SemicolonLists.h"

#include "common/TextHelpers.h"

namespace qor {

void SplitSemicolonList(std::string_view text, std::vector<std::string>& items) {
    items.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == ';'))
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = text.find(';', pos);
        if (end == std::string_view::npos)
            end = text.size();
        size_t last = end;
        while (last > pos && static_cast<unsigned char>(text[last - 1]) <= 32)
            --last;
        if (last > pos)
            items.emplace_back(text.substr(pos, last - pos));
        pos = end;
    }
}

std::string JoinSemicolonList(const std::vector<std::string>& items) {
    return JoinStrings(items, "; ");
}

bool AddUniqueNoCase(std::string_view text, std::vector<std::string>& items) {
    for (const std::string& item : items)
        if (StrEqualNoCase(item, text))
            return false;
    items.emplace_back(text);
    return true;
}

void AppendStringArray(std::vector<std::string>& target, const std::vector<std::string>& source) {
    target.insert(target.end(), source.begin(), source.end());
}

} // namespace qor

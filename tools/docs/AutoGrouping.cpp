// Automatic grouping of an undocumented library: the functions that land in the "Default" group
// are spread over groups named after the name prefixes that many of them share ("dsp_fir"), so
// that the pages do not show one list of hundreds of names.
#include "common/TextHelpers.h"
#include "tools/docs/CommentDocParser.h"
#include "tools/docs/PrefixTrie.h"
#include "tools/docs/SplitPrototype.h"

#include <algorithm>

namespace qor {
namespace {

using GroupList = std::vector<std::unique_ptr<GroupDoc>>;

// The group for a prefix: one titled so, or a new one that takes in the groups whose titles
// start with the prefix.
GroupDoc& PrefixGroup(GroupList& top, const std::string& prefix) {
    auto found = std::find_if(top.begin(), top.end(), [&](const std::unique_ptr<GroupDoc>& group) {
        return HasPrefixNoCase(group->title, prefix);
    });
    if (found != top.end() && StrEqualNoCase((*found)->title, prefix))
        return **found;
    auto made = std::make_unique<GroupDoc>();
    made->name = prefix;
    made->title = prefix;
    GroupDoc& group = *made;
    if (found == top.end()) {
        top.push_back(std::move(made));
        return group;
    }
    made->parent = (*found)->parent;
    auto taken = found;
    while (taken != top.end() && HasPrefixNoCase((*taken)->title, prefix)) {
        made->subgroups.insert(made->subgroups.begin(), std::move(*taken));
        ++taken;
    }
    const auto place = top.erase(found, taken);
    top.insert(place, std::move(made));
    return group;
}

std::string NameWithoutUnderscores(const std::string& prototype) {
    PrototypeParts parts;
    if (!SplitPrototype(prototype, parts))
        return std::string();
    const size_t start = parts.name.find_first_not_of('_');
    return start == std::string::npos ? std::string() : parts.name.substr(start);
}

} // namespace

void GroupByNamePrefixes(DocModel& model) {
    if (model.groups.empty() || model.groups.front()->title != "Default")
        return;
    GroupDoc* const defaultGroup = model.groups.front().get();
    PrefixTrie trie;
    for (const std::unique_ptr<FunctionDoc>& function : defaultGroup->functions) {
        PrototypeParts parts;
        if (!SplitPrototype(function->prototype, parts))
            continue;
        trie.Add(parts.name);
        for (const std::string& alias : function->aliases)
            if (SplitPrototype(alias, parts))
                trie.Add(parts.name);
    }
    std::vector<std::string> prefixes;
    trie.FindCommonPrefixes(prefixes);
    for (auto prefix = prefixes.rbegin(); prefix != prefixes.rend(); ++prefix) {
        GroupDoc& group = PrefixGroup(model.groups, *prefix);
        auto& functions = defaultGroup->functions;
        std::vector<std::unique_ptr<FunctionDoc>> kept;
        for (std::unique_ptr<FunctionDoc>& function : functions) {
            if (&group != defaultGroup && HasPrefixNoCase(NameWithoutUnderscores(function->prototype), *prefix)) {
                function->group = &group;
                group.functions.push_back(std::move(function));
            } else {
                kept.push_back(std::move(function));
            }
        }
        functions = std::move(kept);
    }
}

} // namespace qor

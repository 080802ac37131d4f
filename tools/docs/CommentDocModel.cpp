// Look-ups over the documentation model.
#include "tools/docs/CommentDocModel.h"

#include "common/StringHash.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

// Answers look-ups by scanning what the model holds: groups by recursion, assembler functions
// within one hash bucket. Group and header names match ignoring case, assembler function names
// exactly. Callers get plain pointers to records the model still owns, or null when no name
// matches.
GroupDoc* FindIn(const std::vector<std::unique_ptr<GroupDoc>>& list, std::string_view name) {
    for (const std::unique_ptr<GroupDoc>& group : list) {
        if (GroupDoc* below = FindIn(group->subgroups, name))
            return below;
        if (StrEqualNoCase(group->name, name))
            return group.get();
    }
    return nullptr;
}

} // namespace

GroupDoc* DocModel::FindGroup(std::string_view name) const {
    return FindIn(groups, name);
}

GroupDoc& DocModel::EnsureDefaultGroup() {
    // Whatever group stands first serves as the default; one named "Default" is made for an empty
    // model.
    if (groups.empty()) {
        auto group = std::make_unique<GroupDoc>();
        group->name = "Default";
        group->title = "Default";
        groups.push_back(std::move(group));
    }
    return *groups.front();
}

bool DocModel::AddHeaderFile(const std::string& name) {
    if (name.empty() || std::any_of(headerNames.begin(), headerNames.end(),
                                    [&](const std::string& known) { return StrEqualNoCase(known, name); }))
        return false;
    headerNames.insert(headerNames.begin(), name);
    return true;
}

AsmFunction* DocModel::FindAsmFunction(std::string_view name) const {
    // Searches one bucket, so a function has to be filed under the same hash and bucket count to
    // be found.
    for (const std::unique_ptr<AsmFunction>& function : asmFunctions[StringHash(name, AsmFunctionBuckets)])
        if (function->name == name)
            return function.get();
    return nullptr;
}

} // namespace qor

// Looking a function up by the name the user picked or a documentation link gave.
#include "debug/info/CBuild.h"

namespace qor {

int FindDocEntry(const std::vector<FunctionListEntry>& functions, std::string_view name) {
    for (size_t i = 0; i < functions.size(); ++i) {
        const std::string& candidate = functions[i].name;
        if (candidate.starts_with(name) && (candidate.size() == name.size() || candidate[name.size()] == '$'))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace qor

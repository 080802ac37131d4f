// The build hooks forwarded to the build pane's debugger state and its listing queries.
#include "debugviews/CBuildHooks.h"

#include "debug/info/CStep.h"

namespace qor {

void CBuildHooks::ResolveSourceLine(const std::string& file, int32_t line, bool isListing,
                                    SourceLocationList& locations) {
    // CBuild empties the list before it looks; the hook only appends.
    SourceLocationList found;
    build_.ResolveSourceLine(found, file, line, isListing);
    for (size_t i = 0; i < found.Count(); ++i)
        locations.Append(found[i].address, found[i].isWyx, found[i].moduleName, found[i].scopes);
}

int32_t CBuildHooks::LineIndexToAddress(int32_t address, const std::string& moduleName) {
    return services_.listing != nullptr ? services_.listing->ListingLineOfAddress(address, moduleName) : -1;
}

std::string CBuildHooks::SourceOfAddress(int32_t key, int32_t& line) {
    if (services_.listing == nullptr || key < 0)
        return {};
    int32_t found = 0;
    std::string file = services_.listing->SourceOfListingLine(key, found, false);
    if (!file.empty())
        line = found;
    return file;
}

bool CBuildHooks::LoadWyxProgram() {
    return build_.LoadWyxProgram();
}

void CBuildHooks::RefreshDebugViews(bool rebuildCallStack) {
    if (services_.refreshDebugViews)
        services_.refreshDebugViews(rebuildCallStack);
}

} // namespace qor

// The build pane's windows that show the debug information (Info page, symbol list, function
// selector), as the debug-file loader refreshes them once the information has changed. Not to
// be confused with BuildDriverPaneIf, what the build driver asks of the pane.
// The shell implements it over the pane; headless callers leave it out.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class DebugInfoViewsIf {
public:
    virtual ~DebugInfoViewsIf() = default;
    // The Info page shows nothing of the old information any more.
    virtual void ResetInfoPage() = 0;
    // The symbol list parses its items again against the new information.
    virtual void ReparseSymbolList() = 0;
    // Replaces the entries of the function selector and selects the one named `selected`
    // when it is there.
    virtual void FillFunctionSelector(const std::vector<std::string>& names, std::string_view selected) = 0;
};

} // namespace qor

// What the debug-file loader asks of the build pane's window once the debug information has
// changed. The shell implements it over the pane; headless callers leave it out.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class BuildPaneIf {
public:
    virtual ~BuildPaneIf() = default;
    // The Info page shows nothing of the old information any more.
    virtual void ResetInfoPage() = 0;
    // The symbol list parses its items again against the new information.
    virtual void ReparseSymbolList() = 0;
    // Replaces the entries of the function selector and selects the one named `selected`
    // when it is there.
    virtual void FillFunctionSelector(const std::vector<std::string>& names, std::string_view selected) = 0;
};

} // namespace qor

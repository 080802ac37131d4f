// The build output's progress line, as the optimiser writes it ("Parsing libraries...", the
// size line of each optimised file). The IDE and the headless build implement it over their
// build output.
#pragma once
#include <string>
#include <vector>

namespace qor {

class BuildLineIf {
public:
    virtual ~BuildLineIf() = default;
    // With replace set the text takes the place of the line written last.
    virtual void UpdateBuildLine(const std::string& text, bool replace) = 0;
};

// The lines kept in memory, for a caller that prints them when the run is over.
class BuildLineList : public BuildLineIf {
public:
    void UpdateBuildLine(const std::string& text, bool replace) override {
        if (replace && !lines.empty())
            lines.back() = text;
        else
            lines.push_back(text);
    }
    std::vector<std::string> lines;
};

} // namespace qor

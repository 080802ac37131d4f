// The C optimiser as the build driver sees it: the project-wide optimiser over the program's one
// CProjectOptim, and one COptim per C source and build. The driver lives below the optimiser and
// knows only its interfaces; the programs (the IDE, qorbuild) hand it these.
#pragma once
#include "buildsys/BuildDriverSteps.h"
#include "optimiser/BuildLineIf.h"
#include "optimiser/COptim.h"
#include "optimiser/CProjectOptim.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class BuildHost;
class BuildLog;

// The optimiser's progress lines in the build log: the size line of a C file takes the place of
// the line it extends.
class BuildLogLines : public BuildLineIf {
public:
    explicit BuildLogLines(BuildLog& log) : log_(log) {}
    void UpdateBuildLine(const std::string& text, bool replace) override;

private:
    BuildLog& log_;
};

class BuildFileOptimiser : public FileOptimiserIf {
public:
    BuildFileOptimiser(CProjectOptim& project, BuildHost& host, BuildLineIf& buildLines);

    void LoadAndAnalyse(const std::string& sourcePath, const std::string& compilerOutputPath,
                        const std::vector<std::string>& lines) override;
    void OptimizeAndWrite(std::vector<std::string>& lines, std::vector<std::string>& output) override;
    int64_t OriginalSize() const override { return optim_.resultOriginalSize; }
    int64_t NewSize() const override { return optim_.resultNewSize; }
    void FreeFunctions() override { optim_.FreeFunctions(); }

private:
    CProjectOptim& project_;
    COptim optim_;
};

class BuildProjectOptimiser : public ProjectOptimiserIf {
public:
    // The optimiser keeps its options across builds; both it and the host outlive this.
    BuildProjectOptimiser(BuildHost& host, CProjectOptim& optimiser);

    // Takes the configuration's optimiser settings and the build's target, folders and
    // libraries; the wrapper objects of the last build are forgotten.
    void PrepareBuild(BuildLog& log, bool& errorFlag) override;
    void ParseLibraries() override { optimiser_.ParseLibraries(); }
    void LoadProjectObject(const std::string& objectPath) override { optimiser_.LoadProjectObject(objectPath); }
    // The wrapper objects chosen here are the ones the link adds.
    void SelectLibraryModules() override;
    void FreeModules() override { optimiser_.FreeModules(); }
    std::unique_ptr<FileOptimiserIf> NewFileOptimiser() override;
    bool EmulateLxs() const override { return optimiser_.options.emulateLxs != 0; }

private:
    BuildHost& host_;
    CProjectOptim& optimiser_;
    BuildLogLines lines_;
};

} // namespace qor

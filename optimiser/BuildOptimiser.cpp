// The optimiser's calls as the build makes them, over the host's configuration and log.
#include "optimiser/BuildOptimiser.h"

#include "buildsys/BuildCommandHandlers.h"
#include "buildsys/BuildHost.h"
#include "optimiser/OptimBuildInputsFromHost.h"
#include "optimiser/OptimOptions.h"

namespace qor {

namespace {

// The configuration's chip, or null when it names no chip class.
const TargetProfile* ChipProfile(const BuildHost& host) {
    const TargetProfile& profile = host.Configuration().Values().Profile;
    return profile.Cpu().classMask == CpuClass::Generic().classMask ? nullptr : &profile;
}

} // namespace

void BuildLogLines::UpdateBuildLine(const std::string& text, bool replace) {
    qor::UpdateBuildLine(log_, text, replace);
}

BuildFileOptimiser::BuildFileOptimiser(CProjectOptim& project, BuildHost& host, BuildLineIf& buildLines)
    : project_(project), optim_(project.options, host.Configuration().Values().Profile.IsCxxx(), project, &project,
                                host.Configuration().ProjectFolder()) {
    optim_.defines = &host.Defines();
    optim_.services.xdataPage = static_cast<int16_t>(host.Configuration().XdataPage());
    optim_.buildLines = &buildLines;
}

void BuildFileOptimiser::LoadAndAnalyse(const std::string& sourcePath, const std::string& compilerOutputPath,
                                        const std::vector<std::string>& lines) {
    // The file optimisers are made before the build hands the project its settings: the trace
    // setting is the build's only from here on.
    optim_.services.traceActive = project_.TraceActive();
    optim_.LoadAndAnalyse(sourcePath, compilerOutputPath, lines);
}

void BuildFileOptimiser::OptimizeAndWrite(std::vector<std::string>& lines, std::vector<std::string>& output) {
    optim_.OptimizeAndWrite(&lines, output);
}

BuildProjectOptimiser::BuildProjectOptimiser(BuildHost& host, CProjectOptim& optimiser)
    : host_(host), optimiser_(optimiser), lines_(host.Log()) {}

void BuildProjectOptimiser::PrepareBuild(BuildLog& log, bool& errorFlag) {
    optimiser_.options = OptimOptionsFromConfiguration(host_.Configuration().Values());
    OptimBuildInputs inputs = OptimBuildInputsFromHost(host_, ChipProfile(host_), errorFlag, &lines_);
    inputs.log = &log;
    host_.wrapperObjects.clear();
    optimiser_.PrepareBuild(std::move(inputs));
}

void BuildProjectOptimiser::SelectLibraryModules() {
    optimiser_.SelectLibraryModules();
    host_.wrapperObjects = optimiser_.NeededObjects();
}

std::unique_ptr<FileOptimiserIf> BuildProjectOptimiser::NewFileOptimiser() {
    return std::make_unique<BuildFileOptimiser>(optimiser_, host_, lines_);
}

} // namespace qor

// A generated benchmark project loaded as qorbuild loads it and held in a BuildHost, for the
// build benchmarks that need what the build itself derives from the project (the link command
// line, the settings digest) to set up the other side of their comparison.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "buildsys/FirmwareImageCheck.h"
#include "platform/ConsolePrompt.h"
#include "platform/MonotonicClock.h"
#include "platform/NoDocuments.h"
#include "project/HeadlessProjectServices.h"
#include "project/ProjectModel.h"

#include <iostream>
#include <optional>
#include <string>

namespace qor::bench {

class BenchProjectHost {
public:
    BenchProjectHost() = default;
    BenchProjectHost(const BenchProjectHost&) = delete;
    BenchProjectHost& operator=(const BenchProjectHost&) = delete;

    // False, with the reason on standard error, when the project file does not load.
    bool Load(const std::string& projectFile);

    ProjectModel& Model() { return model_; }
    // Only after a successful Load.
    BuildHost& Host() { return *host_; }

private:
    ConsolePrompt prompt_{std::cerr, false};
    FirmwareImageCheck imageCheck_{prompt_};
    NoBoardList boards_;
    HeadlessProjectServices services_{prompt_, imageCheck_, &boards_};
    ProjectModel model_;
    MonotonicClock clock_;
    NoDocuments documents_;
    HeadlessBuildEnvironment environment_;
    std::optional<BuildHost> host_;
};

} // namespace qor::bench

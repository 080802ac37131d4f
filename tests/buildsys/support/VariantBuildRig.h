// A build host over a project in a scratch folder, for the tests of the assemble step and of
// library variants: recorded documents and prompts, a manual clock, a headless build
// environment whose output folder is the configuration's, and helpers to read what was written.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "tests/buildsys/support/BuildProjectFixture.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

class VariantBuildRig {
public:
    // A project "name" in `folder` (ending with '/'), output folder "<folder>build/", created.
    VariantBuildRig(const std::string& folder, const std::string& name) : project(folder, name) {
        std::filesystem::create_directories(folder + "build");
        environment.projectFolder = folder;
        environment.outputFolder = folder + "build/";
    }

    // The host, made at the first call, after the test has set up the project.
    BuildHost& Host() {
        if (!host_) {
            BuildHostServices services{prompt, clock, documents, environment};
            services.ideVersionBcd = 0x310;
            host_ = std::make_unique<BuildHost>(services, project.Model());
        }
        return *host_;
    }

    // The log lines without the elapsed-time suffix of progress lines.
    std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (std::string line : Host().Log().Lines()) {
            if (!line.starts_with("!") && line.ends_with(")"))
                line.erase(line.rfind(" ("));
            lines.push_back(line);
        }
        return lines;
    }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ScriptedPrompt prompt;
    ManualClock clock;
    RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    BuildProjectFixture project;

private:
    std::unique_ptr<BuildHost> host_;
};

} // namespace qor::test

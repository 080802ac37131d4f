// qorbuild run as a program on a copy of one of the build fixtures, in the test's own scratch
// folder.
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

class QorbuildRun : public ::testing::Test {
protected:
    // Copies tests/buildsys/fixtures/<name>/ without whatever an earlier run from the source tree
    // left in its output folder.
    void CopyFixture(const std::string& name) {
        namespace fs = std::filesystem;
        fs::copy(std::string(QOR_FIXTURES_DIR) + "/" + name + "/", folder, fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder + "build"))
            if (entry.path().filename() != ".gitignore")
                fs::remove(entry.path());
    }

    ProgramResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), QORBUILD_PROGRAM);
        ProgramRequest request;
        request.argv = std::move(arguments);
        request.workingFolder = folder;
        request.environment = environment;
        request.timeout = std::chrono::seconds(600); // sanitized tools on a loaded machine
        return RunProgram(request);
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + name); }

    std::string folder = ScratchFolder();
    // "NAME=value" entries the program runs with; empty: the test's own environment.
    std::vector<std::string> environment;
};

} // namespace qor::test

// The post-link fixture (tests/buildsys/fixtures/postlink: a program our own kyvasm and kyvbind
// built) copied into a folder of its own, as a project "app" whose output folder is build/, with
// the post-link step run on it as the build runs it.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "common/TextHelpers.h"
#include "debug/listing/PostLinkStep.h"
#include "tests/buildsys/support/BuildProjectFixture.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor {

struct PostLinkRig {
    static std::string Fixture() { return std::string(QOR_BUILD_FIXTURES_DIR) + "/postlink/"; }

    explicit PostLinkRig(std::string scratch) : folder(std::move(scratch)), project(folder, "app") {
        std::filesystem::copy(Fixture(), folder, std::filesystem::copy_options::recursive);
        project.Settings([&](ProjectConfiguration& c) { c.HexFile = folder + "build/app.hex"; });
        // scale.s is linked as a member of libscale.a only, unused.s not at all.
        for (const char* name : {"main.s", "dsp.s", "scale.s", "unused.s"})
            project.File(folder + name);
        environment.outputFolder = folder + "build/";
        environment.projectLoaded = true;
    }

    bool RunStep() {
        BuildHostServices services{prompt, clock, documents, environment};
        BuildHost host(services, project.Model());
        PostLinkStep step(options);
        const bool result = step.CreateListFiles(host);
        log = host.Log().Lines();
        return result;
    }

    std::string Read(const std::string& name) const { return test::ReadFileBytes(folder + name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + name); }
    void Replace(const std::string& name, const std::string& from, const std::string& to) {
        std::string text = Read(name);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        ReplaceAll(text, from, to);
        test::WriteFileBytes(folder + name, text);
    }

    std::string folder;
    test::BuildProjectFixture project;
    ScriptedPrompt prompt;
    ManualClock clock;
    test::RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    PostLinkStepOptions options;
    std::vector<std::string> log;
};

} // namespace qor

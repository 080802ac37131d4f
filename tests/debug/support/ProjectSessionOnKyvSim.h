// A project debug session on a simulated chip, made as the IDE makes it: the debug bar's Kyv
// session (whose InitTarget links the chip), the build pane's debug state and the session start
// over them, for a project folder whose image and debug file are built. Nothing is started: the
// test adjusts `settings`, calls Apply and starts the session itself.
#pragma once
#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/session/DebugSessionStart.h"
#include "debug/session/KyvSession.h"
#include "debug/target/TargetAccess.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/RecordingDebugSessionHost.h"
#include "tests/debug/support/RecordingRunViews.h"
#include "tests/debug/support/RecordingSessionHost.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

// A copy of a fixture project in a scratch folder of its own; the folder, with its slash.
inline std::string CopyFixtureProject(const std::string& name) {
    const std::string folder = ScratchFolder(name) + name + "/";
    std::filesystem::copy(FixturePath(name), folder, std::filesystem::copy_options::recursive);
    return folder;
}

struct ProjectSessionOnKyvSim {
    LinkOnKyvSim sim;
    std::unique_ptr<TargetAccess> access;
    MonotonicClock clock;
    ScriptedPrompt prompt;
    RecordingRunViews views;
    RecordingSessionHost bar;
    RecordingDebugSessionHost host;
    LineDatabase lines;
    std::unique_ptr<CBuild> build;
    std::unique_ptr<KyvRunControl> run;
    std::unique_ptr<KyvSession> kyv;
    std::unique_ptr<DebugSessionStart> start;
    DebugSessionSettings settings;
    std::string folder;
    bool ok = false;

    // `image` is the project's image, relative to its folder.
    ProjectSessionOnKyvSim(const std::string& chip, const TargetProfile& profile, std::string projectFolder,
                           const std::string& image)
        : folder(std::move(projectFolder)) {
        std::string error;
        ok = sim.StartTarget({"--board", "usb3", "--chip", chip}, error);
        EXPECT_TRUE(ok) << error;
        if (!ok)
            return;
        access = std::make_unique<TargetAccess>(sim.Link());
        build = std::make_unique<CBuild>(prompt, lines);
        CBuildDebuggerServices services;
        services.breakpoints = &access->Breakpoints();
        services.target = access.get();
        build->SetDebuggerServices(services);
        run = std::make_unique<KyvRunControl>(*access, prompt, clock, views);
        kyv = std::make_unique<KyvSession>(*access, *run, prompt, views, bar, nullptr);
        KyvSessionSettings kyvSettings;
        kyvSettings.port = LinkOnKyvSim::PortNumber;
        kyvSettings.profile = profile;
        kyvSettings.projectMode = true;
        kyv->SetSettings(kyvSettings);
        host.initTarget = [this] { return kyv->InitTarget(false); };
        start = std::make_unique<DebugSessionStart>(*build, *access, prompt, bar, host);
        settings.profile = profile;
        settings.files = {folder + image, folder};
        settings.xdataStackBottom = 0x2000;
        start->SetSettings(settings);
    }
    void Apply() { start->SetSettings(settings); }
    // The debug file loaded and the session run to main.
    bool Start() { return build->LoadDebugFile(settings.files) && start->StartDebugSession(); }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : prompt.Messages())
            texts.push_back(shown.text);
        return texts;
    }
    // The transcript lines holding `text`, in order.
    std::vector<std::string> Lines(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : sim.Transcript())
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }
    size_t Position(const std::string& text) const {
        const auto lines = sim.Transcript();
        auto at = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; });
        return static_cast<size_t>(at - lines.begin());
    }
};

} // namespace qor::test

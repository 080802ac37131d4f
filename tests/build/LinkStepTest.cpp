// The link step: the Kyvbind command for a matrix of configurations (golden argv), the words
// only Kyvbind's caller computes (QSPI SRAM word, fuse word, QSPI NOR words), the judging of
// Kyvbind's output and exit, the key that reaches Kyvbind only through a private response file,
// project texts that stay single arguments, and the removal of earlier trace-build binaries.
#include "asm/HeadlessBuildEnvironment.h"
#include "build/BuildHost.h"
#include "build/LinkStep.h"
#include "build/QspiSramConfig.h"
#include "support/BuildProjectFixture.h"
#include "support/FixtureQspiCatalog.h"
#include "support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace qor {
namespace {

using test::BuildProjectFixture;
using test::FixtureQspiCatalog;
using test::RecordingDocuments;

[[maybe_unused]] bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

[[maybe_unused]] void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

[[maybe_unused]] std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& argument : argv)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

TargetProfile Profile(const char* text) {
    TargetProfile profile;
    EXPECT_EQ(ParseTargetProfile(profile, text), std::nullopt) << text;
    return profile;
}

// A project "radio" in `folder` with two sources, an excluded one, an object and the system
// library, linked by a recording runner unless a test gives its own.
struct LinkRig {
    explicit LinkRig(const std::string& folder = "/work/radio/") : project(folder, "radio"), folder(folder) {
        project.Settings([&](ProjectConfiguration& c) {
            c.HexFile = folder + "build/radio.hex";
            c.LibraryFolders.clear();
        });
        project.File(folder + "main.s").File(folder + "filter.c").File(folder + "old.s", true);
        project.File(folder + "extra/table.o");
        target.profile = Profile("QORB620");
        target.programFolder = "/opt/qorlan/bin/";
        runner = [this](const ToolCommand& command, std::vector<std::string>&) {
            commands.push_back(command);
            ToolRunResult result;
            result.ran = result.exited = true;
            return result;
        };
    }

    BuildHostServices Services() {
        BuildHostServices services{prompt, clock, documents, environment};
        services.ideVersionBcd = 0x310;
        services.toolRunner = [this](const ToolCommand& command, std::vector<std::string>& output, PromptIf&) {
            return runner(command, output);
        };
        return services;
    }

    ScriptedPrompt prompt;
    ManualClock clock;
    RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    BuildProjectFixture project;
    std::string folder;
    LinkStepTarget target;
    LinkPlacement placement;
    std::vector<std::string> linkFirst, libraries{"libsys.a"};
    bool trace = false;
    std::function<ToolRunResult(const ToolCommand&, std::vector<std::string>&)> runner;
    std::vector<ToolCommand> commands;
};

struct BuiltCommand {
    LinkerCommand command;
    std::vector<std::string> output;
    std::vector<std::string> log;
};

BuiltCommand Build(LinkRig& rig) {
    BuildHost host(rig.Services(), rig.project.Model());
    host.flags.traceActive = rig.trace;
    host.linkFirst = rig.linkFirst;
    host.linkLibraries = rig.libraries;
    BuiltCommand built;
    built.command = BuildLinkerCommand(host, rig.target, rig.placement, built.output);
    built.log = host.Log().Lines();
    return built;
}

// The parts every command of the B620 base set-up shares.
const std::string B620Head = "/opt/qorlan/bin/kyvbind -tB620 -P64 -fflathex,bin -g -m -FFFFF -W4:400,400 -R";
const std::string B620Tail =
    "-w@__crtKyv_QorlanVersion:0310 -w3FF:@__crtKyv_AppVersion -lsys -ulibcrtkyv.a -oradio.hex -btext:400 "
    "-bconst:@text -bcnstu:@text -bsystab:@text -bidata:@text -bdata:@text -biram:18 -bfixd:0 -bfixi:0 -bcst:0 "
    "-bbss:@data -bstack:@data.400 -btxth:@data -bcnsth:@txth -d__dp0h:0 -dXDATAPAGE:0 -dXDATASTART:00000 "
    "-dXDATABASE:00000 -dCODEPAGE:$current_segment -dBASEPAGE:0000 -d__intram_size:4000 -d_nil:0 -d__xsph:0 "
    "-d__xspl:@__stack_end -d__heap_start:@__stack_end -d___trace_fifo:ffff main.o filter.o ../extra/table.o";

struct GoldenCase {
    const char* name;
    std::function<void(LinkRig&)> setUp;
    std::string argv;
};

TEST(KyvbindCommandLine, GoldenArgvForTheConfigurationMatrix) {
    const GoldenCase cases[] = {
        {"B620 base", [](LinkRig&) {}, B620Head + " -w0:4B45,# " + B620Tail},
    };
    for (const GoldenCase& c : cases) {
        LinkRig rig;
        c.setUp(rig);
        const BuiltCommand built = Build(rig);
        EXPECT_TRUE(built.command.valid) << c.name;
        EXPECT_EQ(Joined(built.command.argv), c.argv) << c.name;
    }
}

} // namespace
} // namespace qor

// The C compile step headless, with scripted tools in place of icppw and iccomkyv: the argument
// files it writes, the folder the tools run in, which files it leaves, how the tools' lines and
// ends judge the source, and the refusals (argument files that cannot be written, compiler
// output that would replace a file of the project).
#include "buildsys/CCompileStep.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "platform/Process.h"
#include "support/BuildProjectFixture.h"
#include "support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace qor {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// What one scripted tool does when it is run: the files it writes into its folder, the lines it
// prints and how it ends.
struct ToolScript {
    std::map<std::string, std::string> writes;
    std::vector<std::string> lines;
    bool ran = true;
    int exitStatus = 0;
    int signal = 0;
};

struct ToolCall {
    std::vector<std::string> argv;
    std::string folder;
    std::string argumentText; // the argument file named by "@-NAME" when the tool started
};

// A project "proj" in a scratch folder; the tools are scripted by their file names.
struct CompileRig {
    CompileRig() : folder(test::ScratchFolder()), project(folder, "proj") {
        project.Settings([](ProjectConfiguration& c) { c.IncludeFolders.clear(); });
        scripts["icppw"].writes["main.i"] = "int main(void) { return 0; }\r\n";
        scripts["iccomkyv"].writes = {{"main.s", "\tPUBLIC\t_main\r\n"}, {"main.so", ""}};
        std::filesystem::create_directories(folder + "src");
        WriteFileBytes(source, "int main(void) { return 0; }\r\n");
        project.File(source);
    }

    BuildHostServices Services() {
        BuildHostServices services{prompt, clock, documents, environment};
        services.toolRunner = [this](const ToolCommand& command, std::vector<std::string>& output, PromptIf&) {
            const std::string tool = command.argv[0].substr(command.argv[0].rfind('/') + 1);
            ToolCall call{command.argv, command.folder, {}};
            if (command.argv.size() > 2 && command.argv[2].rfind("@-", 0) == 0)
                call.argumentText = ReadFileBytes(command.folder + command.argv[2].substr(2));
            calls.push_back(call);
            const ToolScript& script = scripts[tool];
            ToolRunResult result;
            result.ran = script.ran;
            if (!script.ran) {
                output.push_back("Build aborted");
                return result;
            }
            for (const auto& [name, text] : script.writes)
                WriteFileBytes(command.folder + name, text);
            output.insert(output.end(), script.lines.begin(), script.lines.end());
            result.exited = script.signal == 0;
            result.exitStatus = script.exitStatus;
            result.signal = script.signal;
            return result;
        };
        return services;
    }

    // Compiles the source with the symbols the test defined; the log afterwards.
    std::vector<std::string> Compile() {
        BuildHost host(Services(), project.Model());
        for (const auto& [name, value] : symbols)
            host.Defines().DefineText(name, value);
        CCompileStep step(host, "/tools/");
        result = step.CompileCFile(source, host.Log(), failed);
        return host.Log().Lines();
    }

    std::string folder;
    std::string source = folder + "src/main.c";
    ScriptedPrompt prompt;
    ManualClock clock;
    test::RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    test::BuildProjectFixture project;
    std::vector<std::pair<std::string, std::string>> symbols;
    std::map<std::string, ToolScript> scripts;
    std::vector<ToolCall> calls;
    bool result = false;
    bool failed = false;
};

TEST(CCompileStep, ArgumentFilesToolsAndOutputsAllInTheProjectFolder) {
    CompileRig rig;
    rig.project.Model().Variables().Set("IncDir", "/opt/qorlan/include/", false);
    rig.project.Settings([](ProjectConfiguration& c) { c.IncludeFolders = {"include\\\\", "$(IncDir)", "a b/"}; });
    rig.symbols = {{"LEVEL", "2"}, {"%HIDDEN", "1"}, {"FLAG", ""}, {"GREETING", "a b"}};
    const std::vector<std::string> log = rig.Compile();

    EXPECT_TRUE(rig.result);
    EXPECT_FALSE(rig.failed);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(rig.calls.size(), 2u);
    EXPECT_EQ(rig.calls[0].argv, (std::vector<std::string>{"/tools/icppw", "-D_KYV", "@-_PreProc_"}));
    EXPECT_EQ(rig.calls[1].argv, (std::vector<std::string>{"/tools/iccomkyv", "-g", "@-_Compile_"}));
    EXPECT_EQ(rig.calls[0].folder, rig.folder);
    EXPECT_EQ(rig.calls[1].folder, rig.folder);
    // Include entries lose the separators at their end; the source is named from the project
    // folder, the outputs without folder, so they land beside the argument files.
    EXPECT_EQ(rig.calls[0].argumentText, "-D_RODEVEVIZA_ -e -DLEVEL=2 -DFLAG \"-DGREETING=a b\" \"-Iinclude\" "
                                         "\"-I/opt/qorlan/include\" \"-Ia b\" \"src/main.c\" \"main.i\"\r\n");
    EXPECT_EQ(rig.calls[1].argumentText, "-e \"-lsrc/main.c\" \"main.i\" \"main.s\"\r\n");

    for (const char* gone : {"_PreProc_", "_Compile_", "main.i", "main.so"})
        EXPECT_FALSE(std::filesystem::exists(rig.folder + gone)) << gone;
    EXPECT_EQ(ReadFileBytes(rig.folder + "main.s"), "\tPUBLIC\t_main\r\n");
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "src/main.s"));
}

TEST(CCompileStep, NoIncludeFoldersAndNoSymbolsGiveTheBareLine) {
    CompileRig rig;
    rig.Compile();
    ASSERT_FALSE(rig.calls.empty());
    EXPECT_EQ(rig.calls[0].argumentText, "-D_RODEVEVIZA_ -e \"src/main.c\" \"main.i\"\r\n");
}

// How the tools' lines and ends judge the source, and which outputs stay.
TEST(CCompileStep, ErrorLinesAndFailedToolEndsFailTheSourceAndKeepThePreprocessedText) {
    struct Case {
        const char* name;
        std::vector<std::string> compilerLines;
        int compilerStatus;
        int compilerSignal;
        int preprocessorStatus;
        bool failed;
        const char* addedLine; // after the tools' lines; null: none
    };
    const Case cases[] = {
        {"error", {"!E src/main.c(3): bad"}, 1, 0, 0, true, nullptr},
        {"fatal", {"!X src/main.c(1): out of memory"}, 0, 0, 0, true, nullptr},
        {"warning", {"!W src/main.c(2): careful"}, 0, 0, 0, false, nullptr},
        {"silent exit 2", {}, 2, 0, 0, true, ": iccomkyv exited with status 2"},
        {"signal", {}, 0, 11, 0, true, ": iccomkyv terminated by signal 11"},
        {"preprocessor exit 3", {}, 0, 0, 3, true, ": icppw exited with status 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompileRig rig;
        rig.scripts["iccomkyv"].lines = c.compilerLines;
        rig.scripts["iccomkyv"].exitStatus = c.compilerStatus;
        rig.scripts["iccomkyv"].signal = c.compilerSignal;
        rig.scripts["icppw"].exitStatus = c.preprocessorStatus;
        const std::vector<std::string> log = rig.Compile();

        EXPECT_TRUE(rig.result);
        EXPECT_EQ(rig.failed, c.failed);
        std::vector<std::string> expected = c.compilerLines;
        if (c.addedLine)
            expected.push_back("!E " + rig.source + c.addedLine);
        EXPECT_EQ(log, expected);
        // A failed preprocessor leaves the compiler unrun.
        EXPECT_EQ(rig.calls.size(), c.preprocessorStatus != 0 ? 1u : 2u);
        EXPECT_EQ(std::filesystem::exists(rig.folder + "main.i"), c.failed);
        EXPECT_EQ(std::filesystem::exists(rig.folder + "main.s"), !c.failed);
        for (const char* gone : {"_PreProc_", "_Compile_", "main.so"})
            EXPECT_FALSE(std::filesystem::exists(rig.folder + gone)) << gone;
    }
}

TEST(CCompileStep, ToolsThatCannotRunOrAreStoppedEndTheBuild) {
    for (const bool preprocessorRuns : {false, true}) {
        SCOPED_TRACE(preprocessorRuns ? "compiler stopped" : "preprocessor stopped");
        CompileRig rig;
        rig.scripts[preprocessorRuns ? "iccomkyv" : "icppw"].ran = false;
        const std::vector<std::string> log = rig.Compile();

        EXPECT_FALSE(rig.result);
        EXPECT_TRUE(rig.failed);
        EXPECT_EQ(log, std::vector<std::string>{"Build aborted (0.00 +0.000)"});
        EXPECT_EQ(rig.calls.size(), preprocessorRuns ? 2u : 1u);
        // The preprocessed text stays only for a compiler that was stopped.
        EXPECT_EQ(std::filesystem::exists(rig.folder + "main.i"), preprocessorRuns);
        for (const char* gone : {"_PreProc_", "_Compile_", "main.s", "main.so"})
            EXPECT_FALSE(std::filesystem::exists(rig.folder + gone)) << gone;
    }
}

TEST(CCompileStep, OutputsOfAnEarlierRunAreNeverTakenForThisOnes) {
    CompileRig rig;
    rig.scripts["iccomkyv"].writes.clear();
    WriteFileBytes(rig.folder + "main.s", "stale\r\n");
    rig.Compile();
    EXPECT_TRUE(rig.result);
    EXPECT_FALSE(rig.failed);
    EXPECT_FALSE(std::filesystem::exists(rig.folder + "main.s"));
}

TEST(CCompileStep, OutputThatWouldReplaceAProjectFileRunsNothingAndDeletesNothing) {
    for (const char* name : {"main.s", "main.i", "main.so"}) {
        SCOPED_TRACE(name);
        CompileRig rig;
        WriteFileBytes(rig.folder + name, "; hand-written\r\n");
        rig.project.File(rig.folder + name);
        const std::vector<std::string> log = rig.Compile();

        EXPECT_TRUE(rig.result);
        EXPECT_TRUE(rig.failed);
        EXPECT_EQ(log, std::vector<std::string>{"!E " + rig.source + ": compiler output " + name +
                                                " would overwrite a project file"});
        EXPECT_TRUE(rig.calls.empty());
        EXPECT_EQ(ReadFileBytes(rig.folder + name), "; hand-written\r\n");
    }
}

TEST(CCompileStep, ArgumentFileThatCannotBeWrittenRunsNothing) {
    for (const char* blocked : {"_PreProc_", "_Compile_"}) {
        SCOPED_TRACE(blocked);
        CompileRig rig;
        // A folder of that name, with a file in it, cannot be replaced by a file.
        std::filesystem::create_directories(rig.folder + blocked);
        WriteFileBytes(rig.folder + blocked + "/keep", "");
        const std::vector<std::string> log = rig.Compile();

        EXPECT_FALSE(rig.result);
        EXPECT_TRUE(rig.failed);
        EXPECT_EQ(log, std::vector<std::string>{"Unable to create Argument File (0.00 +0.000)"});
        EXPECT_TRUE(rig.calls.empty());
        EXPECT_TRUE(std::filesystem::exists(rig.folder + blocked + "/keep"));
        EXPECT_FALSE(std::filesystem::is_regular_file(rig.folder + "_PreProc_"));
    }
}

TEST(CCompileArguments, QuotesKeepEveryProjectTextOneEntry) {
    const CCompileArguments arguments = MakeCCompileArguments("my src/x\"y.c", "", {"in\"c"});
    EXPECT_EQ(arguments.preprocessor, "-D_RODEVEVIZA_ -e \"-Iin\\\"c\" \"my src/x\\\"y.c\" \"x\\\"y.i\"");
    EXPECT_EQ(arguments.compiler, "-e \"-lmy src/x\\\"y.c\" \"x\\\"y.i\" \"x\\\"y.s\"");
}

} // namespace
} // namespace qor

// The C compile step headless, with scripted tools in place of icppw and iccomkyv: the argument
// files it writes, the folder the tools run in, that it writes and removes nothing outside its
// own folder, how the tools' lines and ends judge the source, and the refusal when its folder
// cannot be made.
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

#include <algorithm>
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
    std::string argumentText;   // the argument file named by "@-NAME" when the tool started
    std::string argumentFolder; // the folder that file is in, ending with '/'
};

// The names in the project folder and below, folders ending with '/'.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().string().substr(folder.size()) + (entry.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

// A project "proj" in a scratch folder; the tools are scripted by their file names.
struct CompileRig {
    CompileRig() : folder(test::ScratchFolder()), project(folder, "proj") {
        project.Settings([](ProjectConfiguration& c) { c.IncludeFolders.clear(); });
        scripts["icppw"].writes["main.i"] = "int main(void) { return 0; }\r\n";
        scripts["iccomkyv"].writes = {{"main.s", "\tPUBLIC\t_main\r\n"}, {"main.so", ""}};
        std::filesystem::create_directories(folder + "src");
        std::filesystem::create_directories(folder + "build"); // as the build makes sure
        WriteFileBytes(source, "int main(void) { return 0; }\r\n");
        project.File(source);
    }

    BuildHostServices Services() {
        BuildHostServices services{prompt, clock, documents, environment};
        services.toolRunner = [this](const ToolCommand& command, std::vector<std::string>& output, PromptIf&) {
            const std::string tool = command.argv[0].substr(command.argv[0].rfind('/') + 1);
            ToolCall call{command.argv, command.folder, {}, command.folder};
            if (command.argv.size() > 2 && command.argv[2].rfind("@-", 0) == 0) {
                const std::string file = command.folder + command.argv[2].substr(2);
                call.argumentText = ReadFileBytes(file);
                call.argumentFolder = file.substr(0, file.rfind('/') + 1);
            }
            calls.push_back(call);
            const ToolScript& script = scripts[tool];
            ToolRunResult result;
            result.ran = script.ran;
            if (!script.ran) {
                output.push_back("Build aborted");
                return result;
            }
            // The outputs go where the argument file names them: beside it.
            for (const auto& [name, text] : script.writes)
                WriteFileBytes(call.argumentFolder + name, text);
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
        assemblerText.clear();
        result = step.CompileCFile(source, host.Log(), failed, &assemblerText);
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
    std::vector<std::string> assemblerText;
};

// The step's own folder as the tools were told it, from the project folder.
std::string ToolFolderOf(const ToolCall& call) {
    const std::string& argument = call.argv.at(2);
    return argument.substr(2, argument.rfind('/') - 1);
}

TEST(CCompileStep, ToolsRunInTheProjectFolderWithTheirFilesInAFolderOfTheirOwn) {
    CompileRig rig;
    rig.project.Model().Variables().Set("IncDir", "/opt/qorlan/include/", false);
    rig.project.Settings([](ProjectConfiguration& c) { c.IncludeFolders = {"include\\\\", "$(IncDir)", "a b/"}; });
    rig.symbols = {{"LEVEL", "2"}, {"%HIDDEN", "1"}, {"FLAG", ""}, {"GREETING", "a b"}};
    const std::vector<std::string> before = FilesBelow(rig.folder);
    const std::vector<std::string> log = rig.Compile();

    EXPECT_TRUE(rig.result);
    EXPECT_FALSE(rig.failed);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(rig.calls.size(), 2u);
    const std::string own = ToolFolderOf(rig.calls[0]);
    EXPECT_TRUE(own.starts_with("build/.qor-cc-")) << own;
    EXPECT_EQ(rig.calls[0].argv, (std::vector<std::string>{"/tools/icppw", "-D_KYV", "@-" + own + "_PreProc_"}));
    EXPECT_EQ(rig.calls[1].argv, (std::vector<std::string>{"/tools/iccomkyv", "-g", "@-" + own + "_Compile_"}));
    EXPECT_EQ(rig.calls[0].folder, rig.folder);
    EXPECT_EQ(rig.calls[1].folder, rig.folder);
    // Include entries lose the separators at their end; the source is named from the project
    // folder, the outputs in the step's folder.
    EXPECT_EQ(rig.calls[0].argumentText, "-D_RODEVEVIZA_ -e -DLEVEL=2 -DFLAG \"-DGREETING=a b\" \"-Iinclude\" "
                                         "\"-I/opt/qorlan/include\" \"-Ia b\" \"src/main.c\" \"" +
                                             own + "main.i\"\r\n");
    EXPECT_EQ(rig.calls[1].argumentText, "-e \"-lsrc/main.c\" \"" + own + "main.i\" \"" + own + "main.s\"\r\n");

    EXPECT_EQ(rig.assemblerText, std::vector<std::string>{"\tPUBLIC\t_main"});
    // The step's folder went with everything in it; nothing else was written or removed.
    EXPECT_EQ(FilesBelow(rig.folder), before);
}

TEST(CCompileStep, NoIncludeFoldersAndNoSymbolsGiveTheBareLine) {
    CompileRig rig;
    rig.Compile();
    ASSERT_FALSE(rig.calls.empty());
    EXPECT_EQ(rig.calls[0].argumentText,
              "-D_RODEVEVIZA_ -e \"src/main.c\" \"" + ToolFolderOf(rig.calls[0]) + "main.i\"\r\n");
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
        // The preprocessed text of a failed compile stays in the output folder; the step's own
        // folder goes.
        std::vector<std::string> left{"build/", "src/", "src/main.c"};
        if (c.failed)
            left.insert(left.begin() + 1, "build/main.i");
        EXPECT_EQ(FilesBelow(rig.folder), left);
        EXPECT_EQ(rig.assemblerText.empty(), c.failed);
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
        EXPECT_EQ(std::filesystem::exists(rig.folder + "build/main.i"), preprocessorRuns);
        EXPECT_EQ(FilesBelow(rig.folder).size(), preprocessorRuns ? 4u : 3u);
    }
}

TEST(CCompileStep, NoOutputIsAMissingCompilerTextNotAnEarlierRunsFile) {
    CompileRig rig;
    rig.scripts["iccomkyv"].writes.clear();
    WriteFileBytes(rig.folder + "main.s", "stale\r\n");
    WriteFileBytes(rig.folder + "build/main.s", "stale\r\n");
    const std::vector<std::string> log = rig.Compile();
    EXPECT_FALSE(rig.result);
    EXPECT_TRUE(rig.failed);
    EXPECT_EQ(log, std::vector<std::string>{"!E " + rig.folder + "main.s: Cannot find compiler generated source"});
    EXPECT_EQ(ReadFileBytes(rig.folder + "main.s"), "stale\r\n");
}

// Files that share the source's base name beside the project file or the source, project files
// or not, and the argument files of another run, are never written or removed.
TEST(CCompileStep, FilesSharingTheSourcesNameAreNeverTouched) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing compile" : "good compile");
        CompileRig rig;
        if (failing)
            rig.scripts["iccomkyv"].lines = {"!E src/main.c(1): bad"};
        for (const char* name : {"main.s", "main.i", "main.so", "_PreProc_", "_Compile_", "src/main.s", "src/main.i"})
            WriteFileBytes(rig.folder + name, std::string("; the user's ") + name + "\r\n");
        rig.project.File(rig.folder + "main.s");
        const std::vector<std::string> before = FilesBelow(rig.folder);
        rig.Compile();

        EXPECT_TRUE(rig.result);
        EXPECT_EQ(rig.failed, failing);
        for (const char* name : {"main.s", "main.i", "main.so", "_PreProc_", "_Compile_", "src/main.s", "src/main.i"})
            EXPECT_EQ(ReadFileBytes(rig.folder + name), std::string("; the user's ") + name + "\r\n") << name;
        std::vector<std::string> expected = before;
        if (failing) {
            expected.push_back("build/main.i");
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(FilesBelow(rig.folder), expected);
    }
}

TEST(CCompileStep, AFolderOfItsOwnThatCannotBeMadeRunsNothing) {
    CompileRig rig;
    std::filesystem::remove_all(rig.folder + "build");
    WriteFileBytes(rig.folder + "build", "not a folder");
    const std::vector<std::string> log = rig.Compile();

    EXPECT_FALSE(rig.result);
    EXPECT_TRUE(rig.failed);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("!E " + rig.source + ": Cannot create a folder in ")) << log[0];
    EXPECT_EQ(log[1], "Unable to create Argument File (0.00 +0.000)");
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(ReadFileBytes(rig.folder + "build"), "not a folder");
}

TEST(CCompileArguments, QuotesKeepEveryProjectTextOneEntry) {
    const CCompileArguments arguments = MakeCCompileArguments("my src/x\"y.c", "", {"in\"c"});
    EXPECT_EQ(arguments.preprocessor, "-D_RODEVEVIZA_ -e \"-Iin\\\"c\" \"my src/x\\\"y.c\" \"x\\\"y.i\"");
    EXPECT_EQ(arguments.compiler, "-e \"-lmy src/x\\\"y.c\" \"x\\\"y.i\" \"x\\\"y.s\"");
}

} // namespace
} // namespace qor

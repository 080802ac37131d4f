// The tool runner over the stand-in compiler, whose "//!standin" markers make it write chosen
// output, exit, crash or hang: line splitting, exit status, time-out, the user's stop and the
// kill of the whole process group.
#include "platform/Process.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <vector>

namespace qor::test {
namespace {

const std::string Compiler = std::string(QOR_TEST_BIN_DIR) + "/iccomkyv";

// A folder with the compiler's argument file and a preprocessed input made of the lines.
ToolCommand CompilerRun(const std::vector<std::string>& inputLines) {
    const std::string folder = ScratchFolder();
    // This stream is a temporary and closes at the end of the statement, while input below closes
    // when the function returns, so both files are complete before the tool starts.
    std::ofstream(folder + "_Compile_") << "-e \"-lt.c\" \"t.i\" \"t.s\"\r\n";
    std::ofstream input(folder + "t.i");
    for (const std::string& line : inputLines)
        input << line << "\n";
    ToolCommand command;
    command.argv = {Compiler, "-g", "@-_Compile_"};
    // The argument file is named without its folder above, so the tool has to run in this one to
    // find it.
    command.folder = folder;
    return command;
}

// Signal 0 sends nothing and only asks whether the group exists. Members that have ended but were
// not reaped still count, so true means they were collected as well. The group must not be 0,
// since kill(0, 0) asks about the caller's own group and succeeds.
bool GroupIsGone(pid_t group) {
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

struct OutputCase {
    const char* name;
    std::vector<std::string> markers;
    std::vector<std::string> lines;
    int exitStatus;
};

// The way lines end does not reach the output: CR LF, LF alone and a last line with no end all
// give a and b, while empty lines are kept. Diagnostics come before the stderr text though their
// markers are listed after it, and that run ends with status 1. A status of 3 is still a normal
// run and brings up no message.
TEST(ToolRunner, CollectsLinesAndExitStatus) {
    const OutputCase cases[] = {
        {"CR LF ends", {"//!standin stderr a", "//!standin stderr b"}, {"a", "b"}, 0},
        {"empty lines", {"//!standin stderr", "//!standin stderr", "//!standin stderr x"}, {"", "", "x"}, 0},
        {"LF only", {"//!standin stderr a", "//!standin stderr b", "//!standin lf-only"}, {"a", "b"}, 0},
        {"unended last line", {"//!standin stderr a", "//!standin stderr b", "//!standin no-final-eol"}, {"a", "b"}, 0},
        {"exit without output", {"//!standin exit 3"}, {}, 3},
        {"nothing written", {}, {}, 0},
        {"diagnostics then stderr",
         {"//!standin stderr tail", "//!standin error 12 bad thing", "//!standin warning 5 odd"},
         {"!E t.c(12): bad thing", "!W t.c(5): odd", "tail"},
         1},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompt prompt;
        // An entry from before the run shows that the runner appends and does not clear.
        std::vector<std::string> output{"earlier"};
        const ToolRunResult result = RunToolProcess(CompilerRun(c.markers), output, prompt);
        std::vector<std::string> expected{"earlier"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(output, expected);
        EXPECT_TRUE(result.ran);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.Succeeded(), c.exitStatus == 0);
        EXPECT_TRUE(prompt.Messages().empty());
        EXPECT_TRUE(GroupIsGone(result.processGroup));
    }
}

// The tool did run, so ran is true, but it ended by a signal and not by an exit. Unlike after a
// time-out, what it wrote before stays in the output.
TEST(ToolRunner, CrashIsReportedAsItsSignal) {
    ScriptedPrompt prompt;
    std::vector<std::string> output;
    const ToolRunResult result =
        RunToolProcess(CompilerRun({"//!standin stderr before", "//!standin crash"}), output, prompt);
    EXPECT_TRUE(result.ran);
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal, SIGABRT);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(output, std::vector<std::string>{"before"});
}

TEST(ToolRunner, FloodArrivesIntact) {
    ScriptedPrompt prompt;
    std::vector<std::string> output;
    // 300000 bytes are 3000 lines of 100: 8 digits, 90 dots and a two-byte line end. That is more
    // than a Linux pipe holds by default, so the runner must read while the tool is still writing.
    const ToolRunResult result = RunToolProcess(CompilerRun({"//!standin flood 300000"}), output, prompt);
    ASSERT_TRUE(result.Succeeded());
    ASSERT_EQ(output.size(), 3000u);
    for (size_t i = 0; i < output.size(); ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "%08zu", i);
        ASSERT_EQ(output[i], std::string(head) + std::string(90, '.')) << "line " << i;
    }
}

TEST(ToolRunner, TimeOutKillsTheGroupAndDropsTheOutput) {
    // Orphaned grandchildren become ours, so that the runner can reap them and the group is
    // really gone when it returns.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (bool grandchild : {false, true}) {
        SCOPED_TRACE(grandchild ? "with grandchild" : "alone");
        std::vector<std::string> markers{"//!standin stderr partial", "//!standin hang"};
        if (grandchild)
            markers.push_back("//!standin grandchild");
        ToolCommand command = CompilerRun(markers);
        command.timeLimitMilliseconds = 500;
        ScriptedPrompt prompt;
        std::vector<std::string> output;
        const ToolRunResult result = RunToolProcess(command, output, prompt);
        EXPECT_FALSE(result.ran);
        // The tool wrote partial before it hung, yet only the closing line is left.
        EXPECT_EQ(output, std::vector<std::string>{"Build aborted"});
        ASSERT_EQ(prompt.Messages().size(), 1u);
        EXPECT_EQ(prompt.Messages()[0].text, "Process did not exit after 0.5 sec, terminating...");
        EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::Ok);
        // With 0 the check below would look at the test's own group.
        ASSERT_NE(result.processGroup, 0);
        EXPECT_TRUE(GroupIsGone(result.processGroup));
    }
}

// The tool itself ends well here, so the runner has to end the grandchild, and must do so without
// reporting a failure.
TEST(ToolRunner, GrandchildLeftBehindIsKilledWhenTheToolEnds) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ScriptedPrompt prompt;
    std::vector<std::string> output;
    const ToolRunResult result =
        RunToolProcess(CompilerRun({"//!standin stderr done", "//!standin grandchild"}), output, prompt);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(output, std::vector<std::string>{"done"});
    EXPECT_TRUE(GroupIsGone(result.processGroup));
}

TEST(ToolRunner, MissingProgramCannotBeLaunched) {
    ScriptedPrompt prompt;
    std::vector<std::string> output;
    ToolCommand command;
    command.argv = {"/nonexistent/bin/icppw", "-D_KYV", "@-_PreProc_"};
    const ToolRunResult result = RunToolProcess(command, output, prompt);
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(output, std::vector<std::string>{"Build aborted"});
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Cannot launch \"/nonexistent/bin/icppw\" -D_KYV @-_PreProc_");
}

TEST(ToolRunner, UserStopAnsweredYesKillsTheGroup) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ScriptedPrompt prompt;
    prompt.PressEscAfter(3);
    prompt.Answer(PromptYes);
    std::vector<std::string> output;
    const ToolRunResult result = RunToolProcess(
        CompilerRun({"//!standin stderr partial", "//!standin hang", "//!standin grandchild"}), output, prompt);
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(output, std::vector<std::string>{"Build terminated by user"});
    // Three polls pass without ESC and the fourth sees it; after Yes there is no further poll.
    EXPECT_EQ(prompt.AbortPolls(), 4);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Do you want to abort current build?");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_TRUE(GroupIsGone(result.processGroup));
}

TEST(ToolRunner, UserStopAnsweredNoLetsTheProgramFinish) {
    ScriptedPrompt prompt;
    // Each count starts after the ESC before it: polls 1 and 2 pass, 3 is ESC, 4 to 6 pass and 7
    // is ESC. The sleep of 0.3 seconds has to be long enough for those seven polls.
    prompt.PressEscAfter(2);
    prompt.PressEscAfter(3);
    prompt.Answer(PromptNo);
    prompt.Answer(PromptNo);
    std::vector<std::string> output;
    ToolCommand command;
    command.argv = {"/bin/sh", "-c", "sleep 0.3; echo one; printf 'two'"};
    const ToolRunResult result = RunToolProcess(command, output, prompt);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(output, (std::vector<std::string>{"one", "two"}));
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[1].text, "Do you want to abort current build?");
    EXPECT_EQ(prompt.Unscripted(), 0);
}

TEST(ToolRunner, StandardInputIsEmpty) {
    ScriptedPrompt prompt;
    std::vector<std::string> output;
    ToolCommand command;
    command.argv = {"/bin/sh", "-c", "wc -c"};
    // wc counts up to the end of its input, so it would keep waiting if that stayed open and
    // silent.
    ASSERT_TRUE(RunToolProcess(command, output, prompt).Succeeded());
    ASSERT_EQ(output.size(), 1u);
    // Some versions of wc pad the number with blanks on the left.
    EXPECT_EQ(output[0].substr(output[0].find_first_not_of(' ')), "0");
}

// The program is quoted even without blanks, as the launch message above shows, but -D_KYV stays
// bare because an ordinary argument needs no quotes.
TEST(ToolRunner, CommandTextQuotesTheProgramAndArgumentsWithBlanks) {
    EXPECT_EQ(ToolCommandText({"/opt/q bin/icppw", "-D_KYV", "@-_PreProc_", "", "a b"}),
              "\"/opt/q bin/icppw\" -D_KYV @-_PreProc_ \"\" \"a b\"");
}

} // namespace
} // namespace qor::test

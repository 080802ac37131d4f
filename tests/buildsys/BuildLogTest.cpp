// The build log: counting diagnostics, the time suffix of progress lines on a manual clock, the
// list it shows its lines in, and the ".log" file.
#include "buildsys/BuildLog.h"

#include "support/BuildListDouble.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace qor::test {
namespace {

TEST(BuildLog, CountsDiagnosticsAndSuffixesOtherLines) {
    // The clock starts at 1000 so that the test notices if time were counted from zero instead of
    // from Clear: the first line must show 1.25, not 2.25.
    ManualClock clock(1000);
    BuildLog log(nullptr, BuildListControlId, clock);
    log.Clear();
    clock.Advance(1250);
    log.AppendBuildLine("Compiling main.c");
    clock.Advance(250);
    // Diagnostics get no suffix and do not restart the step time. The clock reads 0.25 s past the
    // compile line here, and the next progress line still shows +0.250.
    log.AppendBuildLine("!E a.s(12): bad");
    log.AppendBuildLine("!X a.s(1): fatal");
    log.AppendBuildLine("!W2 a.s(5): odd");
    log.AppendBuildLine("!W a.s(6): odder");
    log.AppendBuildLine("!I a.s(3): note");
    log.AppendBuildLine("Assembling main.s");
    // An empty line counts as progress and gets a suffix, while a lone exclamation mark is left as
    // it is and counted as nothing.
    log.AppendBuildLine("");
    log.AppendBuildLine("!");
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Compiling main.c (1.25 +1.250)", "!E a.s(12): bad", "!X a.s(1): fatal",
                                        "!W2 a.s(5): odd", "!W a.s(6): odder", "!I a.s(3): note",
                                        "Assembling main.s (1.50 +0.250)", " (1.50 +0.000)", "!"}));
    EXPECT_EQ(log.ErrorCount(), 2u);
    EXPECT_EQ(log.WarningCount(), 2u);
}

TEST(BuildLog, SuffixRoundsAsPrintfDoes) {
    // The total has two decimals and the step three, both given in milliseconds: 61234 is shown as
    // 61.23 and 5 as 0.005.
    EXPECT_EQ(ElapsedSuffix(1500, 250), " (1.50 +0.250)");
    EXPECT_EQ(ElapsedSuffix(0, 0), " (0.00 +0.000)");
    EXPECT_EQ(ElapsedSuffix(61234, 5), " (61.23 +0.005)");
}

TEST(BuildLog, ClearStartsOverAndFillsTheList) {
    ManualClock clock;
    BuildListDouble list;
    BuildListOwnerDouble owner(BuildListControlId, list);
    BuildLog log(&owner, BuildListControlId, clock);
    // Before the first Clear the log has not looked up its list, so this line must not show up
    // there. Clear then drops it from the log together with its error count.
    log.AppendBuildLine("!E a.s(1): before the list was looked up");
    EXPECT_TRUE(list.items.empty());
    log.Clear();
    EXPECT_EQ(list.resets, 1);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(log.ErrorCount(), 0u);
    clock.Advance(2000);
    log.AppendLines({"Linking", "!W1 b.s(2): x"});
    EXPECT_EQ(list.items, (std::vector<std::string>{"Linking (2.00 +2.000)", "!W1 b.s(2): x"}));
    EXPECT_EQ(list.shown, 2);
    EXPECT_EQ(log.WarningCount(), 1u);
}

TEST(BuildLog, WritesEveryLineWithLf) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    log.Clear();
    // Both lines are diagnostics, so no time suffix gets into the expected text.
    log.AppendLines({"!E a.s(1): x", "!I b"});
    std::ostringstream out;
    EXPECT_TRUE(log.WriteTo(out));
    EXPECT_EQ(out.str(), "!E a.s(1): x\n!I b\n");

    const std::string folder = ScratchFolder();
    const std::string path = folder + "prog.log";
    // The old text is longer than the new log, 28 characters against 18, so a file that was not
    // emptied first would show a remainder.
    std::ofstream(path) << "the log of the build before\n";
    ASSERT_TRUE(log.WriteBuildLog(path));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "!E a.s(1): x\n!I b\n");
    // The folder does not exist; the log does not create it but reports the failure.
    EXPECT_FALSE(log.WriteBuildLog(folder + "missing/prog.log"));
}

} // namespace
} // namespace qor::test

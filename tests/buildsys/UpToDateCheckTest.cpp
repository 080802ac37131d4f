// The question whether a program build has anything to do: each rule on a built project whose
// file times the test sets, the reasons in the order the rules find them, what a build's check
// deletes and that the question before a session deletes nothing.
#include "buildsys/UpToDateCheck.h"

#include "support/UpToDateRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace qor {
namespace {

using test::UpToDateRig;

// Each test starts from a rig holding an already built project, changes one input, and asks
// UpToDateCheck whether work remains. BuildNeeded collects its reasons as text and, with
// StaleOutputs::Delete, also removes outputs, while ObjectUpToDate answers for one source and
// object pair. The file times written through the rig decide most answers, and a recorded settings
// digest decides the rest. Answers may rest on remembered scans, so the later tests fix when those
// are dropped: between two BuildNeeded calls, and at EndBuild for ObjectUpToDate.
TEST(DependencyScanUpToDate, ABuiltProjectNeedsNothing) {
    UpToDateRig rig;
    UpToDateCheck check(rig.host, rig.tools);
    std::vector<std::string> reasons;
    // Delete mode is the stricter choice here, because the CheckUpToDate call below would no
    // longer hold if this one had removed an output.
    EXPECT_FALSE(check.BuildNeeded(&reasons, StaleOutputs::Delete));
    EXPECT_TRUE(reasons.empty());
    EXPECT_TRUE(rig.host.flags.imageUpToDate);
    EXPECT_TRUE(check.CheckUpToDate());
}

// One row of the table: change runs on a fresh rig before the check is made, and reasons must
// match the whole list in order, so an additional reason fails the case too.
struct RuleCase {
    const char* name;
    std::function<void(UpToDateRig&)> change;
    std::vector<std::string> reasons; // "~" stands for the rig's folder
    // Files that the build's check deletes (the question before a session deletes none).
    std::vector<std::string> deleted;
};

// Expands the table's short paths. With the folder "/t/", "~src/util.c: Document is modified"
// becomes "/t/src/util.c: Document is modified". No separator is inserted, so the folder must end
// with '/'. Texts without a leading "~", such as "New Linker detected", pass unchanged.
std::vector<std::string> InFolder(const std::vector<std::string>& texts, const std::string& folder) {
    std::vector<std::string> out;
    for (std::string text : texts) {
        if (text.starts_with("~"))
            text = folder + text.substr(1);
        out.push_back(text);
    }
    return out;
}

TEST(DependencyScanUpToDate, EachRuleWithItsReasonAndWhatItDeletes) {
    // The times only matter relative to the rig's own: 70 is later than the objects, 150 is later
    // than the image, and 200 marks a tool, library or embedded image as new. A new assembler
    // program costs the objects, whereas a new linker or library costs only the image.
    const RuleCase cases[] = {
        {"modified document",
         [](UpToDateRig& r) { r.documents.Add(r.folder + "src/util.c", true); },
         {"~src/util.c: Document is modified"},
         {}},
        {"no image",
         [](UpToDateRig& r) { std::filesystem::remove(r.folder + "build/proj.hex"); },
         {"~build/proj.hex: Hex file is old or does not exist"},
         {}},
        {"XDATA not placed",
         [](UpToDateRig& r) { r.project.Settings([](ProjectConfiguration& c) { c.XdataLinked = 0x03FFFFFF; }); },
         {"~build/proj.hex: size of XDATA not determined yet"},
         {}},
        {"no assembler program",
         [](UpToDateRig& r) { std::filesystem::remove(r.folder + "bin/qorlan"); },
         {"qorlan: File not found in Bin folder"},
         {}},
        {"new assembler program",
         [](UpToDateRig& r) { r.Touch("bin/qorlan", 200); },
         {"New Qorlan version detected"},
         {"build/main.o", "build/util.o"}},
        {"new linker",
         [](UpToDateRig& r) { r.Touch("bin/kyvbind", 200); },
         {"New Linker detected"},
         {"build/proj.hex"}},
        {"new libckyv.a",
         [](UpToDateRig& r) { r.Touch("lib/libckyv.a", 200); },
         {"New libckyv.a detected"},
         {"build/proj.hex"}},
        {"no libcrtkyv.a",
         [](UpToDateRig& r) { std::filesystem::remove(r.folder + "lib/libcrtkyv.a"); },
         {"Missing libcrtkyv.a"},
         {}},
        {"configured library missing",
         [](UpToDateRig& r) { r.project.Settings([](ProjectConfiguration& c) { c.Libraries = {"libdsp.a"}; }); },
         {"libdsp.a: Library file not found"},
         {}},
        {"configured library newer",
         [](UpToDateRig& r) {
             // The file has to exist as well as be configured, otherwise the check would report
             // "Library file not found" as in the case above.
             r.File("lib/libdsp.a", 200);
             r.project.Settings([](ProjectConfiguration& c) { c.Libraries = {"libdsp.a"}; });
         },
         {"libdsp.a: New library version detected"},
         {"build/proj.hex"}},
        {"embedded image newer",
         [](UpToDateRig& r) {
             r.File("boot.bin", 200);
             r.project.Settings([](ProjectConfiguration& c) { c.EmbeddedImage = "boot.bin"; });
         },
         {"~boot.bin: New Image version detected"},
         {"build/proj.hex"}},
        {"embedded image missing",
         [](UpToDateRig& r) { r.project.Settings([](ProjectConfiguration& c) { c.EmbeddedImage = "boot.bin"; }); },
         {"~boot.bin: Image file not found"},
         {}},
        // The deleted objects make the source rule fire in the build's check.
        {"user variables newer",
         [](UpToDateRig& r) {
             // The leading "@" in the definition below names a file of variables, so its time of
             // 200 can be compared. The reasons listed here are those of the question; the loop
             // adds one more for the build.
             r.File("vars.txt", 200, "LEVEL=2\r\n");
             r.project.Settings([](ProjectConfiguration& c) { c.UserDefinitions = {"@vars.txt"}; });
         },
         {"User defined variables modified"},
         {"build/main.o", "build/util.o"}},
        {"missing object",
         [](UpToDateRig& r) { std::filesystem::remove(r.folder + "build/util.o"); },
         {"~src/util.c: .o not up to date"},
         {}},
        {"header two levels down",
         [](UpToDateRig& r) { r.Touch("inc/deep.inc", 70); },
         {"~inc/deep.inc: Object is older"},
         {}},
        {"object newer than the image",
         [](UpToDateRig& r) { r.Touch("build/util.o", 150); },
         {"~build/proj.hex: Hex file is older than object"},
         {}},
        {"prebuilt object of the project newer than the image",
         [](UpToDateRig& r) { r.project.File(r.File("prebuilt/fast.o", 200)); },
         {"~prebuilt/fast.o: Object is newer than Hex file"},
         {"build/proj.hex"}},
        {"prebuilt library of the project newer than the image",
         [](UpToDateRig& r) { r.project.File(r.File("prebuilt/libfast.a", 200)); },
         {"~prebuilt/libfast.a: New library version detected"},
         {"build/proj.hex"}},
        {"another configuration building into the same folder",
         [](UpToDateRig& r) {
             // "build\" and ".\build" are two spellings of one folder, so the rule has to compare
             // resolved folders and not the raw texts. Nothing is deleted, since the outputs
             // themselves are not out of date.
             r.project.Model().State().ProjectLines = {
                 "[CURRENTCONFIG]", "<default>", "[CONFIG]",    "<default>", "[TARGETDIR]", "build\\", "[CONFIGEND]",
                 "[CONFIG]",        "Release",   "[TARGETDIR]", ".\\build",  "[CONFIGEND]", "[END]"};
         },
         {"~build/: Output folder shared with configuration Release"},
         {}},
        // Settings the link takes, changed in the project file after the link.
        {"stack top moved",
         [](UpToDateRig& r) {
             // Set before the digest is written, so that the moved stack top is the only
             // difference the check can find.
             r.project.Settings([](ProjectConfiguration& c) { c.StackBySize = 0; });
             // Stands for the state at the last link. Written after the next line, it would
             // already contain the new stack top and no change would be seen.
             WriteBuildSettingsDigest(BuildSettingsDigestPath(r.host), DigestBuildSettings(r.host));
             r.project.Settings([](ProjectConfiguration& c) { c.XdataStack += 0x100; });
         },
         {"~build/proj.hex: Configuration link settings changed"},
         {"build/proj.hex"}},
        // A user variables file put back from an older copy: its time says nothing.
        {"user variables file put back with an older time",
         [](UpToDateRig& r) {
             // The digest must be taken between the two writes of this file. It then holds LEVEL=2
             // while the check reads LEVEL=3, and the drop in time from 10 to 5 keeps the time
             // rule out of it.
             r.File("vars.txt", 10, "LEVEL=2\r\n");
             r.project.Settings([](ProjectConfiguration& c) { c.UserDefinitions = {"@vars.txt"}; });
             WriteBuildSettingsDigest(BuildSettingsDigestPath(r.host), DigestBuildSettings(r.host));
             r.File("vars.txt", 5, "LEVEL=3\r\n");
         },
         {"Configuration settings changed"},
         {"build/main.o", "build/util.o"}},
    };
    for (const RuleCase& c : cases) {
        // Each case runs once per mode with its own rig, because a build's check may delete the
        // outputs that the other mode still has to find.
        for (StaleOutputs stale : {StaleOutputs::Keep, StaleOutputs::Delete}) {
            const bool deleting = stale == StaleOutputs::Delete;
            UpToDateRig rig;
            c.change(rig);
            const char* const outputs[] = {"build/main.o", "build/util.o", "build/proj.hex"};
            // Some cases remove an output themselves, as "no image" does, so a file missing
            // afterwards counts as deleted by the check only if it was there before.
            std::vector<bool> before;
            for (const char* name : outputs)
                before.push_back(rig.Exists(name));
            UpToDateCheck check(rig.host, rig.tools);
            std::vector<std::string> reasons;
            EXPECT_TRUE(check.BuildNeeded(&reasons, stale)) << c.name;
            std::vector<std::string> expected = InFolder(c.reasons, rig.folder);
            // Once main.o is deleted, the source rule finds src/main.s without its object and adds
            // a reason that the question never gives. The name is wrapped in a string so that the
            // text is compared and not the pointers.
            if (deleting && std::string(c.name) == "user variables newer")
                expected.push_back(rig.folder + "src/main.s: .o not up to date");
            const std::string mode = deleting ? " (build)" : " (question)";
            EXPECT_EQ(reasons, expected) << c.name << mode;
            for (size_t i = 0; i < std::size(outputs); ++i) {
                const bool deleted =
                    deleting && std::find(c.deleted.begin(), c.deleted.end(), outputs[i]) != c.deleted.end();
                // Checks both directions. For "new linker" in build mode proj.hex must be gone and
                // both objects must remain; in question mode all three stay as they were.
                EXPECT_EQ(rig.Exists(outputs[i]), before[i] && !deleted) << c.name << " " << outputs[i] << mode;
            }
        }
    }
}

// A list of one board whose definitions the test can edit between two checks. FindBoard returns a
// copy, so an edit shows only in lookups made after it.
struct BoardWithDefines : BoardListIf {
    void Rebuild() override {}
    std::optional<BoardMatch> FindBoard(const std::string& text) const override {
        if (text != board.name)
            return std::nullopt;
        return board;
    }
    BoardMatch board;
};

// The board definition's build symbols reach every source: a board file saved with other ones
// makes every object stale, although no file of the project changed.
TEST(DependencyScanUpToDate, BoardDefinitionsOfTheBuildCount) {
    UpToDateRig rig;
    BoardWithDefines boards;
    boards.board.name = "DEVKIT";
    boards.board.userDefinitions = {"CODEC=1"};
    // The host gets a pointer to the list, which is how the later edit of the definitions reaches
    // a check that already exists.
    rig.host.boards = &boards;
    rig.project.Settings([](ProjectConfiguration& c) { c.BoardName = "DEVKIT"; });
    // Taken with CODEC=1 and the board name in place, so the first question compares equal
    // settings and finds nothing to do.
    WriteBuildSettingsDigest(BuildSettingsDigestPath(rig.host), DigestBuildSettings(rig.host));
    UpToDateCheck check(rig.host, rig.tools);
    EXPECT_FALSE(check.BuildNeeded(nullptr, StaleOutputs::Keep));
    // No file time moves here. Only the digest can tell CODEC=2 from the recorded CODEC=1.
    boards.board.userDefinitions = {"CODEC=2"};
    std::vector<std::string> reasons;
    EXPECT_TRUE(check.BuildNeeded(&reasons, StaleOutputs::Keep));
    EXPECT_EQ(reasons, std::vector<std::string>{"Configuration settings changed"});
}

TEST(DependencyScanUpToDate, ImageFlagFollowsTheRulesThatDecideIt) {
    UpToDateRig rig;
    // Set beforehand so that the final expectation proves the flag was cleared and had not merely
    // kept a false value.
    rig.host.flags.imageUpToDate = true;
    rig.documents.Add(rig.folder + "notes.txt", true); // modified, but no project file
    UpToDateCheck check(rig.host, rig.tools);
    EXPECT_FALSE(check.BuildNeeded(nullptr, StaleOutputs::Keep));
    // At 150 the object is later than the image, which is enough to need a build.
    rig.Touch("build/main.o", 150);
    EXPECT_TRUE(check.BuildNeeded(nullptr, StaleOutputs::Keep));
    // The flag falls even though the caller passed no reason list and asked for nothing to be
    // deleted.
    EXPECT_FALSE(rig.host.flags.imageUpToDate);
}

TEST(DependencyScanUpToDate, ObjectQuestionsOfOneBuildShareTheCache) {
    UpToDateRig rig;
    UpToDateCheck check(rig.host, rig.tools);
    const std::string source = rig.folder + "src/main.s";
    // The first question scans the includes of main.s down to deep.inc and leaves the result for
    // later questions of the same build.
    EXPECT_TRUE(check.ObjectUpToDate(source, rig.folder + "build/main.o"));
    // Within the build the scanned header is not looked at again ...
    rig.Touch("inc/deep.inc", 70);
    EXPECT_TRUE(check.ObjectUpToDate(source, rig.folder + "build/main.o"));
    // ... the next build sees it.
    check.EndBuild();
    // The header's time of 70 now counts against the older object. Without EndBuild the answer
    // would still come from the earlier scan.
    EXPECT_FALSE(check.ObjectUpToDate(source, rig.folder + "build/main.o"));
    // An object that does not exist is not up to date, whatever the scan of its source says.
    EXPECT_FALSE(check.ObjectUpToDate(source, rig.folder + "build/absent.o"));
}

// The folders and files a check looked at are kept for that check only: a header put beside the
// source (which the assembler finds before the include folder's) or taken away again between
// two questions of one session changes the next answer.
TEST(DependencyScanUpToDate, FilesAddedOrRemovedBetweenChecksAreSeen) {
    UpToDateRig rig;
    UpToDateCheck check(rig.host, rig.tools);
    // All calls share one check, so whatever BuildNeeded remembers must be gone by its next call.
    // Keep leaves the outputs in place, and an empty list stands for nothing to do.
    const auto reasons = [&check] {
        std::vector<std::string> found;
        check.BuildNeeded(&found, StaleOutputs::Keep);
        return found;
    };
    EXPECT_TRUE(reasons().empty());

    rig.File("src/CHAIN.INC", 70); // found ignoring case, beside the source
    // The reason names the file as it is spelled on disk, not as the include line spells it.
    EXPECT_EQ(reasons(), std::vector<std::string>{rig.folder + "src/CHAIN.INC: Object is older"});
    std::filesystem::remove(rig.folder + "src/CHAIN.INC");
    EXPECT_TRUE(reasons().empty());

    // Likewise for the questions of a build: each build looks again.
    const std::string source = rig.folder + "src/main.s", object = rig.folder + "build/main.o";
    EXPECT_TRUE(check.ObjectUpToDate(source, object));
    // Unlike BuildNeeded, ObjectUpToDate keeps what it found until EndBuild, so each change of the
    // folder below comes after one.
    check.EndBuild();
    rig.File("src/chain.inc", 70);
    EXPECT_FALSE(check.ObjectUpToDate(source, object));
    check.EndBuild();
    std::filesystem::remove(rig.folder + "src/chain.inc");
    EXPECT_TRUE(check.ObjectUpToDate(source, object));
}

} // namespace
} // namespace qor

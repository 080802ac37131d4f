// The record of what each source read: a check that finds it sound reads no source, and every
// change that could make a recorded answer wrong (an edited, deleted or newly shadowing include,
// another search, a damaged record) is found, by the record itself or by the full scan it falls
// back to. Each case would pass as "up to date" if the record were trusted as it stands.
#include "buildsys/DependencyRecord.h"
#include "buildsys/UpToDateCheck.h"

#include "support/UpToDateRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <utility>

namespace qor {
namespace {

using test::UpToDateRig;

std::string RecordOf(const UpToDateRig& rig) {
    return rig.folder + "build/proj.deps";
}

std::vector<std::string> Reasons(UpToDateRig& rig, const UpToDateTools& tools) {
    UpToDateCheck check(rig.host, tools);
    std::vector<std::string> reasons;
    check.BuildNeeded(&reasons, StaleOutputs::Keep);
    return reasons;
}

// The record's text with the files of one source's entry cut down to the source itself.
std::string WithoutIncludesOf(const std::string& record, const std::string& source) {
    const size_t entry = record.find("source " + source + "\r\n");
    const size_t files = record.find("files ", entry);
    const size_t firstId = record.find(' ', files + 6);
    const size_t lineEnd = record.find("\r\n", files);
    return record.substr(0, std::min(firstId, lineEnd)) + record.substr(lineEnd);
}

struct RecordCase {
    const char* name;
    std::function<void(UpToDateRig&)> setup; // before the check that writes the record
    std::function<void(UpToDateRig&, UpToDateTools&)> change;
    std::vector<std::string> reasons; // "~" stands for the rig's folder
};

TEST(DependencyRecord, ChangesTheRecordCannotVouchForAreFound) {
    const auto none = [](UpToDateRig&) {};
    const RecordCase cases[] = {
        {"edited include two levels down",
         none,
         [](UpToDateRig& r, UpToDateTools&) { r.Touch("inc/deep.inc", 70); },
         {"~inc/deep.inc: Object is older"}},
        {"include put back from an older copy with other include lines",
         none,
         [](UpToDateRig& r, UpToDateTools&) {
             r.File("inc/extra.inc", 10);
             r.File("inc/chain.inc", 20, "$INCLUDE deep.inc\r\n$INCLUDE extra.inc\r\n");
         },
         {"~inc/chain.inc: File changed since the object was made"}},
        {"include put back with an older time and the same include lines",
         [](UpToDateRig& r) { r.Touch("inc/deep.inc", 30); },
         [](UpToDateRig& r, UpToDateTools&) { r.File("inc/deep.inc", 10, "DEPTH\tEQU\t3\r\n"); },
         {"~inc/deep.inc: File changed since the object was made"}},
        {"source put back with an older time",
         [](UpToDateRig& r) { r.Touch("src/main.s", 30); },
         [](UpToDateRig& r, UpToDateTools&) { r.Touch("src/main.s", 10); },
         {"~src/main.s: File changed since the object was made"}},
        {"new include beside the source shadows the include folder's",
         none,
         [](UpToDateRig& r, UpToDateTools&) { r.File("src/chain.inc", 70); },
         {"~src/chain.inc: Object is older"}},
        {"shadowing include copied in with an old time",
         none,
         [](UpToDateRig& r, UpToDateTools&) { r.File("src/chain.inc", 10); },
         {"~src/main.s: Included files changed"}},
        {"include found where none was",
         [](UpToDateRig& r) { r.File("src/main.s", 0, "$INCLUDE chain.inc\r\n$INCLUDE later.inc\r\n"); },
         [](UpToDateRig& r, UpToDateTools&) { r.File("inc/later.inc", 10); },
         {"~src/main.s: Included files changed"}},
        {"deleted include",
         none,
         [](UpToDateRig& r, UpToDateTools&) { std::filesystem::remove(r.folder + "inc/deep.inc"); },
         {"~inc/deep.inc: File not found"}},
        {"deleted include that uncovers an older one",
         [](UpToDateRig& r) { r.File("deep.inc", 10); }, // the project folder comes after the including folder
         [](UpToDateRig& r, UpToDateTools&) { std::filesystem::remove(r.folder + "inc/deep.inc"); },
         {"~inc/deep.inc: File not found"}},
        {"another folder of the compiler's own headers",
         [](UpToDateRig& r) {
             r.File("src/util.c", 0, "#include <sys.h>\r\n");
             r.File("install/include/sys.h", 10);
             r.File("install2/include/sys.h", 70);
         },
         [](UpToDateRig& r, UpToDateTools& tools) { tools.installIncludeFolder = r.folder + "install2/include/"; },
         {"~install2/include/sys.h: Object is older"}},
        {"damaged record hiding an edited include",
         none,
         [](UpToDateRig& r, UpToDateTools&) {
             test::WriteFileBytes(RecordOf(r),
                                  WithoutIncludesOf(test::ReadFileBytes(RecordOf(r)), r.folder + "src/main.s"));
             r.Touch("inc/deep.inc", 70);
         },
         {"~inc/deep.inc: Object is older"}},
        {"record cut short inside an entry",
         none,
         [](UpToDateRig& r, UpToDateTools&) {
             const std::string text = test::ReadFileBytes(RecordOf(r));
             const std::string cut = WithoutIncludesOf(text, r.folder + "src/main.s");
             test::WriteFileBytes(RecordOf(r), cut.substr(0, cut.find("\r\n", cut.find("files ")) + 2));
             r.Touch("inc/deep.inc", 70);
         },
         {"~inc/deep.inc: Object is older"}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpToDateRig rig;
        c.setup(rig);
        UpToDateTools tools = rig.tools;
        ASSERT_TRUE(Reasons(rig, tools).empty());
        ASSERT_TRUE(ReadDependencyRecord(RecordOf(rig)));
        c.change(rig, tools);
        std::vector<std::string> expected;
        for (const std::string& reason : c.reasons)
            expected.push_back(reason.starts_with("~") ? rig.folder + reason.substr(1) : reason);
        EXPECT_EQ(Reasons(rig, tools), expected);
    }
}

// The point of the record: with nothing changed no source is read again, so a source whose text
// changed while its time did not (which only a content hash could see) keeps its answer.
TEST(DependencyRecord, ASoundRecordAnswersWithoutReadingSources) {
    UpToDateRig rig;
    ASSERT_TRUE(Reasons(rig, rig.tools).empty());
    rig.File("src/main.s", UpToDateRig::SourcesAt, "$INCLUDE\r\n"); // invalid to a scan
    EXPECT_TRUE(Reasons(rig, rig.tools).empty());
    std::filesystem::remove(RecordOf(rig));
    EXPECT_EQ(Reasons(rig, rig.tools).size(), 1u);
}

// A build records what it built only when it succeeded; a failed one keeps the sources it found
// current and drops the rest, which the next check scans.
TEST(DependencyRecord, ABuildRecordsWhatItMade) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "failed build" : "build");
        UpToDateRig rig;
        rig.Touch("inc/deep.inc", 70);
        UpToDateCheck check(rig.host, rig.tools);
        const std::string source = rig.folder + "src/main.s";
        EXPECT_FALSE(check.ObjectUpToDate(source, rig.folder + "build/main.o"));
        EXPECT_TRUE(check.ObjectUpToDate(rig.folder + "src/util.c", rig.folder + "build/util.o"));
        rig.Touch("build/main.o", 80);
        rig.host.flags.buildFailed = failed;
        check.EndBuild();
        const std::optional<DependencyRecord> record = ReadDependencyRecord(RecordOf(rig));
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->sources.contains(rig.folder + "src/util.c"));
        ASSERT_EQ(record->sources.contains(source), !failed);
        if (failed)
            continue;
        const DependencyRecord::Entry& entry = record->sources.at(source);
        std::vector<std::string> files;
        for (const uint32_t id : entry.files)
            files.push_back(record->stamps[id].path);
        EXPECT_EQ(files, (std::vector<std::string>{source, rig.folder + "inc/chain.inc", rig.folder + "inc/deep.inc"}));
    }
}

// A build after one edit: the check that finds the edit and the build's own questions share one
// reading of the record, and the build replaces the edited source's entry alone. The record it
// leaves names every file once, at the time the build saw, and nothing the edit replaced: the
// source's old time kept there would be a stamp no entry needs, growing with every edit.
TEST(DependencyRecord, AnEditBuildReplacesTheEditedEntry) {
    UpToDateRig rig;
    ASSERT_TRUE(Reasons(rig, rig.tools).empty());
    const std::string source = rig.folder + "src/main.s";
    const std::string util = rig.folder + "src/util.c";
    rig.File("src/main.s", 70, "$INCLUDE chain.inc\r\n");
    UpToDateCheck check(rig.host, rig.tools);
    EXPECT_FALSE(check.CheckUpToDate());
    EXPECT_FALSE(check.ObjectUpToDate(source, rig.folder + "build/main.o"));
    EXPECT_TRUE(check.ObjectUpToDate(util, rig.folder + "build/util.o"));
    rig.Touch("build/main.o", 80);
    check.EndBuild();
    const std::optional<DependencyRecord> record = ReadDependencyRecord(RecordOf(rig));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->sources.size(), 2u);
    std::vector<bool> named(record->stamps.size());
    for (const auto& [path, entry] : record->sources) {
        for (const uint32_t id : entry.files)
            named[id] = true;
        for (const uint32_t id : entry.folders)
            named[id] = true;
    }
    std::set<std::pair<std::string, int64_t>> seen;
    for (size_t id = 0; id < record->stamps.size(); ++id) {
        const DependencyRecord::Stamp& stamp = record->stamps[id];
        EXPECT_TRUE(named[id]) << stamp.path << " " << stamp.time;
        EXPECT_TRUE(seen.insert({stamp.path, stamp.time}).second) << stamp.path << " twice";
    }
    const DependencyRecord::Entry& edited = record->sources.at(source);
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(source, status));
    EXPECT_EQ(record->stamps[edited.files.at(0)].time, status.modifiedTimeNs);
    EXPECT_EQ(edited.files.size(), 3u);
    EXPECT_TRUE(Reasons(rig, rig.tools).empty());
    // The entry kept from the last record still answers for its source.
    rig.File("src/util.c", 90, "int util;\r\n");
    EXPECT_EQ(Reasons(rig, rig.tools), std::vector<std::string>{util + ": Object is older"});
}

// A source saved while the tool that builds it runs: the object is newer than the saved source,
// yet made from the text before it. The record keeps the time the build read before the tool
// ran, so the next check builds the source again.
TEST(DependencyRecord, ASourceSavedWhileItWasBuiltIsBuiltAgain) {
    UpToDateRig rig;
    const std::string source = rig.folder + "src/main.s";
    for (const bool objectThere : {true, false}) {
        SCOPED_TRACE(objectThere ? "stale object" : "no object");
        rig.File("src/main.s", 60, "$INCLUDE chain.inc\r\n");
        if (!objectThere)
            std::filesystem::remove(rig.folder + "build/main.o");
        UpToDateCheck check(rig.host, rig.tools);
        EXPECT_FALSE(check.ObjectUpToDate(source, rig.folder + "build/main.o"));
        EXPECT_TRUE(check.ObjectUpToDate(rig.folder + "src/util.c", rig.folder + "build/util.o"));
        // The tool runs: the user saves the source, then the tool writes the object.
        rig.File("src/main.s", 70, "$INCLUDE chain.inc\r\nEXTRA\tEQU\t1\r\n");
        rig.File("build/main.o", 80);
        check.EndBuild();
        EXPECT_EQ(Reasons(rig, rig.tools),
                  std::vector<std::string>{source + ": File changed since the object was made"});
    }
}

} // namespace
} // namespace qor

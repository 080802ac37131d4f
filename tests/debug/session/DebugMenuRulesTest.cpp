// The Debug menu's enable rules as a table of states and answers, and the Kyv breakpoints kept
// on their statements through the editor's markers when lines are inserted and deleted.
#include "debug/session/DebugMenuRules.h"
#include "debug/session/BreakpointMarkerSync.h"
#include "debug/target/BreakpointMarkers.h"
#include "debug/target/TargetBreakpointList.h"
#include "platform/DocumentsIf.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace qor {
namespace {

namespace id = DebugMenuId;

// Pins down which Debug menu commands are enabled in which state, and that breakpoints keep to
// their statements while text is edited. The menu states are copies of one halted base state with
// a few fields changed, so a failing row points at the rule behind it. The breakpoint test goes
// round a loop: markers are set from the breakpoint list, edits move or drop them in a fake set of
// documents, and a sync carries the result back into the list.
DebugMenuState Halted() {
    DebugMenuState s;
    s.projectOpen = s.sessionActive = s.applicationLoaded = s.coreHalted = s.activeView = true;
    s.barRunCommands = s.barToggle = true;
    return s;
}

TEST(DebugMenuRules, EachCommandFollowsItsRule) {
    struct Case {
        const char* what;
        int command;
        DebugMenuState state;
        bool enabled;
    };
    // Pause needs a running core and the qorc flag together; the two running states differ in that
    // flag alone.
    DebugMenuState running = Halted();
    running.coreHalted = false;
    running.qorc = true;
    DebugMenuState runningOld = running;
    runningOld.qorc = false;
    // Three frames allow Step Out and two do not, so this pair holds the limit from both sides.
    DebugMenuState deepStack = Halted();
    deepStack.callStackFrames = 3;
    DebugMenuState twoFrames = Halted();
    twoFrames.callStackFrames = 2;
    // Built on the three-frame state, so that the call stack would allow Step Out and only the Wyx
    // source or the absent view can refuse it.
    DebugMenuState wyxSource = deepStack;
    wyxSource.activeFileIsWyx = true;
    DebugMenuState noView = deepStack;
    noView.activeView = false;
    // Without a project, Step Out depends on steppedIntoListing; no frame count is set for either
    // standalone state.
    DebugMenuState standaloneListing = Halted();
    standaloneListing.projectOpen = false;
    standaloneListing.steppedIntoListing = true;
    DebugMenuState standaloneSource = standaloneListing;
    standaloneSource.steppedIntoListing = false;
    // Clearing barToggle must disable Run to Cursor but leave Step Over enabled, as that follows
    // barRunCommands.
    DebugMenuState noToggle = Halted();
    noToggle.barToggle = false;
    DebugMenuState notLoaded = Halted();
    notLoaded.applicationLoaded = false;
    DebugMenuState idle;
    const Case cases[] = {
        {"go halted", id::Go, Halted(), true},
        {"go running", id::Go, DebugMenuState{}, false},
        {"step over follows the bar", id::StepOver, noToggle, true},
        {"reset needs the application", id::KyvReset, notLoaded, false},
        {"reset", id::KyvReset, Halted(), true},
        {"pause while a QORCxxx runs", id::KyvPause, running, true},
        {"pause on older chips", id::KyvPause, runningOld, false},
        {"pause while halted", id::KyvPause, Halted(), false},
        {"next statement halted", id::ShowNextStatement, Halted(), true},
        {"next statement running", id::ShowNextStatement, running, false},
        {"step out with three frames", id::StepOut, deepStack, true},
        {"step out with two frames", id::StepOut, twoFrames, false},
        {"step out in a Wyx source", id::StepOut, wyxSource, false},
        {"step out without a view", id::StepOut, noView, false},
        {"step out of a listing without project", id::StepOut, standaloneListing, true},
        {"step out of a source without project", id::StepOut, standaloneSource, false},
        {"run to cursor", id::RunToCursor, Halted(), true},
        {"run to cursor on a line without code", id::RunToCursor, noToggle, false},
        {"run to cursor in a Wyx source", id::RunToCursor, wyxSource, false},
        {"run to cursor while running", id::RunToCursor, running, false},
        {"link test always", id::LinkTest, idle, true},
        {"device program with a project", id::DeviceProgram, Halted(), true},
        {"device program without", id::DeviceProgram, idle, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugMenuEnabled(c.command, c.state), c.enabled) << c.what;
    // A command added to or taken from the menu fails here, as a reminder to give it a row in the
    // table.
    EXPECT_EQ(DebugMenuCommands().size(), 13u);
}

// Open documents whose keyed markers move with inserted and deleted lines.
class MarkedDocuments : public DocumentsIf {
public:
    std::vector<OpenDocumentInfo> open;
    std::map<std::tuple<std::string, int, int>, int> markers; // (path, key, marker) -> line

    // A marker on the insertion line itself moves too: three lines inserted at 2 take 10 to 13 and
    // 20 to 23.
    void Insert(const std::string& path, int at, int count) {
        for (auto& [key, line] : markers)
            if (std::get<0>(key) == path && line >= at)
                line += count;
    }
    // Markers inside [from, from + count) vanish and those behind it move up by count. After an
    // erase the loop must go on at once, because line refers into the erased entry and erase has
    // already returned the next one.
    void Delete(const std::string& path, int from, int count) {
        for (auto it = markers.begin(); it != markers.end();) {
            int& line = it->second;
            if (std::get<0>(it->first) == path && line >= from && line < from + count) {
                it = markers.erase(it);
                continue;
            }
            if (std::get<0>(it->first) == path && line >= from + count)
                line -= count;
            ++it;
        }
    }

    std::vector<OpenDocumentInfo> OpenDocuments() const override { return open; }
    bool OpenDocument(const std::string&) override { return true; }
    // Breakpoints name their file "main.c" while the document is "/src/main.c", so both forms are
    // accepted. An empty result means that the file is not open.
    std::string FindDocument(const std::string& path) const override {
        for (const OpenDocumentInfo& document : open)
            if (document.path == path || document.path == "/src/" + path)
                return document.path;
        return {};
    }
    bool CloseDocument(const std::string&) override { return false; }
    bool AutoSave(const std::string&) override { return true; }
    bool IsModified(const std::string&) const override { return false; }
    void SetReadOnly(const std::string&, bool) override {}
    bool EditorLines(const std::string&, std::vector<std::string>&) const override { return false; }
    // One line is kept for each path, key and marker, so adding the same marker again moves it.
    void AddMarker(const std::string& path, int line, int key, int marker) override {
        markers[{path, key, marker}] = line;
    }
    void DeleteMarker(const std::string&, int, int) override {}
    // Lines count from zero, so a lost marker is told by -1 and not by 0.
    int FindMarkerLine(const std::string& path, int key, int marker) const override {
        const auto found = markers.find({path, key, marker});
        return found == markers.end() ? -1 : found->second;
    }
};

TEST(DebugMenuRules, BreakpointsFollowTheirMarkersThroughEdits) {
    MarkedDocuments documents;
    documents.open = {{"/src/main.c", false, false}, {"/src/other.c", false, false}, {"/build/app.lst", true, false}};
    TargetBreakpointList breakpoints;
    // Two breakpoints in the file to be edited, one in another open file and one in a file that is
    // not open.
    breakpoints.AddSource(0x500, "main.c", 10);
    breakpoints.AddSource(0x520, "main.c", 20);
    breakpoints.AddSource(0x600, "other.c", 5);
    breakpoints.AddSource(0x700, "closed.c", 7);
    // The markers must be set before the edits, otherwise there would be nothing for the edits to
    // move.
    RestoreBreakpointMarkers(breakpoints, documents);

    // Three lines above the first breakpoint, then the second one's line deleted.
    documents.Insert("/src/main.c", 2, 3);
    documents.Delete("/src/main.c", 23, 1);
    // The result counts removed breakpoints: 0x520 lost its marker and goes, while the move of
    // 0x500 from 10 to 13 is not counted.
    EXPECT_EQ(SyncBreakpointsFromMarkers(breakpoints, documents, std::string("main.c")), 1);
    ASSERT_NE(breakpoints.Find(0x500), nullptr);
    EXPECT_EQ(breakpoints.Find(0x500)->sourceLine, 13);
    EXPECT_EQ(breakpoints.Find(0x520), nullptr);
    // The other files' breakpoints stay as they were, open or not.
    ASSERT_NE(breakpoints.Find(0x600), nullptr);
    EXPECT_EQ(breakpoints.Find(0x600)->sourceLine, 5);
    EXPECT_NE(breakpoints.Find(0x700), nullptr);

    documents.Delete("/src/other.c", 0, 10);
    // Without a file name the sync covers the other files too. The breakpoint in closed.c
    // survives, because a file that is not open has no markers to judge by, which is not the same
    // as a marker lost in an open one.
    EXPECT_EQ(SyncBreakpointsFromMarkers(breakpoints, documents), 1);
    EXPECT_EQ(breakpoints.Find(0x600), nullptr);
    EXPECT_NE(breakpoints.Find(0x700), nullptr);
}

} // namespace
} // namespace qor

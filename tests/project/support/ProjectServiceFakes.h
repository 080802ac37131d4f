// Fakes of the services a project load and save reaches: a board list and an image check given
// in advance, and editor windows and panes that record what they were asked. The rest (folders
// on disk, kept breakpoints, watches, tags and traps) are the headless program's own services.
#pragma once
#include "project/HeadlessProjectServices.h"
#include "project/ProjectServices.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qor::test {

// Boards are searched in the order they were added, so the order of Add calls decides which of two
// boards with the same name is found. Rebuild only counts; it leaves the added boards as they are,
// and lookups work without it.
class FakeBoardList : public BoardListIf {
public:
    void Add(BoardMatch board) { boards_.push_back(std::move(board)); }
    void Rebuild() override { ++rebuilds; }
    // Goes over the boards twice so that a current name beats a legacy name wherever the two stand
    // in the list. With a first board {name A, legacy B} and a second board {name B}, the text "b"
    // finds the second; one loop testing both names would return the first. Whole names are
    // compared without regard to letter case, and no match gives nullopt.
    std::optional<BoardMatch> FindBoard(const std::string& text) const override {
        auto same = [](const std::string& a, const std::string& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                       // std::tolower is defined only for values that fit an unsigned char (or
                       // EOF), so a char that may be negative is cast first.
                       return std::tolower(static_cast<unsigned char>(x)) ==
                              std::tolower(static_cast<unsigned char>(y));
                   });
        };
        for (const BoardMatch& board : boards_)
            if (same(board.name, text))
                return board;
        for (const BoardMatch& board : boards_)
            if (same(board.legacyName, text))
                return board;
        return std::nullopt;
    }
    std::vector<BoardMatch> Boards() const override { return boards_; }
    int rebuilds = 0;

private:
    std::vector<BoardMatch> boards_;
};

class FakeImageCheck : public ImageCheckIf {
public:
    // Logs the path before the lookup, so checks of images without a preset header show in
    // `checked` too. Such a path yields four zeros, because the empty braces value-initialise the
    // array. The key in `headers` has to equal the passed path exactly.
    std::array<int32_t, 4> ReadImageHeader(const std::string& path, const TargetProfile&, bool quiet) override {
        checked.push_back(path);
        quietChecks += quiet ? 1 : 0;
        auto found = headers.find(path);
        return found == headers.end() ? std::array<int32_t, 4>{} : found->second;
    }
    std::map<std::string, std::array<int32_t, 4>> headers;
    std::vector<std::string> checked;
    int quietChecks = 0;
};

// Documents as tabs in a recently-used ring (front = most recent), and the pane's calls.
class RecordingWindows : public DocumentsIf, public ProjectWindowsIf, public ProjectPaneIf {
public:
    std::vector<OpenDocumentInfo> OpenDocuments() const override {
        std::vector<OpenDocumentInfo> open;
        for (const ProjectWindow& window : ring)
            open.push_back({window.path, false, false});
        return open;
    }
    // Logs repeated requests in `opened` but keeps one ring entry per path. A new window joins at
    // the back of the ring, as the least recent; Restored is what moves it to the front.
    bool OpenDocument(const std::string& path) override {
        opened.push_back(path);
        if (std::none_of(ring.begin(), ring.end(), [&](const ProjectWindow& w) { return w.path == path; }))
            ring.push_back({path, true, 0, 0, 0});
        return true;
    }
    std::string FindDocument(const std::string& path) const override { return path; }
    // Logs the request and leaves the ring untouched, so the path is still listed by OpenDocuments
    // and OpenWindows afterwards.
    bool CloseDocument(const std::string& path) override {
        closed.push_back(path);
        return true;
    }
    bool AutoSave(const std::string&) override { return true; }
    bool IsModified(const std::string&) const override { return false; }
    void SetReadOnly(const std::string&, bool) override {}
    bool EditorLines(const std::string&, std::vector<std::string>&) const override { return false; }
    void AddMarker(const std::string&, int, int, int) override {}
    void DeleteMarker(const std::string&, int, int) override {}
    int FindMarkerLine(const std::string&, int, int) const override { return -1; }

    void BeginRestore() override { calls.push_back("begin"); }
    void EndRestore() override { calls.push_back("end"); }
    // Brings the window to the front with its selection, so restoring A, B, C in that order leaves
    // the ring as C, B, A. A path that is not in the ring is ignored.
    void Restored(const std::string& path, int32_t anchor, int32_t caret) override {
        auto it = std::find_if(ring.begin(), ring.end(), [&](const ProjectWindow& w) { return w.path == path; });
        if (it == ring.end())
            return;
        // The entry is copied before the erase, which invalidates `it`.
        ProjectWindow window = *it;
        window.selectionStart = anchor;
        window.selectionEnd = caret;
        ring.erase(it);
        ring.insert(ring.begin(), window);
    }
    std::vector<ProjectWindow> OpenWindows() const override { return ring; }

    void ShowProjectName(const std::string& name) override { calls.push_back("name " + name); }
    void FillProjectTree() override { calls.push_back("tree"); }
    void ClearBuildOutput() override { calls.push_back("clear build"); }
    void ShowInfoRootPage() override { calls.push_back("info"); }
    void ShowCurrentConfig(const std::string& name) override { calls.push_back("config " + name); }
    void ShowTargetProfile(const std::string& text) override { calls.push_back("profile " + text); }

    std::vector<ProjectWindow> ring;
    std::vector<std::string> opened, closed, calls;
};

// One set of services over the fakes, with the headless program's kept state.
struct FakeProjectServices {
    // `windows` fills three slots because it implements three of the interfaces, which puts all
    // its calls in one log. `services` is declared last, so the members it is built from already
    // exist when it is initialised. It is given the address of `histories`, so this struct must
    // stay in place while `services` is in use.
    explicit FakeProjectServices(PromptIf& prompt)
        : services{prompt,      files,   boards,   imageCheck, windows,    windows, tags,
                   breakpoints, watches, debugger, windows,    &histories, nullptr} {}

    DiskFolderProbe files;
    FakeBoardList boards;
    FakeImageCheck imageCheck;
    RecordingWindows windows;
    KeptTags tags;
    KeptBreakpoints breakpoints;
    KeptWatches watches;
    KeptDebuggerState debugger;
    TextHistories histories;
    ProjectServices services;
};

} // namespace qor::test

// Fakes around the source documents: the frame's hooks (recorded), the windows (each view over a
// FakeEditorControl), the view dialogs (scripted) and a file layer over the disk that a test can
// make refuse writes or report files write-protected.
#pragma once
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/QorView.h"
#include "shell/documents/ScintillaView.h"
#include "tests/shell/support/FakeEditorControl.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qor::test {

class RecordingDocumentFrame : public DocumentFrameIf {
public:
    bool projectOpen = false;
    std::string projectFolder, outputImage, programName;
    bool autoSave = true;
    bool debugRunning = false;
    std::string saveAsAnswer;
    std::vector<std::string> calls;

    bool ProjectOpen() const override { return projectOpen; }
    std::string ProjectFolder() const override { return projectFolder; }
    std::string OutputImageBaseName() const override { return outputImage; }
    std::string AssemblerProjectName() const override { return programName; }
    bool AutoSaveOn() const override { return autoSave; }
    bool DebugSessionRunning() const override { return debugRunning; }
    void StopDebugSession() override {
        calls.push_back("StopDebugSession");
        debugRunning = false;
    }
    void BoardDefinitionSaved(const std::string& path) override { calls.push_back("BoardDefinitionSaved " + path); }
    void SourceClosing(const std::string& path) override { calls.push_back("SourceClosing " + path); }
    void OfferRecentFile(const std::string& path) override { calls.push_back("OfferRecentFile " + path); }
    std::string ChooseSaveAsPath(const std::string& currentPath, const std::string& initialFolder, const char* filter,
                                 const char* defaultExtension) override {
        calls.push_back("ChooseSaveAsPath " + currentPath + " in " + initialFolder + " ." + defaultExtension);
        lastFilter = filter;
        return saveAsAnswer;
    }
    std::string lastFilter;
};

// The frame's side of the source views: build messages by path, and every hook recorded.
class RecordingSourceViewFrame : public SourceViewFrameIf {
public:
    std::map<std::string, std::vector<BuildMessageMark>> messages;
    std::vector<std::string> calls;
    int statusLine = -2;

    void SetupSourceView(CQorDoc& document) override { calls.push_back("SetupSourceView " + document.Title()); }
    std::vector<BuildMessageMark> BuildMessagesFor(const std::string& path) override {
        auto it = messages.find(path);
        return it == messages.end() ? std::vector<BuildMessageMark>{} : it->second;
    }
    void ShowLineInStatusBar(int line) override { statusLine = line; }
    void OnViewFocus(bool listing) override { calls.push_back(listing ? "OnViewFocus listing" : "OnViewFocus"); }
    void RefreshDebugViews() override { calls.push_back("RefreshDebugViews"); }
};

class ScriptedViewDialogs : public ViewDialogsIf {
public:
    std::optional<ViewFontChoice> font;
    std::optional<uint32_t> colour;
    bool wordListOk = false;
    std::string keywordSet, words; // what the word list dialog answers
    std::string shownWords;        // what it was opened with

    std::optional<ViewFontChoice> ChooseFont() override { return font; }
    std::optional<uint32_t> ChooseColour() override { return colour; }
    bool EditWordList(std::string& set, std::string& list) override {
        shownWords = list;
        if (!wordListOk)
            return false;
        set = keywordSet;
        list = words;
        return true;
    }
};

// The disk, with writes refused while `failWrites` is above 0 (each refusal counts it down), and
// write-protected files: a file of `writeProtected` refuses every write; one named by
// `protectedUntilAsked` refuses writes until the first question whether it is write-protected
// (as if the user cleared the flag while the message shows).
class FaultySourceFiles : public DiskSourceFiles {
public:
    int failWrites = 0;
    std::set<std::string> writeProtected;
    std::string protectedUntilAsked;
    std::vector<std::string> writes;

    bool Write(const std::string& path, std::string_view bytes) override {
        writes.push_back(path);
        if (writeProtected.count(path) || path == protectedUntilAsked)
            return false;
        if (failWrites > 0) {
            --failWrites;
            return false;
        }
        return DiskSourceFiles::Write(path, bytes);
    }
    bool IsWriteProtected(const std::string& path) override {
        if (path == protectedUntilAsked) {
            protectedUntilAsked.clear();
            return true;
        }
        return writeProtected.count(path) != 0;
    }
};

class FakeDocumentWindows : public DocumentWindowsIf {
public:
    struct Window {
        FakeEditorControl editor;
        std::unique_ptr<CScintillamfcView> view;
    };

    FakeDocumentWindows(SourceFilesIf& files, PromptIf& prompt, ViewDialogsIf& dialogs)
        : files_(files), prompt_(prompt), dialogs_(dialogs) {}

    bool refuseWindows = false;
    ActiveEditStyle* editStyle = nullptr; // given to every new view
    // With a context every new view is a source view.
    SourceViewContext* sourceViews = nullptr;
    std::vector<std::string> titles; // every title change, in order
    std::vector<std::string> activated;

    CScintillamfcView* CreateView(CQorDoc& document) override {
        if (refuseWindows)
            return nullptr;
        auto window = std::make_unique<Window>();
        if (sourceViews)
            window->view =
                std::make_unique<CQorView>(document, window->editor, files_, prompt_, dialogs_, *sourceViews);
        else
            window->view = std::make_unique<CScintillamfcView>(document, window->editor, files_, prompt_, dialogs_);
        window->view->SetEditStyle(editStyle);
        CScintillamfcView* view = window->view.get();
        windows_[&document].push_back(std::move(window));
        return view;
    }
    void DestroyViews(CQorDoc& document) override { windows_.erase(&document); }
    void ActivateView(CQorDoc& document) override { activated.push_back(document.Title()); }
    void TitleChanged(CQorDoc& document) override { titles.push_back(document.Title()); }

    // The editor of the document's first window.
    FakeEditorControl& Editor(CQorDoc& document) { return windows_.at(&document).front()->editor; }
    size_t WindowCount() const { return windows_.size(); }

private:
    SourceFilesIf& files_;
    PromptIf& prompt_;
    ViewDialogsIf& dialogs_;
    std::map<CQorDoc*, std::vector<std::unique_ptr<Window>>> windows_;
};

} // namespace qor::test

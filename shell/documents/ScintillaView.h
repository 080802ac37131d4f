// The generic editor view: one editor control per view, its notifications turned into virtual
// handlers (the source view fills them in), the standard edit commands with their enable rules,
// the view commands 7101 to 7113 (margins, font and colours of the caret's style, keyword lists,
// bookmarks), the "OVR" indicator and the word marks of a double click.
//
// The view joins its document when it is made and leaves it when it goes. The control is the
// window side's (the wx view owns a WxEditorControl, tests a FakeEditorControl).
#pragma once
#include "platform/CommandRouter.h"
#include "platform/Prompt.h"
#include "shell/documents/SourceDocumentServices.h"
#include "shell/documents/SourceFiles.h"
#include "shell/editor/EditorControl.h"

#include <functional>
#include <string>

namespace qor {

class ActiveEditStyle;
class CQorDoc;

namespace cmd {
inline constexpr CommandId EditClear = 57632, EditCopy = 57634, EditCut = 57635, EditFind = 57636, EditPaste = 57637,
                           EditReplace = 57641, EditSelectAll = 57642, EditUndo = 57643, EditRedo = 57644;
inline constexpr CommandId OvertypeIndicator = 59140;
inline constexpr CommandId ViewLineNumbers = 7101, ViewFont = 7102, ViewForeground = 7103, ViewBackground = 7104,
                           ViewWordList = 7105, ViewFoldMargin = 7106, ViewMarkerMargin = 7107,
                           ViewToggleBookmark = 7108, ViewDeleteBookmark = 7109, ViewNextBookmark = 7110,
                           ViewPreviousBookmark = 7111, ViewCommand7112 = 7112, ViewCommand7113 = 7113;
} // namespace cmd

// The text of the status indicator 59140 while overtype is on.
inline constexpr const char* OvertypeIndicatorText = "OVR";

class CScintillamfcView : public CommandTarget, public IEditorListener {
public:
    CScintillamfcView(CQorDoc& document, IEditorControl& editor, SourceFilesIf& files, PromptIf& prompt,
                      ViewDialogsIf& dialogs);
    ~CScintillamfcView() override;
    CScintillamfcView(const CScintillamfcView&) = delete;
    CScintillamfcView& operator=(const CScintillamfcView&) = delete;

    CQorDoc& Document() const { return document_; }
    IEditorControl& Editor() const { return editor_; }

    // The initial update: the editor's set-up, the document's file and the fold margin. False
    // when the file cannot be read completely.
    virtual bool OnInitialUpdate();
    // The document's file changed outside: the editor is set up again and the file loaded again,
    // a read-only document staying read-only. False when the file cannot be read.
    virtual bool OnUpdate();

    // Writes the editor's text (with the file's own line ends and encoding) and marks it saved;
    // false when the file cannot be written.
    virtual bool SaveFile(const std::string& path);
    // Before a save: when the file's 8-bit encoding cannot hold what was typed, asks whether to
    // save the file `name` as UTF-8; false when the user goes back to the document instead.
    bool ConfirmFileEncoding(const std::string& name);

    // Build messages under their lines: `line` is 1-based, kind 'E' an error, 'W' a warning.
    void SetLineAnnotation(int line, char kind, const std::string& text);
    void ClearAnnotations();
    // The document took a new path: the lexer follows its extension, and when it found one the
    // style configuration is applied again for the new language.
    virtual void UpdateLexerForPath(const std::string& path);
    // The frame's style configuration, applied at the initial update and on a new language.
    void SetEditStyle(ActiveEditStyle* style) { editStyle_ = style; }

    // What the status indicator 59140 shows.
    std::string OvertypeText();

    // Opens the find (false) or the replace (true) dialog; without it Find and Replace beep.
    void SetFindTools(std::function<void(bool replace)> open) { findTools_ = std::move(open); }

    void OnEditorNotification(const EditorNotification& notification) override;

protected:
    virtual void OnCommand7112() { prompt_.Beep(); }
    virtual void OnCommand7113() { prompt_.Beep(); }
    virtual void OnFind() { OpenFindTools(false); }
    virtual void OnReplace() { OpenFindTools(true); }
    virtual void OnCharAdded(int /*character*/) {}
    virtual void OnModified(const EditorNotification& /*notification*/) {}
    virtual void OnUpdateUI(const EditorNotification& /*notification*/) {}
    virtual bool OnMarginClick(int /*margin*/, int /*modifiers*/, int /*position*/) { return false; }
    virtual bool OnMarginRightClick(int /*margin*/, int /*modifiers*/, int /*position*/) { return false; }
    virtual void OnMouseMove(int /*x*/, int /*y*/) {}
    virtual void OnHotspotDoubleClick(const EditorNotification& /*notification*/) {}
    virtual void OnHotspotClick(const EditorNotification& /*notification*/) {}
    virtual void OnAutoCSelection(const EditorNotification& /*notification*/) {}
    virtual void OnAutoCCompleted(const EditorNotification& /*notification*/) {}
    virtual void OnAutoCCharDeleted(const EditorNotification& /*notification*/) {}
    virtual void OnCallTipClick(const EditorNotification& /*notification*/) {}
    virtual void OnAutoCCancelled(const EditorNotification& /*notification*/) {}
    virtual void OnKey(const EditorNotification& /*notification*/) {}

    PromptIf& Prompt() const { return prompt_; }

private:
    void OpenFindTools(bool replace) {
        if (findTools_)
            findTools_(replace);
        else
            prompt_.Beep();
    }

    void AddEditCommands();
    void AddViewCommands();
    // The caret's 0-based line, used as the 1-based line of the bookmark operations (so the
    // bookmark goes on the line above the caret, as it always has).
    int BookmarkLine();

    CQorDoc& document_;
    IEditorControl& editor_;
    std::function<void(bool replace)> findTools_;
    SourceFilesIf& files_;
    PromptIf& prompt_;
    ViewDialogsIf& dialogs_;
    ActiveEditStyle* editStyle_ = nullptr;
    bool lineNumbersShown_ = false;
    bool foldMarginShown_ = false;
    bool markerMarginShown_ = true;
};

} // namespace qor

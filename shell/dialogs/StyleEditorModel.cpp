// The Style Editor's decisions; see StyleEditorModel.h.
#include "shell/dialogs/StyleEditorModel.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/TimerHost.h"
#include "shell/editor/EditorControl.h"
#include "shell/editor/SciConfigSource.h"
#include "shell/editor/StyleApplier.h"
#include "shell/editor/StyleLoad.h"
#include "shell/menus/FrameDynamicMenus.h"
#include "shell/styles/BuiltinStyles.h"

namespace qor {

namespace {

// Set by the control on modifications the user made (typing, paste, undo), not on SetText.
constexpr int PerformedByUser = 0x10;
constexpr const char* PreviewFace = "Courier New";
constexpr int PreviewPoints = 10;

// The brackets tell a built-in style from a style file of the same name in the window title.
std::string BuiltinTitle(const BuiltinStyle& style) {
    return std::string("[") + style.title + "]";
}

// Fonts, lexers and annotations both editors start with.
void SetUpEditors(IEditorControl& text, IEditorControl& preview) {
    preview.Init();
    text.Init();
    text.SetLexerForFile("configuration.s");
    for (IEditorControl* editor : {&text, &preview}) {
        // Every style number gets the same face and size, so the text looks uniform whichever
        // styles the lexer assigns. Line numbers keep the font they have.
        for (int style = 0; style < 256; ++style) {
            if (style == EditorStyle::LineNumber)
                continue;
            editor->SetFontName(style, PreviewFace);
            editor->SetFontSize(style, PreviewPoints);
        }
        editor->SendEditor(EditorMessage::AnnotationSetVisible, 2);
    }
    text.SetForeground(EditorStyle::AnnotationError, 0x00FFFF);
    text.SetBackground(EditorStyle::AnnotationError, 0x8080FF);
}

} // namespace

StyleEditorModel::StyleEditorModel(IEditorControl& text, IEditorControl& preview, PromptIf& prompt,
                                   FileChooserIf& chooser, TimerHostIf& timers)
    : text_(text), preview_(preview), prompt_(prompt), chooser_(chooser), timers_(timers),
      set_(std::make_unique<StylePropertySet>()) {}

// The timer's callback holds this object's address, so a pending reparse must not outlive the
// model.
StyleEditorModel::~StyleEditorModel() {
    timers_.KillTimer(this, StyleEditorReparseTimer);
}

// Looks for the chosen name among the built-in styles first and then as a .sec file in the
// configuration folder, so a built-in style wins over a file of the same name. The style is parsed
// before the sample is loaded, because the preview is drawn from the parsed set.
void StyleEditorModel::Open(const std::string& chosenName, const std::string& configFolder) {
    folder_ = configFolder;
    chosenName_ = chosenName;
    SetUpEditors(text_, preview_);
    set_->Clear();

    SciConfigSource source(&text_);
    bool read = false;
    if (const BuiltinStyle* builtin = chosenName.empty() ? nullptr : FindBuiltinStyle(chosenName)) {
        read = source.LoadFromResource(BuiltinStyleText(builtin->resource));
        title_ = BuiltinTitle(*builtin);
    } else if (!chosenName.empty()) {
        read = source.LoadFromFile(PathJoin(folder_, chosenName + ".sec"));
        title_ = chosenName;
        currentName_ = chosenName;
    }
    // Reached when no style was chosen or the chosen one could not be read; the first built-in
    // style then gives the editor something to start from.
    if (!read) {
        const BuiltinStyle& first = BuiltinStyles[0];
        read = source.LoadFromResource(BuiltinStyleText(first.resource));
        title_ = BuiltinTitle(first);
    }
    // The branches above set the bare title, so the prefix is added once here.
    title_ = "Style Editor - " + title_;
    if (read)
        parsed_ = ParseStyleSource(*set_, source, &text_);
    LoadSample();
}

// Builds the menu and also refreshes files_, the list by which Command turns a file item's id back
// into a name. The two must stay in step: the menu shown has to be the one built last.
std::vector<PopupItem> StyleEditorModel::FileMenu() {
    std::vector<PopupItem> items = {
        PopupCommand(StyleEditorCommand::Save, "Save"),
        PopupCommand(StyleEditorCommand::SaveAs, "Save as..."),
        PopupSeparator(),
    };
    for (const BuiltinStyle& style : BuiltinStyles)
        items.push_back(PopupCommand(style.command, style.title));
    // File items have a limited range of ids, so files beyond StyleEditorFileItems get no item.
    files_ = ListStyleFiles(folder_);
    if (files_.size() > StyleEditorFileItems)
        files_.resize(StyleEditorFileItems);
    if (!files_.empty()) {
        items.push_back(PopupSeparator());
        // The file at index 2 gets the id FirstFile + 2, and Command subtracts FirstFile again to
        // find it.
        for (size_t i = 0; i < files_.size(); ++i)
            items.push_back(PopupCommand(StyleEditorCommand::FirstFile + CommandId(i), files_[i]));
    }
    items.push_back(PopupSeparator());
    items.push_back(PopupCommand(StyleEditorCommand::Close, "Close"));
    return items;
}

// Runs a menu item or button. Open means that the editor stays, while Applied and Closed tell the
// caller how it ended.
StyleEditorEnd StyleEditorModel::Command(CommandId id) {
    namespace cmd = StyleEditorCommand;
    switch (id) {
    case cmd::Save:
        Save();
        return StyleEditorEnd::Open;
    case cmd::SaveAs:
        // AskName has set the current name by the time Save runs, so Save does not ask a second
        // time.
        if (AskName())
            Save();
        return StyleEditorEnd::Open;
    case cmd::SaveAndApply:
        // The chosen name changes only once the text is written, so the style to apply is one that
        // exists as a file. A cancelled or failed save keeps the editor open.
        if (!Save())
            return StyleEditorEnd::Open;
        chosenName_ = currentName_;
        return StyleEditorEnd::Applied;
    case cmd::Close:
        if (text_.IsModified()) {
            const int answer = prompt_.MessageBox("Save modified configuration?", "Configuration modified",
                                                  PromptButtons::YesNoCancel, PromptIcon::Question);
            // Yes closes only if the save succeeded; a failed write or a cancelled name dialog
            // keeps the editor open, so the edits are not lost. No goes on to close without
            // saving.
            if (answer == PromptCancel || (answer == PromptYes && !Save()))
                return StyleEditorEnd::Open;
        }
        return StyleEditorEnd::Closed;
    default:
        break;
    }
    if (id >= cmd::FirstBuiltin && id <= cmd::LastBuiltin) {
        // Each built-in style carries its own command id in the table, so the style is found by
        // search and not by its distance from FirstBuiltin.
        for (size_t i = 0; i < std::size(BuiltinStyles); ++i)
            if (BuiltinStyles[i].command == int(id))
                ShowBuiltin(int(i));
    } else if (id >= cmd::FirstFile && id <= cmd::LastFile && id - cmd::FirstFile < files_.size()) {
        // The size test above guards this index: with three files listed, FirstFile + 5 is within
        // the id range but has no name, and is ignored.
        ShowFile(files_[id - cmd::FirstFile]);
    }
    return StyleEditorEnd::Open;
}

void StyleEditorModel::ShowBuiltin(int index) {
    const BuiltinStyle& style = BuiltinStyles[index];
    SciConfigSource source(&text_);
    // Nothing has changed yet at this point, so an unreadable style leaves the former text, title
    // and name in place.
    if (!source.LoadFromResource(BuiltinStyleText(style.resource)))
        return;
    title_ = "Style Editor - " + BuiltinTitle(style);
    // A built-in style has no file. With the name empty, Save asks for one instead of writing over
    // the file shown before.
    currentName_.clear();
    text_.AnnotationClearAll();
    parsed_ = ParseStyleSource(*set_, source, &text_);
    UpdatePreview();
}

// Takes the same steps as ShowBuiltin, but keeps the file's name as the current one, so that Save
// writes back to that file.
void StyleEditorModel::ShowFile(const std::string& name) {
    SciConfigSource source(&text_);
    if (!source.LoadFromFile(PathJoin(folder_, name + ".sec")))
        return;
    title_ = "Style Editor - " + name;
    currentName_ = name;
    text_.AnnotationClearAll();
    parsed_ = ParseStyleSource(*set_, source, &text_);
    UpdatePreview();
}

// Only settles the name under which Save will write; nothing is written here. When it returns
// false the current name is unchanged.
bool StyleEditorModel::AskName() {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Save;
    request.title = "Save As";
    request.filters = {{"Editor Configuration (*.sec)", "*.sec"}};
    request.defaultExtension = "sec";
    request.folder = folder_;
    request.fileName = currentName_;
    request.confirmOverwrite = true;
    const std::optional<std::string> chosen = chooser_.ChooseFile(request);
    if (!chosen)
        return false;
    // Whatever folder was chosen, configurations live in the configuration folder.
    const std::string file = PathFileName(*chosen);
    // Cuts at the first dot, so "dark.v2.sec" gives "dark". A name such as ".sec" leaves nothing
    // and counts as cancelled.
    const std::string name = file.substr(0, file.find('.'));
    if (name.empty())
        return false;
    currentName_ = name;
    return true;
}

// Asks for a name only when there is none yet, and returns true only when the text is on disk.
// Command relies on this before it applies a style or closes.
bool StyleEditorModel::Save() {
    if (currentName_.empty() && !AskName())
        return false;
    std::string text;
    if (!text_.GetTextString(text))
        return false;
    // Going to LF first and then to CR LF gives uniform line ends even for mixed text, without
    // doubling a CR that is already there.
    if (!ReplaceFileContents(PathJoin(folder_, currentName_ + ".sec"), LfToCrLf(CrLfToLf(text))))
        return false;
    // Set only after the write has succeeded, because Close uses the modified state to decide
    // whether to ask.
    text_.SetSavePoint();
    return true;
}

void StyleEditorModel::ChooseSample(StyleSample sample) {
    sample_ = sample;
    LoadSample();
}

// Replaces the preview's text and then styles it again, since the new sample may need the other
// lexer.
void StyleEditorModel::LoadSample() {
    SciConfigSource sample;
    sample.LoadFromResource(
        BuiltinStyleText(sample_ == StyleSample::Asm ? StyleResource::AsmSample : StyleResource::CSample));
    sample.StripCR();
    preview_.SetText(sample.Text());
    UpdatePreview();
}

void StyleEditorModel::UpdatePreview() {
    // Without a parsed set the styling is left alone, so the preview is not drawn from an empty or
    // partial one.
    if (!parsed_)
        return;
    // The lexer choice brings the fold and preprocessor properties with it.
    preview_.SetLexerForFile(sample_ == StyleSample::Asm ? "sample.s" : "sample.c");
    // The properties are chosen by the preview's language name, so the lexer must be set before
    // this call. Colourise follows so that the sample is shown with the new settings.
    ApplyEditorProperties(*set_, preview_, preview_.GetLanguageName());
    preview_.Colourise();
    // This method runs again after each parse, so the old annotations go first. One of each kind
    // is then added to show how the style draws them.
    preview_.AnnotationClearAll();
    preview_.AnnotationSetText(2, "Annotation: Information", EditorStyle::AnnotationOther);
    preview_.AnnotationSetText(4, "Annotation: Warning", EditorStyle::AnnotationWarning);
    preview_.AnnotationSetText(6, "Annotation: Error", EditorStyle::AnnotationError);
}

// Timer callback that follows the user's typing. The timer is stopped first, so another run needs
// another edit.
void StyleEditorModel::Reparse() {
    timers_.KillTimer(this, StyleEditorReparseTimer);
    // The set is emptied and the flag dropped together: if the text cannot be loaded below,
    // UpdatePreview will not work from the emptied set.
    set_->Clear();
    parsed_ = false;
    text_.AnnotationClearAll();
    SciConfigSource source(&text_);
    if (!source.LoadFromEditor(text_))
        return;
    // Parsed in place: the text stays as typed, with its undo history.
    parsed_ = ParseStyleSource(*set_, source, nullptr);
    UpdatePreview();
}

void StyleEditorModel::OnTextNotification(const EditorNotification& notification) {
    // Only the user's own edits start the timer. Text put in by Open, ShowBuiltin or ShowFile is
    // parsed by those methods themselves.
    if (notification.code == EditorNotify::Modified && (notification.modificationType & PerformedByUser))
        timers_.SetTimer(this, StyleEditorReparseTimer, StyleEditorReparseDelay, [this] { Reparse(); });
}

void StyleEditorModel::OnPreviewNotification(const EditorNotification& notification) {
    switch (notification.code) {
    case EditorNotify::DoubleClick:
        // A double click that selects nothing leaves the present highlight as it is.
        if (const std::string word = preview_.GetSelectedText(); !word.empty())
            preview_.HighlightWord(word);
        break;
    case EditorNotify::Modified:
        // Modified is also sent for changes that leave the text alone, such as styling; only
        // inserted or deleted text drops the word highlight.
        if (notification.modificationType & (EditorModification::InsertText | EditorModification::DeleteText))
            preview_.ClearWordHighlight();
        break;
    case EditorNotify::UpdateUI:
        preview_.MatchBraces();
        break;
    case EditorNotify::MarginClick:
        if (notification.margin == 2)
            preview_.ToggleFoldAt(notification.margin, notification.position);
        break;
    default:
        break;
    }
}

} // namespace qor

// What the Style Editor decides, without a window: the configuration text in one editor, a C or
// assembler sample styled by it in another, the text re-read a quarter second after the last
// edit, the File menu of saves, built-in configurations and the folder's ".sec" files, and the
// questions on close. The dialog forwards its editors' notifications and menu commands here and
// ends as the answer says.
//
// The current name and the title always name the configuration whose text is shown, also when
// that text does not parse, so that a Save never writes one configuration's text under another's
// name.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/menus/PopupMenuModel.h"
#include "shell/styles/StylePropertySet.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class FileChooserIf;
class IEditorControl;
class PromptIf;
class TimerHostIf;
struct EditorNotification;

namespace StyleEditorCommand {
inline constexpr CommandId FirstBuiltin = 7201;
inline constexpr CommandId LastBuiltin = 7209;
inline constexpr CommandId FirstFile = 7270;
inline constexpr CommandId LastFile = 7289;
inline constexpr CommandId Save = 7296;
inline constexpr CommandId SaveAs = 7297;
inline constexpr CommandId SaveAndApply = 7298;
inline constexpr CommandId Close = 7299;
} // namespace StyleEditorCommand

// The timer of the re-read after an edit, and its delay.
inline constexpr uint32_t StyleEditorReparseTimer = 7292;
inline constexpr uint32_t StyleEditorReparseDelay = 250;
// How many style files the File menu lists.
inline constexpr size_t StyleEditorFileItems = 19;

enum class StyleSample { C, Asm };

// How a command leaves the dialog; the numbers are the dialog's end codes.
enum class StyleEditorEnd { Open = -1, Closed = 0, Applied = 1, Cancelled = 2 };

class StyleEditorModel {
public:
    // `text` holds the configuration, `preview` the sample; both outlive the model.
    StyleEditorModel(IEditorControl& text, IEditorControl& preview, PromptIf& prompt, FileChooserIf& chooser,
                     TimerHostIf& timers);
    ~StyleEditorModel();
    StyleEditorModel(const StyleEditorModel&) = delete;
    StyleEditorModel& operator=(const StyleEditorModel&) = delete;

    // Sets the editors up and shows the configuration `chosenName` names (a built-in key or a
    // file of `configFolder`); one that cannot be read gives way to the first built-in one.
    void Open(const std::string& chosenName, const std::string& configFolder);

    const std::string& Title() const { return title_; }
    // The file name the next Save writes (without folder and ".sec"); empty for a built-in one.
    const std::string& CurrentName() const { return currentName_; }
    // After Save and Apply: the name the frame applies.
    const std::string& ChosenName() const { return chosenName_; }
    bool Parsed() const { return parsed_; }
    StyleSample Sample() const { return sample_; }

    // The File popup as it opens: the folder is listed again.
    std::vector<PopupItem> FileMenu();
    StyleEditorEnd Command(CommandId id);
    // Escape and the close box end at once; unsaved edits are dropped.
    StyleEditorEnd Escape() { return StyleEditorEnd::Cancelled; }
    void ChooseSample(StyleSample sample);

    void OnTextNotification(const EditorNotification& notification);
    void OnPreviewNotification(const EditorNotification& notification);
    // What the re-read timer runs.
    void Reparse();

private:
    bool Save();
    bool AskName();
    void ShowBuiltin(int index);
    void ShowFile(const std::string& name);
    void LoadSample();
    void UpdatePreview();

    IEditorControl& text_;
    IEditorControl& preview_;
    PromptIf& prompt_;
    FileChooserIf& chooser_;
    TimerHostIf& timers_;
    std::unique_ptr<StylePropertySet> set_;
    std::string folder_;
    std::string currentName_;
    std::string chosenName_;
    std::string title_;
    std::vector<std::string> files_;
    StyleSample sample_ = StyleSample::C;
    bool parsed_ = false;
};

} // namespace qor

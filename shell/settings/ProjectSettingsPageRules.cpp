// What a click or a finished edit does on the Link, C, Output, Advanced and Cxxx pages: the fields
// a choice fills, empties, enables or locks, the choosers of library and image files, the header
// of an embedded image fixing the Link page's addresses, and the AES key with its eFuse file.
#include "common/Key128.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SemicolonLists.h"
#include "platform/Prompt.h"
#include "shell/settings/AesKeyDisplay.h"
#include "shell/settings/ProjectSettings.h"
#include "shell/settings/ProjectSettingsText.h"

namespace qor {

using namespace settings;

namespace {

// Turns clicks into texts and enabled states on form_; the configuration mostly just supplies
// values to show again, and OptimDebug is the one handler here that writes to it. Browsing for an
// image, leaving its file field and clearing its box all lead to ShowEmbeddedImageInfo, which
// reads the image header and lets its nonzero addresses take over the Link page.
// UpdateAdvancedControlStates then settles which controls stay usable, and it has to run after the
// boxes it reads have changed.
const char* ImageKindText(int32_t kind) {
    switch (kind) {
    case 1:
        return "Startup Image";
    case 2:
        return "Bootloader";
    case 3:
        return "Fixed Data";
    default:
        return "";
    }
}

} // namespace

// Unticking empties the field instead of bringing back an earlier address.
void ProjectSettings::AutoLocateClicked(uint32_t box, uint32_t field) {
    const bool automatic = form_->Checked(box);
    form_->SetText(field, automatic ? "----" : "");
    form_->Enable(field, !automatic);
}

void ProjectSettings::CodeUseDefaultClicked() {
    SettingsForm& f = *form_;
    const bool byDefault = f.Checked(IdCodeUseDefault);
    if (byDefault) {
        f.SetText(IdCode, "0400");
        f.SetText(IdCodePage, "0000");
    }
    f.Enable(IdCode, !byDefault);
    f.Enable(IdCodePage, workProfile_.IsCxxx() && !byDefault);
}

void ProjectSettings::XdataAfterCodeClicked() {
    SettingsForm& f = *form_;
    const bool after = f.Checked(IdXdataAfterCode);
    // Unticking shows the configuration's address again, so a value typed before the tick is lost.
    const int32_t xdata = model_.Configuration().Xdata;
    f.SetText(IdXdataPage, after ? "0000" : HighWordText(xdata));
    f.SetText(IdXdata, after ? "----" : LowWordText(xdata));
    f.Enable(IdXdataPage, !after);
    f.Enable(IdXdata, !after);
}

void ProjectSettings::StackChoiceClicked() {
    SettingsForm& f = *form_;
    const ProjectConfiguration& config = model_.Configuration();
    // Index 1 is the choice by size. The field not in use is locked on "----", and the other is
    // refilled from the configuration, not from what was typed earlier.
    const bool bySize = f.RadioIndex(StackRadios) == 1;
    f.SetText(IdStackTop, bySize ? "----" : LowWordText(config.XdataStack));
    f.SetText(IdStackSize, bySize ? LowWordText(config.StackSize) : "----");
    f.Enable(IdStackTop, !bySize);
    f.Enable(IdStackSize, bySize);
}

void ProjectSettings::LinkSetDefaults() {
    ResetLinkAndCDefaults();
}

void ProjectSettings::AddLibraries() {
    const std::string& projectDir = model_.State().ProjectDir;
    std::vector<std::string> folders;
    SplitSemicolonList(form_->Text(IdLibraryFolders), folders);
    // The first folder in the General page's field, stored or not, is where the chooser opens and
    // also the base passed to SettingsFileText for the picked files.
    const std::string folder =
        folders.empty() ? projectDir : SettingsAbsoluteFolder(model_.Variables().Expanded(folders.front()), projectDir);
    std::string text = form_->Text(IdLibraries);
    for (const std::string& file : choosers_.ChooseLibraryFiles(folder)) {
        // The separator is added only once there is text, so two files picked into an empty field
        // are joined as "a.lib; b.lib", with nothing in front.
        if (!text.empty())
            text += "; ";
        text += SettingsFileText(file, folder);
    }
    form_->SetText(IdLibraries, text);
}

// Returns true once the dialog's result is stored. The result goes into the configuration at once,
// not to the form; without an optimiser, or when the dialog returns false, nothing changes.
bool ProjectSettings::OptimDebug() {
    if (!optimiser_)
        return false;
    ProjectConfiguration& config = model_.Configuration();
    OptimOptions options = OptimOptionsFromConfiguration(config);
    if (!optimiser_->RunOptimiserDialog(options))
        return false;
    // Only the switches and the listing choice come from the dialog.
    ProjectConfiguration chosen = config;
    // The options go into a scratch copy, so that anything else StoreOptimOptions sets stays out
    // of the real configuration.
    StoreOptimOptions(options, chosen);
    config.OptimizerDebug = chosen.OptimizerDebug;
    config.ShowOriginalCode = chosen.ShowOriginalCode;
    // -1 matches none of the optimizer radios, whose indexes run from 0 to 4.
    config.COptimizationLevel = -1;
    return true;
}

// Signature 4B45, fill FFFF and mode 1 are what CheckOutputPage calls a standard binary file. The
// version field is not touched, so a malformed version still brings a warning.
void ProjectSettings::OutputSetDefaults() {
    SettingsForm& f = *form_;
    f.SetText(IdSignature, "4B45");
    for (uint32_t id : {IdDfuVendor, IdDfuProduct, IdDfuId})
        f.SetText(id, "0000");
    f.SetText(IdDfuLoadAddress, "00000000");
    f.SetText(IdSplitAddress, "4000");
    f.Enable(IdSplitAddress, workProfile_.IsB7x0());
    f.SetText(IdFill, "FFFF");
    f.SetRadio(OutputModeRadios, 1);
    CheckOutputPage();
}

void ProjectSettings::LibraryModeClicked() {
    // Library mode starts in the legacy format.
    form_->SetChecked(IdLegacyLibrary, form_->Checked(IdLibraryModeBox));
    UpdateAdvancedControlStates();
}

void ProjectSettings::EmbedImageClicked() {
    SettingsForm& f = *form_;
    if (f.Checked(IdEmbedImage)) {
        BrowseImage();
        // A cancelled chooser with no file in the field takes the tick back, since a ticked box
        // without an image would keep the library and bootloader boxes locked.
        if (f.Text(IdImageFile).empty())
            f.SetChecked(IdEmbedImage, false);
        UpdateAdvancedControlStates();
        return;
    }
    f.SetText(IdImageFile, "");
    // Without an image nothing holds the Link page's fields any longer.
    ShowEmbeddedImageInfo("");
}

void ProjectSettings::BrowseImage() {
    const std::string& projectDir = model_.State().ProjectDir;
    const std::string& text = form_->Text(IdImageFile);
    const std::string start = text.empty() ? projectDir : PathMakeAbsolute(projectDir, text);
    // Cancelling leaves the current image and the addresses it fixes as they are.
    if (const std::optional<std::string> chosen = choosers_.ChooseImageFile(start))
        ShowEmbeddedImageInfo(*chosen);
}

void ProjectSettings::ImageFileFocusLost() {
    const std::string& text = form_->Text(IdImageFile);
    // An empty field is passed on as an empty path, which stands for no image and frees the
    // addresses.
    ShowEmbeddedImageInfo(text.empty() ? std::string() : PathMakeAbsolute(model_.State().ProjectDir, text));
}

// The display text is derived from the key field, so code that sets the key calls this afterwards.
void ProjectSettings::AesKeyChanged() {
    form_->SetText(IdAesKeyDisplay, AesKeyDisplayText(form_->Text(IdAesKey)));
}

void ProjectSettings::RandomizeKey() {
    Key128 key;
    // On failure the key field keeps its old text.
    if (!key.Randomize(0)) {
        services_.prompt.MessageBox("No random key could be made: the system's random source failed", "Randomize",
                                    PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    form_->SetText(IdAesKey, key.Format('-', false));
    AesKeyChanged();
}

void ProjectSettings::MakeEfuFile() {
    Key128 key;
    const std::string& text = form_->Text(IdAesKey);
    // The order of the tests matters: IsHidden is asked only about a key that Parse has accepted.
    if (text.empty() || !key.Parse(text) || key.IsHidden()) {
        services_.prompt.MessageBox("Please enter a valid, non secured AES key to generate the EFU file",
                                    "Invalid or not set AES key", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    const ProjectConfiguration& config = model_.Configuration();
    // The file's name, folder and content are handed over together; the name comes from the stored
    // HexFile, not from the Output page's field.
    choosers_.ShowEfuFile(
        {EfuFileName(config.HexFile), config.TargetDir, EfuFileText(model_.State().ProjectName, key.Format(0, true))});
}

void ProjectSettings::ShowEmbeddedImageInfo(const std::string& path) {
    SettingsForm& f = *form_;
    // Without a path the header is all zeros, and a zero means that the image fixes no address
    // there. The same code therefore both locks and unlocks the Link page's fields.
    const std::array<int32_t, 4> header =
        path.empty() ? std::array<int32_t, 4>{} : services_.imageCheck.ReadImageHeader(path, workProfile_, true);
    const int32_t codeSetting = model_.Configuration().CodeSetting;
    f.SetText(IdImageKind, ImageKindText(header[ImageHeaderField::Kind]));
    f.SetText(IdImageFile, SettingsFileText(path, model_.State().ProjectDir));

    const int32_t idata = header[ImageHeaderField::Idata];
    f.SetReadOnly(IdIdata, idata != 0);
    f.Enable(IdIdataAuto, idata == 0);
    if (idata != 0)
        f.SetText(IdIdata, HexString2(static_cast<uint32_t>(idata)));

    const int32_t code = header[ImageHeaderField::Code];
    if (code != 0) {
        f.SetText(IdCode, HexString4(static_cast<uint32_t>(code)));
        f.Enable(IdCode, false);
        f.Enable(IdCodeUseDefault, false);
    } else {
        f.SetText(IdCode, codeSetting == -1 ? "0400" : HexString4(static_cast<uint32_t>(codeSetting)));
    }
    // Runs after the CODE block because it sets the enabled state of the same controls again,
    // going by the image box. That box must already have its final tick.
    UpdateAdvancedControlStates();

    const int32_t xdata = header[ImageHeaderField::Xdata];
    f.SetReadOnly(IdXdata, xdata != 0);
    f.SetReadOnly(IdXdataPage, xdata != 0);
    f.Enable(IdXdataAfterCode, xdata == 0);
    if (xdata != 0) {
        f.SetChecked(IdXdataAfterCode, false);
        f.SetText(IdXdata, LowWordText(xdata));
        f.SetText(IdXdataPage, HighWordText(xdata));
        // Enabled but read-only: an earlier tick on XDATA after code may have disabled the fields,
        // and now they show the image's address without taking edits. A header value of 0x00081000
        // is split into 0008 and 1000.
        f.Enable(IdXdata, true);
        f.Enable(IdXdataPage, true);
    }
    // The Link defaults would write over IDATA and XDATA, so the button is off while the image
    // fixes either one.
    f.Enable(IdLinkSetDefaults, idata == 0 && xdata == 0);
}

} // namespace qor

// The frame of the settings dialog: tabs, page visibility, the buttons, the configuration list
// and the destination folder. The pages' own rules are in ProjectSettingsGeneral.cpp and
// ProjectSettingsPageValues.cpp, change detection and the apply in ProjectSettingsChanges.cpp and
// ProjectSettingsApply.cpp.
#include "shell/settings/ProjectSettings.h"

#include "common/ChipClasses.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "platform/DialogResources.h"
#include "platform/DialogTemplateReader.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "shell/settings/ProjectSettingsText.h"

#include <algorithm>

namespace qor {

using namespace settings;

namespace {

// The flag of chip rows whose chip has a USB crystal fuse.
constexpr uint32_t UsbXtalFlag = 0x800;

} // namespace

// The parts are kept as references and one pointer, so all of them must outlive this object.
ProjectSettings::ProjectSettings(ProjectSettingsParts parts)
    : model_(parts.model), services_(parts.services), choosers_(parts.choosers), results_(parts.results),
      optimiser_(parts.optimiser) {}

// The order counts: the form must exist before anything is filled, the boards must be read before
// the load looks up the configuration's board, and the chip tab flag must be set before the strip
// is built from it.
bool ProjectSettings::InitDialog() {
    form_ = SettingsForm::FromTemplates(FrameTemplate, PageTemplates(), error_);
    if (!form_)
        return false;
    std::string caption;
    if (auto bytes = FindDialogTemplate(FrameTemplate))
        caption = DialogTemplateReader(*bytes).CaptionText();
    boards_ = services_.boards.Boards();

    const ProjectState& state = model_.State();
    chipTabPresent_ = HasChipPage(model_.Configuration().Profile.Cpu().familyCode);
    InsertTabs();
    form_->ClearItems(IdConfigList);
    for (const std::string& name : state.ConfigurationNames)
        form_->AddItem(IdConfigList, name);
    FillFixedLists();
    LoadSettingsIntoControls();
    title_ = caption + " - " + state.ProjectName;
    return true;
}

void ProjectSettings::InsertTabs() {
    tabs_.clear();
    for (const char* text : TabTexts(chipTabPresent_))
        tabs_.emplace_back(text);
}

bool ProjectSettings::LibraryModeTicked() const {
    return form_->Checked(IdLibraryModeBox);
}

// 0 is library mode off, 1 the legacy kind, 2 the other kind. The legacy box has no effect while
// the mode is off.
int32_t ProjectSettings::LibraryModeValue() const {
    if (!LibraryModeTicked())
        return 0;
    return form_->Checked(IdLegacyLibrary) ? 1 : 2;
}

// Shows the model's current configuration in the form and restarts the working profile and board
// from it, dropping edits not yet applied. It runs at the start, after a successful apply and
// after each configuration command that changes the current one.
void ProjectSettings::LoadSettingsIntoControls() {
    const ProjectState& state = model_.State();
    const ProjectConfiguration& config = model_.Configuration();
    const auto& names = state.ConfigurationNames;
    auto current = std::find(names.begin(), names.end(), state.CurrentConfigName);
    form_->Select(IdConfigList, current == names.end() ? -1 : int(current - names.begin()));

    // SetChipTabPresent does nothing when the state is unchanged, so the tab is taken out first
    // and put back if the new family has one. A page that has no tab in the shorter strip falls
    // back to General on the way.
    if (chipTabPresent_)
        SetChipTabPresent(false);
    SetChipTabPresent(HasChipPage(config.Profile.Cpu().familyCode));
    form_->SetText(IdDestination, SettingsFolderText(config.TargetDir, state.ProjectDir));

    workProfile_ = config.Profile;
    workBoard_.reset();
    // The legacy name serves only when no board name is stored. The search below compares it with
    // both names of each board, and a board not in the list leaves workBoard_ empty.
    const std::string& boardName = config.BoardName.empty() ? config.BoardLegacyName : config.BoardName;
    if (!boardName.empty())
        for (const BoardMatch& board : boards_)
            if (StrEqualNoCase(board.name, boardName) || StrEqualNoCase(board.legacyName, boardName)) {
                workBoard_ = board;
                break;
            }
    form_->SelectPrefix(IdChip, workProfile_.Cpu().name);
    ShowProfileAndBoardText();

    LoadGeneralPage();
    LoadCompilerPages();
    LoadLinkPage();
    LoadAdvancedPage();
    FillTargetCombos(true);
    LoadChipPages();
    LoadOutputPage();
    model_.SetCurrentConfigName(state.CurrentConfigName);
    ShowCurrentPage();
    // Must stay last: whatever a load step changes after the snapshot would count as an edit by
    // the user.
    Snapshot();
}

void ProjectSettings::Snapshot() {
    stored_ = form_->Values();
    storedLibraryMode_ = LibraryModeValue();
}

void ProjectSettings::SetChipTabPresent(bool present) {
    if (present == chipTabPresent_)
        return;
    chipTabPresent_ = present;
    InsertTabs();
    // The tab strip moves under the current page; the page keeps its tab where it still has one.
    currentTab_ = TabOfPage(currentPage_, present);
    if (currentTab_ < 0) {
        currentTab_ = 0;
        currentPage_ = GeneralPage;
    }
    ShowCurrentPage();
}

void ProjectSettings::SelectTab(int tab) {
    currentTab_ = tab;
    // The tab number alone does not give the page; the presence of the chip tab and the chip
    // family count too.
    currentPage_ = PageOfTab(tab, chipTabPresent_, workProfile_.Cpu().familyCode);
    CheckOutputPage();
    ShowCurrentPage();
}

// Works out visibility and enabling afresh from the form and the working profile, so it can be
// called after any change. A tab number outside the strip falls back to General.
void ProjectSettings::ShowCurrentPage() {
    SettingsForm& f = *form_;
    if (currentTab_ < 0 || size_t(currentTab_) >= tabs_.size()) {
        currentTab_ = 0;
        currentPage_ = GeneralPage;
    }
    const int32_t family = workProfile_.Cpu().familyCode;
    const bool lib = LibraryModeTicked();
    // The range test relies on the chip pages having consecutive numbers from B7x0Page to
    // CxxxPage.
    const bool chipPage = currentPage_ >= B7x0Page && currentPage_ <= CxxxPage;
    const uint32_t libraryLabels[] = {IdLinkLibraryMode, IdOutputLibraryMode, IdB7x0LibraryMode,
                                      IdCxxxLibraryMode, IdA43xLibraryMode,   IdCLibraryMode};
    // In library mode these pages have nothing to set, so the whole page is hidden and one label
    // stands in its place. shownPage_ becomes -1, which also skips the page rules further down,
    // while currentPage_ keeps the page for when the mode ends.
    if (lib && (currentPage_ == LinkPage || currentPage_ == OutputPage || currentPage_ == CPage || chipPage)) {
        f.ShowPage(-1);
        shownPage_ = -1;
        uint32_t label = IdCLibraryMode;
        if (currentPage_ == LinkPage)
            label = IdLinkLibraryMode;
        else if (currentPage_ == OutputPage)
            label = IdOutputLibraryMode;
        else if (chipPage)
            label = family == FamilyCodeA43x   ? IdA43xLibraryMode
                    : family == FamilyCodeCxxx ? IdCxxxLibraryMode
                                               : IdB7x0LibraryMode;
        f.Show(label, true);
    } else {
        f.ShowPage(currentPage_);
        shownPage_ = currentPage_;
        FillTargetCombos(false);
        for (uint32_t label : libraryLabels)
            f.Show(label, false);
    }
    // The crystal box shows only for chips whose row carries the flag: flags 0x0C00 contain 0x800
    // and show it, 0x0400 hides it.
    if (shownPage_ == B7x0Page && family == FamilyCodeB7x0)
        f.Show(IdUsbXtal, (workProfile_.Cpu().flags & UsbXtalFlag) != 0);
    if (shownPage_ == CxxxPage)
        UpdateMemoryControlStates();
    if (shownPage_ == LinkPage) {
        // The code address can be typed only when neither an embedded image nor the default fixes
        // it. The page field follows the same rule on Cxxx chips.
        const bool codeFree = !f.Checked(IdEmbedImage) && !f.Checked(IdCodeUseDefault);
        f.Enable(IdCode, codeFree);
        if (family == FamilyCodeCxxx)
            f.Enable(IdCodePage, codeFree);
    }
    if (shownPage_ == AdvancedPage)
        for (uint32_t id : BootloaderControls)
            f.Show(id, family == FamilyCodeB7x0);
    // Library mode hides the chip and board controls here; otherwise they are left as ShowPage
    // made them, apart from the defaults button, which follows showSetDefaults_.
    if (shownPage_ == GeneralPage) {
        for (uint32_t id : {IdSetDefaults, IdChip, IdChipLabel, IdCodeMapping, IdCodeMappingLabel, IdBoard,
                            IdBoardLabel, IdProfileText})
            if (lib)
                f.Show(id, false);
        f.Show(IdGeneralLibraryMode, lib);
        if (!lib)
            f.Show(IdSetDefaults, showSetDefaults_);
    }
    f.Show(IdOptimDebug, false);
    f.Enable(IdChip, !lib);
    f.Enable(IdImageFile, !lib);
    f.Enable(IdDebugTrace, !lib);
    // Row 0 makes the apply store both debugging and trace as off, since it reads row 1 as
    // debugging and row 2 or above as both.
    if (lib)
        f.Select(IdDebugTrace, 0);
    for (uint32_t id : {IdLibraryFile, IdLibraryVersion, IdLegacyLibrary})
        f.Enable(id, lib);
}

bool ProjectSettings::Ok() {
    return ValidateAndApplySettings(false);
}

// The result can be dropped: the dialog stays open either way, and a failed check has already
// shown its message and its field.
void ProjectSettings::Apply() {
    ValidateAndApplySettings(false);
}

void ProjectSettings::SaveAndReload(bool keepConfigName) {
    SaveProject(model_, services_);
    ProjectLoader(model_, services_).LoadProject(keepConfigName, true, false);
}

// The edits are applied first because the new configuration starts as a copy of the current one in
// memory. A No to the save question or a failed check ends the command before the name is asked
// for.
void ProjectSettings::NewConfiguration() {
    if (!ValidateAndApplySettings(true))
        return;
    ProjectState& state = model_.State();
    const std::optional<NewConfigAnswer> answer =
        choosers_.NewConfiguration(state.ConfigurationNames, state.ProjectDir);
    if (!answer)
        return;
    model_.SetCurrentConfigName(answer->name);
    model_.SetTargetDir(answer->folder);
    state.ConfigurationNames.push_back(answer->name);
    form_->AddItem(IdConfigList, answer->name);
    form_->Select(IdConfigList, int(state.ConfigurationNames.size()) - 1);
    // Everything else of the new configuration is that of the one it was made from; the load
    // that follows the save brings the list of configurations and the file's lines up to date.
    SaveAndReload(true);
    LoadSettingsIntoControls();
}

void ProjectSettings::DeleteConfiguration() {
    ProjectState& state = model_.State();
    if (state.ConfigurationNames.size() <= 1)
        return;
    // A copy, because the current name changes below while the old one is still needed to take it
    // out of the list.
    const std::string deleted = state.CurrentConfigName;
    if (services_.prompt.MessageBox("Configuration " + deleted + " will be removed from project\nAre you sure?", "",
                                    PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return;
    // Picks the neighbour to go on with: the row above, or row 1 when the first is deleted.
    // Deleting row 2 goes to row 1, deleting row 0 also goes to row 1. No selection counts as row
    // 0, and the test for at least two names keeps row 1 in range.
    const int index = std::max(0, form_->Selection(IdConfigList));
    const std::string next = form_->Control(IdConfigList).items[size_t(index == 0 ? 1 : index - 1)];
    model_.SetCurrentConfigName(next);
    // The file still holds the deleted configuration during this load, so its name is taken out of
    // the list afterwards and before the save.
    ProjectLoader(model_, services_).LoadProject(true, true, false);
    auto& names = state.ConfigurationNames;
    names.erase(std::remove(names.begin(), names.end(), deleted), names.end());
    form_->ClearItems(IdConfigList);
    for (const std::string& name : names)
        form_->AddItem(IdConfigList, name);
    SaveAndReload(true);
    LoadSettingsIntoControls();
}

// A row outside the list and the row already being edited are ignored. Otherwise the edits are
// applied first, and the new configuration is loaded only if that succeeds.
void ProjectSettings::SelectConfiguration(int index) {
    ProjectState& state = model_.State();
    const SettingsControl& list = form_->Control(IdConfigList);
    if (index < 0 || size_t(index) >= list.items.size() || list.items[size_t(index)] == state.CurrentConfigName)
        return;
    const std::string chosen = list.items[size_t(index)];
    // The list shows the configuration being edited until its settings are safe.
    auto current = std::find(list.items.begin(), list.items.end(), state.CurrentConfigName);
    form_->Select(IdConfigList, current == list.items.end() ? -1 : int(current - list.items.begin()));
    if (!ValidateAndApplySettings(true))
        return;
    form_->Select(IdConfigList, index);
    model_.SetCurrentConfigName(chosen);
    ProjectLoader(model_, services_).LoadProject(true, true, false);
    // Switching counts as a change of libraries, without comparing the two configurations' lists.
    librariesChanged_ = true;
    LoadSettingsIntoControls();
}

// Tidies the typed folder and offers to create it. "out/my build" becomes "out\my_build\" before
// the check on disk.
void ProjectSettings::DestinationFocusLost() {
    const ProjectState& state = model_.State();
    const ProjectConfiguration& config = model_.Configuration();
    std::string text = form_->Text(IdDestination);
    std::replace(text.begin(), text.end(), '/', '\\');
    // The apply takes blanks as '_'; the folder made here must be the one it will use.
    std::replace(text.begin(), text.end(), ' ', '_');
    // Absolute paths are compared without regard to case, so a different spelling of the stored
    // folder asks nothing.
    if (StrEqualNoCase(SettingsAbsoluteFolder(text, state.ProjectDir), SettingsAbsoluteFolder(config.TargetDir, "")))
        return;
    if (text.empty()) {
        form_->SetText(IdDestination, SettingsFolderText(config.TargetDir, state.ProjectDir));
        return;
    }
    if (text.back() != '\\')
        text += '\\';
    form_->SetText(IdDestination, text);
    const std::string folder = SettingsAbsoluteFolder(text, state.ProjectDir);
    if (services_.files.IsFolder(folder))
        return;
    // A No puts the stored folder back. If the creation below fails, the typed text stays in the
    // field and only a message is shown.
    if (services_.prompt.MessageBox(text + " does not exist, create?", "", PromptButtons::YesNo,
                                    PromptIcon::Question) != PromptYes) {
        form_->SetText(IdDestination, SettingsFolderText(config.TargetDir, state.ProjectDir));
        return;
    }
    if (!CreateFolderPath(folder))
        services_.prompt.MessageBox(folder, " folder creation failed", PromptButtons::Ok, PromptIcon::Error);
}

void ProjectSettings::BrowseDestination() {
    const std::string& projectDir = model_.State().ProjectDir;
    const std::optional<std::string> chosen = choosers_.ChooseFolder(projectDir);
    if (!chosen)
        return;
    std::string folder = *chosen;
    // The chosen folder gets a closing separator before it is turned into the text to show. Cancel
    // leaves the field alone.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    form_->SetText(IdDestination, SettingsFolderText(folder, projectDir));
}

} // namespace qor

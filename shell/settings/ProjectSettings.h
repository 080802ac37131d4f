// The Project Settings dialog (template 201) without its window: the current configuration of
// the open project loaded into the form of the frame and its nine pages, the tab strip with its
// "Chip-Features" tab, the rules that show, hide and enable controls, the configuration commands
// (switch, New..., Delete), the destination folder, change detection and the apply.
//
// Nothing reaches the configuration while the user edits. An apply builds the new settings on a
// copy of the configuration and checks every field; only when all checks passed does the copy
// replace the configuration, and the project file is written at once (CommitConfiguration). A
// failed apply therefore changes nothing in memory or on disk.
//
// The wx dialog (shell/wx/settings/ProjectSettingsDialog) copies the form into its controls after each
// call here and the user's input back before each.
#pragma once
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"
#include "shell/services/OptimiserServiceIf.h"
#include "shell/settings/EfuFile.h"
#include "shell/settings/ProjectSettingsPages.h"
#include "shell/settings/SettingsForm.h"

#include <optional>
#include <string>
#include <vector>

namespace qor {

struct NewConfigAnswer {
    std::string name;
    std::string folder; // absolute, ending with a separator
};

// The dialogs the settings dialog opens on top of itself.
class SettingsChoosersIf {
public:
    virtual ~SettingsChoosersIf() = default;
    // The folder chooser starting at `start`; none after Cancel.
    virtual std::optional<std::string> ChooseFolder(const std::string& start) = 0;
    // New Configuration (198); none after Cancel. The folder exists after OK.
    virtual std::optional<NewConfigAnswer> NewConfiguration(const std::vector<std::string>& names,
                                                            const std::string& projectDir) = 0;
    // Library files (*.a), several at once, the chooser starting in the folder; empty after Cancel.
    virtual std::vector<std::string> ChooseLibraryFiles(const std::string& folder) = 0;
    // An existing image file (*.bin); the chooser starts with `start`, a file or a folder ending
    // with a separator. None after Cancel.
    virtual std::optional<std::string> ChooseImageFile(const std::string& start) = 0;
    // "Generate EFU File" with the proposed text, which the user may edit and save.
    virtual void ShowEfuFile(const EfuFileProposal& proposal) = 0;
};

// The build results an applied change makes stale.
class SettingsBuildResultsIf {
public:
    virtual ~SettingsBuildResultsIf() = default;
    // The last build no longer counts as up to date.
    virtual void ClearBuildCurrent() = 0;
    virtual void DeleteCObjects() = 0;
    virtual void DeleteAsmObjects() = 0;
    // The configuration's HexFile.
    virtual void DeleteHexFile() = 0;
};

struct ProjectSettingsParts {
    ProjectModel& model;
    ProjectServices& services;
    SettingsChoosersIf& choosers;
    SettingsBuildResultsIf& results;
    // The optimiser's switches dialog behind the C page's "Optim Debug"; none leaves it inert.
    OptimiserServiceIf* optimiser = nullptr;
};

// The values the Output page's fields parse to; each keeps its last valid value.
struct OutputValues {
    int32_t signature = 0x4B45;
    std::string version;
    int32_t fill = 0xFFFF;
    int32_t mode = 1;
    int32_t splitAddress = 0;
    int32_t dfuVendor = 0;
    int32_t dfuProduct = 0;
    int32_t dfuId = 0;
    int32_t dfuLoadAddress = 0;
    bool operator==(const OutputValues&) const = default;
};

class ProjectSettings {
public:
    explicit ProjectSettings(ProjectSettingsParts parts);

    // Builds the form from the templates, inserts the tabs and loads the current configuration;
    // false (see Error()) when a template is missing.
    bool InitDialog();
    const std::string& Error() const { return error_; }
    // Template caption + " - " + project name.
    const std::string& Title() const { return title_; }

    SettingsForm& Form() { return *form_; }
    const SettingsForm& Form() const { return *form_; }

    // Tabs.
    const std::vector<std::string>& Tabs() const { return tabs_; }
    int CurrentTab() const { return currentTab_; }
    int CurrentPage() const { return currentPage_; }
    // The page whose controls show; -1 when library mode hides the current one.
    int ShownPage() const { return shownPage_; }
    bool ChipTabPresent() const { return chipTabPresent_; }
    void SelectTab(int tab);
    void ShowCurrentPage();

    // Buttons. Ok: true when the dialog closes.
    bool Ok();
    void Apply();
    void NewConfiguration();
    void DeleteConfiguration();
    void SelectConfiguration(int index);
    void DestinationFocusLost();
    void BrowseDestination();

    // General page.
    void ChipChanged();
    void CodeMappingChanged();
    void BoardChanged();
    void ApplyBoardPresets();
    void SetDefaults();
    void AddIncludeFolder() { AddFolder(settings::IdIncludeFolders, model_.Configuration().IncludeFolders); }
    void AddLibraryFolder() { AddFolder(settings::IdLibraryFolders, model_.Configuration().LibraryFolders); }

    // Link page.
    void IdataAutoClicked() { AutoLocateClicked(settings::IdIdataAuto, settings::IdIdata); }
    void CodeHighAutoClicked() { AutoLocateClicked(settings::IdCodeHighAuto, settings::IdCodeHigh); }
    void CodeUseDefaultClicked();
    void XdataAfterCodeClicked();
    // After a click on "Top" or "Size".
    void StackChoiceClicked();
    void LinkSetDefaults();
    void AddLibraries();

    // C page: the optimiser's switches, stored with the custom level. True when the dialog ends
    // (with OK: the other pages are not applied and the project is not saved).
    bool OptimDebug();

    // Output page.
    void OutputSetDefaults();

    // Advanced page.
    void LibraryModeClicked();
    void FixedBootloaderClicked() { UpdateAdvancedControlStates(); }
    void EmbedImageClicked();
    void BrowseImage();
    void ImageFileFocusLost();
    // The image's kind, and the Link page's fields the image fixes, from its header (read
    // without messages; an empty path gives none).
    void ShowEmbeddedImageInfo(const std::string& path);

    // B7x0 page: the chip-select types and wait states and the XCS decode of the working profile.
    void Cs0TypeChanged();
    void Cs1TypeChanged();
    void Cs0TimeChanged() { MemoryTimeChanged(settings::IdCs0Time, workProfile_.kindB); }
    void Cs1TimeChanged() { MemoryTimeChanged(settings::IdCs1Time, workProfile_.sizeB); }
    void XcsDecodeChanged();

    // Cxxx page: a memory configuration sets the memory kinds of both ports and refills the size
    // lists; every other list and box sets its field of the working profile.
    void MemoryConfigurationChanged();
    void CxxxChoiceChanged(uint32_t list);
    void CxxxBoxClicked(uint32_t box);

    // Cxxx page: the AES key's display follows every change of its text; Randomize puts a new
    // key in; Make EFU proposes the eFuse file of the typed key.
    void AesKeyChanged();
    void RandomizeKey();
    void MakeEfuFile();

    // The Output page's fields parsed; the status line and its colour.
    void CheckOutputPage();
    bool OutputWarning() const { return outputWarning_; }

    // True when a field differs from what the last load showed; sets the stale flags.
    bool DetectSettingsChanges();
    // See the file comment. True when nothing had changed or everything was written and saved.
    // `askFirst` asks before the save (switching and New...). A successful apply always loads
    // the fields again from the configuration as saved, so that a following OK or switch finds
    // nothing changed and saves and deletes nothing.
    bool ValidateAndApplySettings(bool askFirst);

    bool CObjectsStale() const { return cObjectsStale_; }
    bool AsmObjectsStale() const { return asmObjectsStale_; }
    bool OutputStale() const { return outputStale_; }
    bool LibrariesChanged() const { return librariesChanged_; }
    bool ShowSetDefaults() const { return showSetDefaults_; }
    const TargetProfile& WorkProfile() const { return workProfile_; }
    const std::optional<BoardMatch>& WorkBoard() const { return workBoard_; }

    void LoadSettingsIntoControls();

private:
    // Frame.
    void SetChipTabPresent(bool present);
    void InsertTabs();
    bool LibraryModeTicked() const;
    int32_t LibraryModeValue() const;
    void Snapshot();
    void SaveAndReload(bool keepConfigName);

    // General page (ProjectSettingsGeneral.cpp).
    void FillFixedLists();
    void FillTargetCombos(bool refill);
    void ShowProfileAndBoardText();
    void LoadGeneralPage();
    void AddFolder(uint32_t field, const std::vector<std::string>& folders);
    void ResetLinkAndCDefaults();
    void ShowIntramSize();

    // Other pages' values (ProjectSettingsPageValues.cpp).
    void LoadCompilerPages();
    void LoadLinkPage();
    void LoadOutputPage();
    void LoadAdvancedPage();
    void LoadChipPages();
    void UpdateAdvancedControlStates();

    // Page rules (ProjectSettingsPageRules.cpp).
    void AutoLocateClicked(uint32_t box, uint32_t field);

    // B7x0 page (ProjectSettingsB7x0Page.cpp).
    void FillB7x0MemoryLists();
    void MemoryTimeChanged(uint32_t list, int& waitStates);

    // Cxxx page (ProjectSettingsCxxxPage.cpp).
    void FillCxxxMemoryLists();
    void FillDeviceSizeCombos();
    void UpdateMemoryControlStates();

    // Apply (ProjectSettingsApply.cpp).
    void RecordSettingsError(std::string text, uint32_t control);
    void ShowSettingsError();
    void ApplyFolders(uint32_t field, std::vector<std::string>& folders, const std::string& fallback);
    void ApplyMemoryMap(ProjectConfiguration& c);
    void ApplyLibraries(ProjectConfiguration& c);
    void ApplyAdvanced(ProjectConfiguration& c);
    void ApplyChipPages(ProjectConfiguration& c);

    ProjectModel& model_;
    ProjectServices& services_;
    SettingsChoosersIf& choosers_;
    SettingsBuildResultsIf& results_;
    OptimiserServiceIf* optimiser_;
    std::optional<SettingsForm> form_;
    std::string error_, title_;

    std::vector<std::string> tabs_;
    int currentTab_ = 0, currentPage_ = 0, shownPage_ = 0;
    bool chipTabPresent_ = false;
    bool showSetDefaults_ = false;

    TargetProfile workProfile_;
    std::optional<BoardMatch> workBoard_;
    std::vector<BoardMatch> boards_; // the board list's rows, indexed by the board list's item data
    OutputValues output_;
    bool outputWarning_ = false;

    // What the controls held after the last load: the base of change detection.
    SettingsValues stored_;
    int32_t storedLibraryMode_ = 0;

    bool cObjectsStale_ = false, asmObjectsStale_ = false, outputStale_ = false;
    bool errorPending_ = false;
    std::string errorText_;
    uint32_t errorControl_ = 0;
    bool librariesChanged_ = false;
};

} // namespace qor

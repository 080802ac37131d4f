// Portscribe's main window without a toolkit: the configuration being edited and the copy it
// was last loaded or saved as, the bandwidth status of the two audio pages and their status
// lines, the messages of the last validation and the colours they give controls, the port-name
// lists, the title and every command of the window. The wx frame forwards its events here and
// implements ControlSurface; tests drive it with a fake surface and scripted prompts.
#pragma once
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/SettingsStore.h"
#include "portscribe/ConfigFileCommands.h"
#include "portscribe/ConfigRecord.h"
#include "portscribe/ControlSurface.h"
#include "portscribe/ExportPreview.h"
#include "portscribe/ExportText.h"
#include "portscribe/MessageList.h"
#include "portscribe/PageBinding.h"
#include "portscribe/PageTable.h"
#include "portscribe/PortNameLists.h"
#include "portscribe/RecentFiles.h"
#include "portscribe/UcfAssociation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::portscribe {

inline constexpr int PageCount = static_cast<int>(PageTable.size());
// The first ids of the recent-files menu's files and of its "Drop this collection" items.
inline constexpr int RecentFileFirstId = 12000;
inline constexpr int RecentDropFirstId = RecentFileFirstId + RecentFiles::DropIdOffset;

enum class ControlColour {
    Normal,
    RedText,     // red text on the page background
    YellowOnRed, // yellow text on red
};

// What the window works with besides its controls.
struct PortscribeServices {
    PromptIf& prompt;
    FileChooserIf& chooser;
    SettingsStore& settings;
    RecentFiles& recent;
    ExportPreviewIf& preview;
    DesktopToolsIf& desktopTools;
    UcfAssociationPlaces associationPlaces;
};

class PortscribeModel {
public:
    // version: the program's version text, shown in the title of a configuration without a file.
    PortscribeModel(ControlSurface& surface, PortscribeServices& services, std::string version);

    // The window has opened: the controls get their items, page 0 shows, and a file named on the
    // command line is loaded (a file that fails leaves a new configuration).
    void Open(const std::optional<std::string>& commandLineFile);

    // File commands. Each asks to save a changed configuration first where it replaces it.
    void NewConfiguration();
    void LoadConfiguration();
    bool Save() { return SaveEdited(false); }
    bool SaveAs() { return SaveEdited(true); }
    // The recent-files menu (file ids from RecentFileFirstId), none when the list is empty.
    std::optional<RecentMenuItem> RecentMenu();
    // A command of the recent-files menu: a file or a "Drop this collection" item.
    void RecentCommand(int id);
    // The text of the file association item, as the File menu opens.
    std::string AssociationItemText();
    // Registers the association when it is not complete, else removes it.
    void ToggleAssociation();
    // Exit, the close box and Escape: true when the window may end.
    bool Close();
    // Files dropped on the window: the first one is loaded.
    void DropFiles(const std::vector<std::string>& paths);
    // Validates, builds the descriptor set and shows the preview of the kind.
    void Export(ExportKind kind);
    // The Return key (command 1): while a name is edited, the next one.
    void ReturnPressed();

    // A control's value changed (a selection, a check, a count), by its id.
    void ControlChanged(uint32_t id);
    // Shows the page (0 to 7; other numbers change nothing), ending any name editing.
    void SelectPage(int page, bool selectTab);
    int CurrentPage() const { return currentPage_; }

    // The port-name lists' in-place editing, as the list views report it.
    void BeginNameEdit(uint32_t listId, int index) { names_.BeginEdit(listId, index); }
    void EndNameEdit() { names_.EndEdit(); }
    void NameEditorKeyPressed(NameEditorKey key) { names_.MoveEdit(key); }
    std::string PortNameColumn(uint32_t parameter) const { return names_.NameColumn(parameter); }
    const PortNameLists& NameLists() const { return names_; }

    // Change tracking: true when the caller may go on (saved, unchanged or discarded).
    bool AskSaveChanges();
    bool SaveEdited(bool askName);
    // Reads the pages and compares them with the configuration as last loaded or saved.
    bool IsChanged();
    // Shows the edited configuration on every page and takes it as unchanged.
    void RefreshAll();

    // The status lines of the two audio pages and the flags they keep (BandwidthFlag).
    void UpdateFsStatus();
    void UpdateHsStatus();
    uint32_t StatusFlags() const { return statusFlags_; }
    // How the window draws the control: the bandwidth alarms and the validation's messages
    // (asked for edit and static controls only).
    ControlColour ColourOf(uint32_t id) const;
    const MessageList& Messages() const { return messages_; }

    std::string Title() const;
    const EditedConfig& Edited() const { return config_; }

private:
    void ClearConfiguration();
    ConfigFileContext FileContext();
    ConfigRecord ShownRecord();
    void RedrawMessageControls();
    void LoadAndRefresh(const std::string& path);

    ControlSurface& surface_;
    PortscribeServices& services_;
    std::string version_;
    PageBinding binding_;
    EditedConfig config_;
    ConfigRecord saved_;
    PortNameLists names_;
    MessageList messages_;
    uint32_t statusFlags_ = 0;
    int currentPage_ = -1;
};

} // namespace qor::portscribe

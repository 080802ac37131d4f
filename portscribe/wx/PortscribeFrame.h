// Portscribe's main window "QOR USB Descriptor Tool": the File menu with the recent files, the
// tab strip over the eight pages that the dialog templates give (each with its help box), the
// logo, and file drops. The window is a view: every decision is PortscribeModel's, reached
// through WxControlSurface.
#pragma once
#include "platform/DialogPageHost.h"
#include "platform/FileChooser.h"
#include "platform/ProgramSettingsFile.h"
#include "platform/Prompt.h"
#include "platform/wx/WxControlFactory.h"
#include "portscribe/ExportSave.h"
#include "portscribe/PortscribeModel.h"
#include "portscribe/RecentFiles.h"
#include "portscribe/UcfAssociation.h"
#include "portscribe/wx/WxControlSurface.h"

#include <memory>
#include <optional>
#include <string>
#include <wx/frame.h>

class wxMenu;
class wxPanel;

namespace qor::portscribe {

// The menu ids the window gives the association item and the recent-files placeholder, which
// have no toolkit form of their own.
enum PortscribeMenuId : int {
    MenuNewConfiguration = 20001,
    MenuLoadConfiguration = 20002,
    MenuSaveConfiguration = 20003,
    MenuSaveConfigurationAs = 20004,
    MenuExit = 2,
    MenuAssociation = 24003,
    MenuRecentPlaceholder = 24004,
};

struct PortscribeWindowSetup {
    // The file named on the command line.
    std::optional<std::string> commandLineFile;
    // The settings file (Portscribe.ini of the user when empty).
    std::string settingsPath;
    // Stand-ins for the window's own message boxes, file dialogs, desktop tools and clipboard
    // (scripted runs and tests); null takes the window's own.
    PromptIf* prompt = nullptr;
    FileChooserIf* chooser = nullptr;
    DesktopToolsIf* desktopTools = nullptr;
    ClipboardIf* clipboard = nullptr;
};

class PortscribeFrame : public wxFrame {
public:
    explicit PortscribeFrame(const PortscribeWindowSetup& setup);
    ~PortscribeFrame() override;

    PortscribeModel& Model() { return *model_; }
    WxControlSurface& Surface() { return *surface_; }
    wxPanel* Panel() const { return panel_; }
    // As a click on the tab does.
    void ClickTab(int page);
    // Why a page or the window's own template could not be built; empty when all were.
    const std::string& BuildProblem() const { return buildProblem_; }

private:
    void BuildPages();
    void BuildMenu();
    void BindEvents();
    void OnFileMenuOpen();
    void OnClose(wxCloseEvent& event);

    wxPanel* panel_ = nullptr;
    wxMenu* fileMenu_ = nullptr;
    std::unique_ptr<WxControlFactory> factory_;
    std::unique_ptr<ControlFactory> pageFactory_;
    DialogPageHost pages_;
    std::string buildProblem_;

    ProgramSettingsFile settings_;
    RecentFiles recent_;
    std::unique_ptr<PromptIf> ownPrompt_;
    std::unique_ptr<FileChooserIf> ownChooser_;
    std::unique_ptr<DesktopToolsIf> ownDesktopTools_;
    std::unique_ptr<ClipboardIf> ownClipboard_;
    std::unique_ptr<ExportSaveContext> exportSave_;
    std::unique_ptr<ExportPreviewIf> preview_;
    std::unique_ptr<PortscribeServices> services_;
    std::unique_ptr<WxControlSurface> surface_;
    std::unique_ptr<PortscribeModel> model_;
};

} // namespace qor::portscribe

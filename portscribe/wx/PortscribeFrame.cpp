// All pages' controls are children of one panel, placed from the hidden frame 1009 of the main
// window's template, and only shown or hidden as the tabs change (the dialog page host's way),
// so the model finds every control by its template id whatever page is shown.
#include "portscribe/wx/PortscribeFrame.h"

#include "common/VersionInfo.h"
#include "platform/DialogControlLayout.h"
#include "platform/InstallFolders.h"
#include "platform/UserSettingsPath.h"
#include "platform/wx/QorTabControl.h"
#include "platform/wx/WxFileChooser.h"
#include "platform/wx/WxPrompt.h"
#include "platform/wx/WxTemplateWindow.h"
#include "platform/wx/WxText.h"
#include "portscribe/PageTable.h"
#include "portscribe/PortscribeProgram.h"
#include "portscribe/wx/PortscribeLogo.h"
#include "portscribe/wx/WxClipboard.h"
#include "portscribe/wx/WxExportPreview.h"

#include <algorithm>
#include <cstdio>
#include <wx/dnd.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>

namespace qor::portscribe {
namespace {

// The pages' controls, except those the window never makes.
class PageControlFactory : public ControlFactory {
public:
    explicit PageControlFactory(ControlFactory& factory) : factory_(factory) {}

    // An id listed in ControlsLeftOut gives null. Other requests go unchanged to the wrapped
    // factory, which is held by reference and must outlive this object.
    ControlHandle CreateControl(const ControlRequest& request) override {
        if (std::find(ControlsLeftOut.begin(), ControlsLeftOut.end(), request.id) != ControlsLeftOut.end())
            return nullptr;
        return factory_.CreateControl(request);
    }
    void ShowControl(ControlHandle control, bool show) override { factory_.ShowControl(control, show); }

private:
    ControlFactory& factory_;
};

// Hands all files of one drop to the model as a single list. The frame owns the target after
// SetDropTarget, while the model is only referenced.
class ConfigDropTarget : public wxFileDropTarget {
public:
    explicit ConfigDropTarget(PortscribeModel& model) : model_(model) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> paths;
        for (const wxString& name : names)
            paths.emplace_back(name.fn_str());
        model_.DropFiles(paths);
        // True tells the toolkit that the drop was taken, whatever the model made of the files.
        return true;
    }

private:
    PortscribeModel& model_;
};

// Calls itself for each submenu; the text and kind of the top item are not used. The caller takes
// ownership of the returned menu, and AppendSubMenu passes nested ones to their parent. File and
// collection entries carry the model's own ids, which come back through RecentCommand.
wxMenu* BuildRecentMenu(const RecentMenuItem& menu) {
    auto* built = new wxMenu;
    for (const RecentMenuItem& item : menu.items) {
        switch (item.kind) {
        case RecentMenuItem::Kind::Submenu:
            built->AppendSubMenu(BuildRecentMenu(item), ToWx(item.text));
            break;
        case RecentMenuItem::Kind::File:
        case RecentMenuItem::Kind::DropCollection:
            built->Append(item.id, ToWx(item.text));
            break;
        case RecentMenuItem::Kind::Separator:
            built->AppendSeparator();
            break;
        }
    }
    return built;
}

// Counted from 0 with separators included: New 0, separator 1, Load 2, Save 3, Save as 4,
// separator 5, Recent 6. An item added above Recent in BuildMenu must raise this, or
// OnFileMenuOpen replaces the wrong entry.
constexpr size_t RecentItemPosition = 6;
constexpr std::array<uint32_t, 2> PortLists = {MidiPortList, HighSpeedPortList};
// These button ids are cast straight to ExportKind in BindEvents, so each must also be a value of
// that enumeration.
constexpr std::array<int, 4> ExportButtons = {9001, 9003, 9004, 9006};

} // namespace

// The order of the steps matters. BuildPages makes the surface, the services follow, and the model
// needs both. Events are bound once the model exists, because the handlers use model_ without a
// null check, and the file is opened last, when the whole window can show it.
PortscribeFrame::PortscribeFrame(const PortscribeWindowSetup& setup)
    : wxFrame(nullptr, wxID_ANY, ToWx(PortscribeCaption), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)),
      settings_(setup.settingsPath.empty() ? UserSettingsPath("Portscribe") : setup.settingsPath) {
    // An unusable settings file is reported but does not stop the program; OnClose checks Usable()
    // again before it saves.
    if (!settings_.Usable())
        std::fprintf(stderr, "portscribe: the settings are not kept: %s\n", settings_.Problem().c_str());
    recent_.Load(settings_.Store());

    panel_ = new wxPanel(this, wxID_ANY);
    BuildPages();
    BuildMenu();

    PromptIf* prompt = setup.prompt;
    if (prompt == nullptr) {
        ownPrompt_ = std::make_unique<WxPrompt>(this);
        prompt = ownPrompt_.get();
    }
    FileChooserIf* chooser = setup.chooser;
    if (chooser == nullptr) {
        ownChooser_ = std::make_unique<WxFileChooser>(this);
        chooser = ownChooser_.get();
    }
    DesktopToolsIf* desktopTools = setup.desktopTools;
    if (desktopTools == nullptr) {
        ownDesktopTools_ = std::make_unique<ProcessDesktopTools>(*prompt);
        desktopTools = ownDesktopTools_.get();
    }
    ClipboardIf* clipboard = setup.clipboard;
    if (clipboard == nullptr) {
        ownClipboard_ = std::make_unique<WxClipboard>();
        clipboard = ownClipboard_.get();
    }
    exportSave_ = std::make_unique<ExportSaveContext>(ExportSaveContext{*chooser, *prompt, settings_.Store()});
    preview_ = std::make_unique<WxExportPreview>(this, *exportSave_, *clipboard);
    services_ = std::make_unique<PortscribeServices>(
        PortscribeServices{*prompt, *chooser, settings_.Store(), recent_, *preview_, *desktopTools,
                           CurrentUcfAssociationPlaces(ExecutablePath(), "portscribe")});
    model_ = std::make_unique<PortscribeModel>(*surface_, *services_, GetProgramVersionText());
    // Surface and model need each other. The model takes the surface in its constructor, so the
    // surface starts without a model and tests for null until this call.
    surface_->SetModel(model_.get());

    BindEvents();
    SetDropTarget(new ConfigDropTarget(*model_));
    model_->Open(setup.commandLineFile);
    Centre();
}

PortscribeFrame::~PortscribeFrame() {
    // The controls go first: while they are destroyed they may still report to the surface and
    // the model (a focus lost), which must exist then.
    DestroyChildren();
}

// Builds the main template first, then the pages inside its placeholder, then the parts the
// templates do not supply. Work goes on after a failure; buildProblem_ keeps the first problem met
// and later ones are dropped.
void PortscribeFrame::BuildPages() {
    factory_ = std::make_unique<WxControlFactory>(panel_);
    std::string problem;
    const std::optional<WxTemplateLayout> layout =
        BuildTemplateControls(panel_, *factory_, MainWindowTemplate, problem);
    if (!layout)
        buildProblem_ = problem;
    pageFactory_ = std::make_unique<PageControlFactory>(*factory_);
    if (!pages_.Attach(*pageFactory_, *factory_, PagePlaceholder) && buildProblem_.empty())
        buildProblem_ = pages_.Error();
    // A page whose template is missing or damaged has no controls; the others work.
    for (const PageRow& page : PageTable) {
        // The call stands first in the condition so that it runs for each page even when an
        // earlier problem is already recorded.
        if (!pages_.CreateControlsFromTemplate(page.title, page.templateId) && buildProblem_.empty())
            buildProblem_ = pages_.Error();
    }
    if (!buildProblem_.empty())
        std::fprintf(stderr, "portscribe: %s\n", buildProblem_.c_str());

    // Null when the template gave no tab strip; the surface accepts that and then leaves the tabs
    // alone.
    auto* tabs = dynamic_cast<QorTabControl*>(panel_->FindWindow(static_cast<int>(PageTabControl)));
    if (tabs != nullptr) {
        for (const PageRow& page : PageTable)
            tabs->AddTab(page.title);
        // The strip and the page controls are siblings on one panel, so the strip goes to the
        // bottom of the stacking order, where it does not cover them.
        tabs->Lower();
    }
    std::array<wxHtmlWindow*, PageTable.size()> helpBoxes{};
    for (size_t i = 0; i < PageTable.size(); ++i) {
        // The same area serves each page, turned from dialog units into pixels with the page
        // host's base units and origin. The boxes therefore lie on top of one another and start
        // hidden; ShowPage of the surface brings up the one that belongs to the page.
        const PixelRect area = DialogUnitsToPixels(pages_.BaseUnits(), pages_.Origin(), HelpBoxArea.x, HelpBoxArea.y,
                                                   HelpBoxArea.cx, HelpBoxArea.cy);
        helpBoxes[i] = new wxHtmlWindow(panel_, static_cast<int>(PageTable[i].helpBoxId), wxPoint(area.x, area.y),
                                        wxSize(area.width, area.height), wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN);
        helpBoxes[i]->SetStandardFonts(9);
        helpBoxes[i]->Hide();
    }
    for (uint32_t id : PortLists) {
        if (auto* list = dynamic_cast<wxListCtrl*>(panel_->FindWindow(static_cast<int>(id)))) {
            list->InsertColumn(0, "Port", wxLIST_FORMAT_LEFT, 60);
            // The 80 covers the 60 of the first column and 20 to spare: a list 300 pixels wide
            // gives 220. Below a width of 120 the column stays at 40.
            list->InsertColumn(1, "Name", wxLIST_FORMAT_LEFT, std::max(40, list->GetClientSize().GetWidth() - 80));
        }
    }
    if (wxWindow* logo = panel_->FindWindow(static_cast<int>(LogoControl))) {
        // Read before the placeholder is destroyed, because the logo takes over its place, size
        // and id.
        const wxRect rect = logo->GetRect();
        logo->Destroy();
        new PortscribeLogo(panel_, static_cast<int>(LogoControl), rect);
    }
    if (layout)
        panel_->SetClientSize(layout->clientSize);
    surface_ = std::make_unique<WxControlSurface>(panel_, pages_, tabs, helpBoxes);
}

// Must run after BuildPages, since the window takes its size from the finished panel. The order of
// the items is tied to RecentItemPosition.
void PortscribeFrame::BuildMenu() {
    fileMenu_ = new wxMenu;
    fileMenu_->Append(MenuNewConfiguration, "&New Configuration");
    fileMenu_->AppendSeparator();
    fileMenu_->Append(MenuLoadConfiguration, "&Load Configuration");
    fileMenu_->Append(MenuSaveConfiguration, "&Save Configuration");
    fileMenu_->Append(MenuSaveConfigurationAs, "Save Configuration &as...");
    fileMenu_->AppendSeparator();
    auto* recent = new wxMenu;
    // This submenu just holds the position; OnFileMenuOpen puts a new one in its place each time
    // the File menu opens.
    recent->Append(MenuRecentPlaceholder, "Empty");
    fileMenu_->AppendSubMenu(recent, "&Recent");
    fileMenu_->AppendSeparator();
    fileMenu_->Append(MenuAssociation, "Register File &Association");
    fileMenu_->AppendSeparator();
    fileMenu_->Append(MenuExit, "E&xit");
    auto* bar = new wxMenuBar;
    bar->Append(fileMenu_, "&File");
    SetMenuBar(bar);
    // Done after the menu bar is attached, so that the bar's height is not taken from the panel's
    // area.
    SetClientSize(panel_->GetSize());
}

// Brings the two changing entries up to date just before the menu is seen, so nothing has to
// refresh them when the recent list or the association changes.
void PortscribeFrame::OnFileMenuOpen() {
    fileMenu_->SetLabel(MenuAssociation, ToWx(model_->AssociationItemText()));
    // Remove only detaches the item and leaves it to the caller; deleting it also frees its old
    // submenu.
    delete fileMenu_->Remove(fileMenu_->FindItemByPosition(RecentItemPosition));
    const std::optional<RecentMenuItem> menu = model_->RecentMenu();
    wxMenuItem* item = nullptr;
    if (menu) {
        item = fileMenu_->Insert(RecentItemPosition, wxID_ANY, "&Recent", BuildRecentMenu(*menu));
    } else {
        auto* empty = new wxMenu;
        empty->Append(MenuRecentPlaceholder, "Empty");
        item = fileMenu_->Insert(RecentItemPosition, wxID_ANY, "&Recent", empty);
    }
    // Without recent files the entry stays in place but greyed, which also keeps the positions
    // below it unchanged.
    item->Enable(menu.has_value());
}

void PortscribeFrame::BindEvents() {
    // The event may come for a submenu too. Rebuilding when Recent itself opens would delete the
    // menu being opened, hence the comparison.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        if (event.GetMenu() == fileMenu_)
            OnFileMenuOpen();
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { model_->NewConfiguration(); }, MenuNewConfiguration);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { model_->LoadConfiguration(); }, MenuLoadConfiguration);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { model_->Save(); }, MenuSaveConfiguration);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { model_->SaveAs(); }, MenuSaveConfigurationAs);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { model_->ToggleAssociation(); }, MenuAssociation);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, MenuExit);
    // Both ends of the range belong to it, so 100 ids from RecentDropFirstId on are covered. An id
    // outside the range would show in the menu but do nothing.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { model_->RecentCommand(event.GetId()); }, RecentFileFirstId,
        RecentDropFirstId + 99);
    Bind(wxEVT_CLOSE_WINDOW, &PortscribeFrame::OnClose, this);
    // Keys other than Escape must be skipped, or the focused control would not receive them.
    // Escape takes the same way out as the Exit item and the close box, through OnClose.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Close();
        else
            event.Skip();
    });

    // Command events climb from a control to its parent, so one handler on the panel serves the
    // controls of all pages; the id tells the model which one changed.
    const auto changed = [this](wxCommandEvent& event) {
        model_->ControlChanged(static_cast<uint32_t>(event.GetId()));
    };
    panel_->Bind(wxEVT_COMBOBOX, changed);
    panel_->Bind(wxEVT_LISTBOX, changed);
    panel_->Bind(wxEVT_CHECKBOX, changed);
    panel_->Bind(wxEVT_RADIOBUTTON, changed);
    panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (std::find(ExportButtons.begin(), ExportButtons.end(), event.GetId()) != ExportButtons.end())
            model_->Export(static_cast<ExportKind>(event.GetId()));
        else
            event.Skip();
    });
    if (auto* tabs = dynamic_cast<QorTabControl*>(panel_->FindWindow(static_cast<int>(PageTabControl))))
        tabs->Bind(QOR_EVT_TAB_SELCHANGE, [this](wxCommandEvent& event) { model_->SelectPage(event.GetInt(), false); });

    // A port name is edited by activating its row, or by a click on its "Name" cell.
    panel_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        model_->BeginNameEdit(static_cast<uint32_t>(event.GetId()), static_cast<int>(event.GetIndex()));
    });
    panel_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
        if (list == nullptr)
            return;
        // The selection event does not say where the click fell, so the pointer's present position
        // is used. With a first column of 60 pixels, x = 59 only selects the row and x = 60 starts
        // editing.
        const wxPoint mouse = list->ScreenToClient(wxGetMousePosition());
        if (!list->GetClientRect().Contains(mouse) || mouse.x < list->GetColumnWidth(0))
            return;
        // Copied out because the event no longer exists when the delayed call runs.
        const auto listId = static_cast<uint32_t>(event.GetId());
        const auto index = static_cast<int>(event.GetIndex());
        // After the click has given the list its focus, so that the editor keeps it.
        CallAfter([this, listId, index] { model_->BeginNameEdit(listId, index); });
    });
}

// Moves the strip, then sends the tab event itself, so that the handler from BindEvents runs as
// for a real click. Nothing is sent when there is no strip or SetCurSel reports false.
void PortscribeFrame::ClickTab(int page) {
    auto* tabs = dynamic_cast<QorTabControl*>(panel_->FindWindow(static_cast<int>(PageTabControl)));
    if (tabs == nullptr || !tabs->SetCurSel(page))
        return;
    wxCommandEvent event(QOR_EVT_TAB_SELCHANGE, tabs->GetId());
    event.SetInt(page);
    event.SetEventObject(tabs);
    tabs->GetEventHandler()->ProcessEvent(event);
}

// The model is asked first and can keep the window open by answering false, but only when the
// event allows a veto; otherwise closing goes on regardless.
void PortscribeFrame::OnClose(wxCloseEvent& event) {
    if (!model_->Close() && event.CanVeto()) {
        event.Veto();
        return;
    }
    // The recent files go into the settings store first, and the file is written only if that step
    // returns true and the file is usable. A failed save is reported and does not hold the window
    // open.
    if (recent_.Store(settings_.Store()) && settings_.Usable() && !settings_.Save())
        std::fprintf(stderr, "portscribe: the settings were not saved: %s\n", settings_.Problem().c_str());
    // Deletion of a top-level window is put off until the event loop is idle, so this handler can
    // still return normally.
    Destroy();
}

} // namespace qor::portscribe

// Menu 120, menu 122 and the tool bar.
#include "shell/menus/MainFrameMenus.h"

namespace qor {

namespace {

// These short wrappers keep the menu tables below readable as menus; each passes its arguments
// straight to the builder of the menu model.
MenuItem Cmd(CommandId id, std::string text) {
    return MenuCommand(id, std::move(text));
}
MenuItem Check(CommandId id, std::string text) {
    return MenuCheck(id, std::move(text));
}
// The themes show a radio mark, but their items lie in three runs split by a popup, which the
// window system would take for three radio groups each keeping one item marked; as check items
// the update rule alone decides the one mark.
MenuItem ThemeItem(CommandId id, std::string text) {
    return MenuCheck(id, std::move(text));
}
MenuItem Sep() {
    return MenuSeparator();
}
MenuItem Popup(std::string text, std::vector<MenuItem> items) {
    return MenuPopup(std::move(text), std::move(items));
}

// Both menu bars use this popup under different titles, so a theme added here appears in both. The
// items don't follow the order of their ids: 13016 to 13019 sit in the inner popup, ahead of 13012
// to 13015.
MenuItem VisualThemePopup(std::string title) {
    return Popup(std::move(title),
                 {Check(cmd::ColouredTabs, "Coloured Tabs"), Sep(), ThemeItem(13010, "Office 2003"),
                  Popup("Office 2007", {ThemeItem(13016, "Luna Blue"), ThemeItem(13017, "Obsidian Black"),
                                        ThemeItem(13018, "Aqua"), ThemeItem(13019, "Silver")}),
                  ThemeItem(13012, "Office XP"), ThemeItem(13013, "Visual Studio 2005"), ThemeItem(13014, "Windows"),
                  ThemeItem(13015, "Windows 7")});
}

// Both bars share this list. The order and number of the items matter as well as their ids,
// because recent projects are later put in by position.
std::vector<MenuItem> ProjectItems() {
    std::vector<MenuItem> items = {Cmd(32818, "&New..."),
                                   Cmd(32819, "&Open..."),
                                   Cmd(32820, "&Close"),
                                   Sep(),
                                   Cmd(32890, "E&xport Configuration"),
                                   Sep(),
                                   Cmd(32823, "&Add Files..."),
                                   Popup("&Import other Files", {Cmd(32893, "Import &Binary File...")}),
                                   Cmd(32824, "Se&ttings..."),
                                   Sep()};
    // This item lands at index 10, behind the ten entries above, and the nine separators after it
    // fill indexes 11 to 19. ProjectPopupWithRecent overwrites these places from
    // RecentProjectMenuPosition on, so adding or removing an item above shifts them and that
    // constant has to follow.
    items.push_back(Cmd(RecentProjectCommandIds[0], "Recent Project"));
    for (int i = 0; i < 9; ++i)
        items.push_back(Sep());
    return items;
}

// Shared by both bars. The Documentation popup holds a single "init..." item here, as its real
// content is built when the menu opens.
std::vector<MenuItem> HelpItems() {
    return {Cmd(cmd::OpenWebsite, "Open &Website"),
            Cmd(cmd::OpenDownloads, "Open &Downloads"),
            Cmd(cmd::CheckUpdateNow, "Check for &Update now"),
            Check(cmd::CheckUpdatesOnStart, "Check for update on startup"),
            Sep(),
            Popup("&Documentation...", {Cmd(cmd::DocumentationInit, "init...")}),
            Sep(),
            Cmd(cmd::AppAbout, "&About Qorlan...")};
}

// The bar for a frame without a document: it has no Edit, Build, Debug or Tools menu, and syntax
// highlighting is a single command instead of a popup.
std::vector<MenuItem> BuildMenu120() {
    return {
        Popup("&File", {Cmd(cmd::FileNew, "&New\tCtrl+N"), Cmd(cmd::FileOpen, "&Open...\tCtrl+O"), Sep(),
                        Cmd(cmd::PrintSetup, "P&rint Setup..."), Sep(), Cmd(cmd::RecentFile, "Recent File"), Sep(),
                        Cmd(cmd::AppExit, "E&xit")}),
        Popup("&View", {Check(cmd::ViewToolbar, "&Toolbar"), Check(cmd::ViewStatusBar, "&Status Bar"), Sep(),
                        Cmd(32878, "C Syntax Highlight"), VisualThemePopup("Visual Theme")}),
        Popup("&Project", ProjectItems()),
        Popup("&Help", HelpItems()),
    };
}

// The bar used with a document. In each text the part after the tab is the key shown beside the
// item, and "&&" stands for one visible ampersand. The titles "&File" and "&Project" also serve as
// lookup keys further down, so changing either one would stop the recent entries from being filled
// in without any error. The ids 7221 to 7224 in the highlight popup are the same ones
// SyntaxHighlightMenu gives its four switches.
std::vector<MenuItem> BuildMenu122() {
    return {
        Popup("&File", {Cmd(cmd::FileNew, "&New\tCtrl+N"), Cmd(cmd::FileOpen, "&Open...\tCtrl+O"),
                        Cmd(cmd::FileClose, "&Close\tCtrl+W"), Cmd(cmd::FileSave, "&Save\tCtrl+S"),
                        Cmd(cmd::FileSaveAs, "Save &As..."), Sep(), Cmd(cmd::FilePrint, "&Print...\tCtrl+P"),
                        Cmd(cmd::PrintSetup, "P&rint Setup..."), Sep(), Cmd(cmd::RecentFile, "Recent File"), Sep(),
                        Cmd(cmd::AppExit, "E&xit")}),
        Popup("&Edit", {Cmd(57643, "&Undo\tCtrl+Z"), Cmd(57644, "&Redo\tCtrl+Y"), Sep(), Cmd(57635, "Cu&t\tCtrl+X"),
                        Cmd(57634, "&Copy\tCtrl+C"), Cmd(57637, "&Paste\tCtrl+V"), Cmd(57642, "Select A&ll"), Sep(),
                        Cmd(57636, "&Find...\tCtrl+F"), Cmd(57640, "F&ind Next\tF3"), Cmd(57641, "R&eplace...\tCtrl+H"),
                        Sep(), Cmd(32834, "Fi&nd in Files...\tCtrl+Shift+F")}),
        Popup("&View",
              {Cmd(32837, "Toggle Source/&Listing\tAlt+S"), Cmd(32845, "Set/Toggle TAG A\tAlt+A"),
               Cmd(32847, "Set/Toggle TAG B\tAlt+B"), Cmd(32849, "Goto TAG A\tCtrl+A"),
               Cmd(32851, "Goto TAG B\tCtrl+B"), Sep(), Check(cmd::ViewToolbar, "&Toolbar"),
               Check(cmd::ViewStatusBar, "&Status Bar"), Check(cmd::ProjectBar, "Project / &Debug Bar"),
               Check(cmd::RegistersBar, "&Processor Registers Bar"), Sep(),
               Popup("Syntax &Highlight...",
                     {Check(7221, "Autocomplete"), Check(7222, "Autocalltip"), Check(7223, "Auto Document Project"),
                      Check(7224, "Highlight API"), Sep(), Check(7205, "Qorlan Classic"), Check(7202, "Light Default"),
                      Check(7201, "Dark Default")}),
               VisualThemePopup("&Visual Theme..."), Sep(), Cmd(32877, "&Memory View...\tCtrl+Q"),
               Cmd(32897, "&Additional Memory View...\tCtrl+Shift+Q")}),
        Popup("&Project", ProjectItems()),
        Popup("Bui&ld", {Cmd(32775, "Build && Start &Target\tF7"), Cmd(32816, "Build &Only\tCtrl+F7"),
                         Cmd(32880, "&Compile Current File\tShift+F7"), Cmd(32826, "&Rebuild All"), Sep(),
                         Cmd(32886, "&Set Active Configuration..."), Sep(), Cmd(32854, "Re&port...")}),
        Popup("&Debug", {Check(32774, "Start &Target"),
                         Sep(),
                         Cmd(32788, "&Go\tF5"),
                         Cmd(32786, "&Step into\tF11"),
                         Cmd(32787, "Step &over\tF10"),
                         Cmd(32812, "Toggle &Breakpoint\tF9"),
                         Sep(),
                         Cmd(32789, "Kyv Reset\tCtrl+F5"),
                         Cmd(10160, "Kyv Pause Execution\tAlt+F5"),
                         Cmd(32839, "Kyv Show &next statement\tCtrl+$"),
                         Cmd(32841, "Kyv Step out\tCtrl+F11"),
                         Cmd(32843, "Kyv Run to cursor\tCtrl+F10"),
                         Cmd(32817, "Kyv Remove &all Breakpoints\tAlt+F9"),
                         Cmd(32895, "Kyv Trap &configuration"),
                         Cmd(32896, "Kyv &Verify Firmware"),
                         Sep(),
                         Cmd(10333, "Wyx Reset\tCtrl+Shift+F5"),
                         Cmd(32794, "Wyx Remove &all Breakpoints\tShift+Alt+F9"),
                         Sep(),
                         Cmd(32876, "&COM Port...")}),
        Popup("T&ools", {Cmd(32810, "Device &Program..."), Cmd(32906, "Export Device &List"),
                         Cmd(32892, "&Float Helper\tShift+Alt+F"), Cmd(32894, "&Table Helper\tShift+Alt+T"),
                         Cmd(32923, "Image Importer\tShift+Alt+I"),
                         Cmd(191, "Auto-Detect && Create &BDL File\tShift+Alt+B"), Cmd(cmd::ToolsInit, "Tools Init")}),
        Popup("&Help", HelpItems()),
    };
}

} // namespace

// Any value other than NoDocument gets the document bar.
const std::vector<MenuItem>& FrameMenu(FrameMenuId menu) {
    // Both bars are built on the first call, whichever is asked for, and then live until the
    // program ends, so the returned references stay valid. Callers that need changes work on a
    // copy.
    static const std::vector<MenuItem> menu120 = BuildMenu120();
    static const std::vector<MenuItem> menu122 = BuildMenu122();
    return menu == FrameMenuId::NoDocument ? menu120 : menu122;
}

const std::vector<MenuItem>& ProjectPopupItems(FrameMenuId menu) {
    // Finds the popup by its exact title, access-key mark included.
    for (const MenuItem& popup : FrameMenu(menu))
        if (popup.text == "&Project")
            return popup.items;
    // Static because a reference is returned; a local list would be gone by the time the caller
    // reads it.
    static const std::vector<MenuItem> none;
    return none;
}

// None of these ids has an item in the two menu bars, so a key here can't be read off a menu text.
// Ctrl+Tab and Ctrl+Shift+Tab are listed again in FrameClaimedKeys with the same ids; change both
// tables together.
const std::vector<AcceleratorKey>& FrameKeys() {
    static const std::vector<AcceleratorKey> keys = {
        {"F4", 32874},
        {"Shift+F4", 32875},
        {"F3", 7017},
        {"Shift+F3", 7018},
        {"Ctrl+Tab", 32872},
        {"Ctrl+Shift+Tab", 32873},
        {"Ctrl+Alt+Insert", 32889},
    };
    return keys;
}

// Each pair repeats a binding made elsewhere: Ctrl+A, Ctrl+B and F10 match the key texts of the
// TAG and Step over items in menu 122, the two Tab keys match FrameKeys. An id changed in one
// place has to be changed here as well.
const std::vector<AcceleratorKey>& FrameClaimedKeys() {
    static const std::vector<AcceleratorKey> keys = {
        {"Ctrl+A", 32849}, {"Ctrl+B", 32851}, {"Ctrl+Tab", 32872}, {"Ctrl+Shift+Tab", 32873}, {"F10", 32787}};
    return keys;
}

std::vector<MenuItem> ProjectPopupWithRecent(const std::vector<MenuItem>& projectPopup, const RecentProjects& recent) {
    std::vector<MenuItem> items = projectPopup;
    // Stops at the first empty entry, so anything stored behind a gap would not be shown. With two
    // projects, two places are replaced and the separators after them remain; with none, the
    // "Recent Project" item stays as it is.
    for (size_t i = 0; i < RecentProjects::Count && !recent.Entry(i).empty(); ++i) {
        size_t position = RecentProjectMenuPosition + i;
        // Guards against a popup shorter than expected, such as the empty list ProjectPopupItems
        // can return.
        if (position >= items.size())
            break;
        // Replaces the item instead of inserting one, so the popup keeps its length and later
        // positions don't move. Command id and text use the same index, which ties each id to its
        // place in the recent list.
        items[position] = Cmd(RecentProjectCommandIds[i], RecentProjectMenuText(recent, i));
    }
    return items;
}

std::vector<MenuItem> FrameMenuWithRecent(FrameMenuId menu, const RecentFileList& files,
                                          const RecentProjects& projects) {
    // A copy of the shared bar, so the static one keeps its placeholders. Each call therefore
    // starts from the plain menu, and entries that have left the recent lists don't linger.
    std::vector<MenuItem> bar = FrameMenu(menu);
    // Only the top-level popups are compared; the other menus pass through unchanged.
    for (MenuItem& popup : bar) {
        if (popup.text == "&File")
            popup.items = files.FilePopupWithEntries(popup.items);
        if (popup.text == "&Project")
            popup.items = ProjectPopupWithRecent(popup.items, projects);
    }
    return bar;
}

// The buttons send the same ids as the matching items of menu 122, so both lead to one command. An
// entry with id 0 has null strings and stands between two groups: test the id before using the
// label or the picture name. Labels write a plain "&" where the menu texts need "&&".
const std::vector<ToolbarButton>& FrameToolbar() {
    static const std::vector<ToolbarButton> buttons = {
        {cmd::FileNew, "New", "new"},
        {cmd::FileOpen, "Open", "open"},
        {cmd::FileSave, "Save", "save"},
        {0, nullptr, nullptr},
        {57635, "Cut", "cut"},
        {57634, "Copy", "copy"},
        {57637, "Paste", "paste"},
        {0, nullptr, nullptr},
        {32775, "Build & Start Target", "build-start"},
        {32816, "Build Only", "build"},
        {32774, "Start Target", "target"},
        {0, nullptr, nullptr},
        {32788, "Go", "go"},
        {32786, "Step into", "step-into"},
        {32787, "Step over", "step-over"},
        {32812, "Toggle Breakpoint", "breakpoint"},
        {0, nullptr, nullptr},
        {cmd::AppAbout, "About Qorlan", "about"},
    };
    return buttons;
}

} // namespace qor

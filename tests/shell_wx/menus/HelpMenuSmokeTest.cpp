// The frame's menu bar on a real display with the documentation and tools popups filled from
// scratch folders: the Help menu lists the documents by title (ampersands doubled, a sub-folder
// after the files) and the Tools menu gains "External Tools...". A picture of the frame is kept.
#include "WxTestApp.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxMenuBuilder.h"
#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "project/RecentProjects.h"
#include "shell/app/AppRecentFiles.h"
#include "shell/menus/MainFrameMenus.h"
#include "shell/wx/menus/WxFolderMenus.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/frame.h>
#include <wx/menu.h>

using namespace qor;

namespace {

// The title goes between the parentheses as it is, so it must not contain a backslash or an
// unbalanced parenthesis, which PDF strings need escaped.
std::string Pdf(const std::string& title) {
    return "%PDF-1.4\n1 0 obj\n<< /Title (" + title + ") /Author (Kelvo) >>\nendobj\n%%EOF\n";
}

// Uses the raw label, so a doubled ampersand stays visible to the test; a separator is listed as
// "-".
std::vector<std::string> Labels(wxMenu* menu) {
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->IsSeparator() ? "-" : FromWx(item->GetItemLabel()));
    return labels;
}

// Compares the label without its mnemonic marks and looks at this level only. The menu returned
// still belongs to its parent; null means that no such popup exists.
wxMenu* SubMenu(wxMenu* menu, const std::string& label) {
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetSubMenu() && FromWx(item->GetItemLabelText()) == label)
            return item->GetSubMenu();
    return nullptr;
}

} // namespace

TEST(HelpMenuSmoke, DocumentsAndToolsFromTheFolders) {
    QOR_REQUIRE_WX();
    const std::string doc = test::ScratchFolder("doc");
    const std::string tools = test::ScratchFolder("tools");
    test::WriteFileBytes(doc + "guide.pdf", Pdf("Kyv Programming Guide"));
    test::WriteFileBytes(doc + "rd.pdf", Pdf("R&D Notes"));
    std::filesystem::create_directories(doc + "Wyx");
    test::WriteFileBytes(doc + "Wyx/wyx.pdf", Pdf("Wyx Instruction Set"));
    test::WriteFileBytes(tools + "glyphkiln", "#!/bin/sh\n");
    // A newly written file normally has no execute permission, and this one stands for a program.
    chmod((tools + "glyphkiln").c_str(), 0755);

    RecentFileList files;
    RecentProjects projects;
    std::vector<std::string> refused;
    wxMenuBar* bar = BuildMenuBar(FrameMenuWithRecent(FrameMenuId::SourceDocument, files, projects), refused);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Help menu");
    // The frame owns the bar from here on, so destroying the frame at the end also frees the menus
    // looked at below.
    frame->SetMenuBar(bar);
    DocumentationMenu documentation;
    ToolsMenu toolsMenu;
    // The popups are filled in the bar that is already attached, and the test then finds them
    // again by label as a user would.
    FillFolderMenus(bar, documentation, doc, toolsMenu, tools);

    const int help = bar->FindMenu("Help");
    ASSERT_NE(help, wxNOT_FOUND);
    wxMenu* documents = SubMenu(bar->GetMenu(static_cast<size_t>(help)), "Documentation...");
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(Labels(documents), (std::vector<std::string>{"Kyv Programming Guide", "R&&D Notes", "Wyx"}));
    wxMenu* wyx = SubMenu(documents, "Wyx");
    ASSERT_NE(wyx, nullptr);
    EXPECT_EQ(Labels(wyx), std::vector<std::string>{"Wyx Instruction Set"});
    // The command id is checked as well as the label, because a chosen item is reported by its id.
    EXPECT_EQ(wyx->FindItemByPosition(0)->GetId(), ToWxId(12003));

    const int toolsIndex = bar->FindMenu("Tools");
    ASSERT_NE(toolsIndex, wxNOT_FOUND);
    wxMenu* toolsPopup = bar->GetMenu(static_cast<size_t>(toolsIndex));
    // FindChildItem does not search sub-menus, so this shows that the initial item is gone from
    // the Tools popup itself.
    EXPECT_EQ(toolsPopup->FindChildItem(ToWxId(cmd::ToolsInit)), nullptr);
    wxMenu* external = SubMenu(toolsPopup, "External Tools...");
    ASSERT_NE(external, nullptr);
    // The tool is listed by its plain file name.
    EXPECT_EQ(Labels(external), std::vector<std::string>{"glyphkiln"});

    frame->SetClientSize(600, 200);
    frame->Show();
    // Gives the window time to appear before its picture is taken.
    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "help-menu.png", error)) << error;
    frame->Destroy();
    test::SettleWx(100);
}

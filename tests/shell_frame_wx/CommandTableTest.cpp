// Every command the program shows reaches something that carries it out: each id of both menus
// (no document, source document), the tool bar, the keys without a menu item and the debug bar's
// keys, asked on the route a click takes (the frame's command router, with a source view
// active). An id nobody handles is one of the few named below with the reason it stays off; no
// command is ever enabled without a handler.
#include "QorlanInProcess.h"

#include "debugviews/DebugBarModel.h"
#include "shell/menus/MainFrameMenus.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qor {
namespace {

void CollectMenu(const std::vector<MenuItem>& items, const std::string& path, std::map<CommandId, std::string>& shown) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItemKind::Popup)
            CollectMenu(item.items, path + item.text + "/", shown);
        else if (item.kind != MenuItemKind::Separator && item.id != 0)
            shown.emplace(item.id, path + item.text);
    }
}

// Every command id the program shows, with where it shows it.
std::map<CommandId, std::string> ShownCommands() {
    std::map<CommandId, std::string> shown;
    CollectMenu(FrameMenu(FrameMenuId::NoDocument), "menu 120 ", shown);
    CollectMenu(FrameMenu(FrameMenuId::SourceDocument), "menu 122 ", shown);
    for (const ToolbarButton& button : FrameToolbar())
        if (button.id != 0)
            shown.emplace(button.id, std::string("tool bar ") + button.tip);
    for (const AcceleratorKey& key : FrameKeys())
        shown.emplace(key.id, "key " + key.key);
    for (const AcceleratorKey& key : FrameClaimedKeys())
        shown.emplace(key.id, "key " + key.key);
    for (const DebugBarAccelerator& key : DebugBarAccelerators())
        shown.emplace(key.id, std::string("debug bar key ") + key.key);
    return shown;
}

// The ids that stand for a list the menu fills as it opens (their place-holders are never
// carried out), and the commands the program shows but does not offer yet, each off.
const std::map<CommandId, const char*>& OffWithReason() {
    static const std::map<CommandId, const char*> off = {
        {cmd::RecentFile, "place of the recent files, filled as the File menu opens"},
        {cmd::ToolsInit, "place of the tools folder's entries"},
        {cmd::PrintSetup, "no printing"},
        {cmd::FilePrint, "no printing"},
        {cmd::OpenWebsite, "the program has no web address"},
        {cmd::OpenDownloads, "the program has no web address"},
        {32878, "menu 120's highlight choice: no document to highlight"},
    };
    return off;
}

TEST(QorlanCommands, EveryShownCommandReachesAHandler) {
    test::QorlanInProcess qorlan("commands");
    const std::string source = qorlan.Home() + "main.s";
    test::WriteFileBytes(source, "\tsegment code\r\nstart\tsjmp start\r\n");
    std::string why;
    if (!qorlan.Start({source}, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveEditor() != nullptr; })) << qorlan.Shown();
    qorlan.Settle();

    const CommandRouter& router = qorlan.Frame().Router();
    std::string unhandled, enabledWithoutHandler, offButEnabled;
    for (const auto& [id, where] : ShownCommands()) {
        const bool handled = router.Handles(id);
        const bool enabled = router.QueryState(id).enabled;
        if (enabled && !handled)
            enabledWithoutHandler += std::to_string(id) + " " + where + "\n";
        const auto off = OffWithReason().find(id);
        if (off != OffWithReason().end()) {
            if (enabled)
                offButEnabled += std::to_string(id) + " " + where + " (" + off->second + ")\n";
        } else if (!handled) {
            unhandled += std::to_string(id) + " " + where + "\n";
        }
    }
    EXPECT_EQ(unhandled, "") << "shown commands that nothing carries out";
    EXPECT_EQ(enabledWithoutHandler, "");
    EXPECT_EQ(offButEnabled, "");
    qorlan.Close(true);
}

} // namespace
} // namespace qor

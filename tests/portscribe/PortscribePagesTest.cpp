// The main window's page templates against the model: every field the pages edit has its
// control on exactly one page, rate lists take several rates, every page leaves its right part
// to its help box and has a help text, and the window's own template holds the tab strip and the
// logo.
#include "platform/DialogResources.h"
#include "platform/DialogStyles.h"
#include "platform/DialogTemplateReader.h"
#include "portscribe/ConfigKeyTable.h"
#include "portscribe/HelpPages.h"
#include "portscribe/PageTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace qor::portscribe {
namespace {

std::vector<DialogItem> ItemsOf(uint32_t templateId) {
    const std::optional<TemplateBytes> bytes = FindDialogTemplate(templateId);
    if (!bytes) {
        ADD_FAILURE() << "no template " << templateId;
        return {};
    }
    DialogTemplateReader reader(*bytes);
    std::string error;
    std::optional<std::vector<DialogItem>> items = ReadDialogItems(reader, error);
    EXPECT_TRUE(items) << templateId << ": " << error;
    return items.value_or(std::vector<DialogItem>{});
}

TEST(PortscribePages, EveryFieldHasItsControlOnOnePage) {
    std::map<uint32_t, std::vector<uint32_t>> pagesOf; // control -> templates
    std::map<uint32_t, DialogItem> items;
    for (const PageRow& page : PageTable) {
        const std::vector<DialogItem> controls = ItemsOf(page.templateId);
        ASSERT_FALSE(controls.empty());
        for (const DialogItem& item : controls)
            EXPECT_LE(item.x + item.cx, HelpBoxArea.x) << page.title << " control " << item.id;
        EXPECT_NE(LoadHelpText(static_cast<int>(page.helpBoxId)), nullptr) << page.title;
        for (const DialogItem& item : controls) {
            if (item.id == 0xFFFFFFFF)
                continue;
            pagesOf[item.id].push_back(page.templateId);
            items[item.id] = item;
        }
    }
    for (const auto& [id, pages] : pagesOf)
        EXPECT_EQ(pages.size(), 1u) << id;
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        if (row.control == 2013) // the block-device flag: kept in the file, shown nowhere
            continue;
        EXPECT_TRUE(pagesOf.contains(row.control)) << row.control;
        for (size_t i = 1; row.kind == ConfigKeyKind::Radio && i < row.choices.size(); ++i)
            EXPECT_TRUE(pagesOf.contains(row.control + static_cast<uint32_t>(i))) << row.control + i;
    }
    for (uint32_t rateList : {3007u, 4008u})
        EXPECT_NE(items[rateList].style & dlg::LBS_MULTIPLESEL, 0u) << rateList;
    for (uint32_t id : ControlsLeftOut)
        EXPECT_TRUE(pagesOf.contains(id)) << id;
    // The labels the validation names, so that they are coloured.
    for (uint32_t label : {2011u, 5006u, 1087u, 3010u, 4009u})
        EXPECT_TRUE(pagesOf.contains(label)) << label;
}

TEST(PortscribePages, MainWindowHoldsTheTabsAndTheLogo) {
    const std::vector<DialogItem> controls = ItemsOf(MainWindowTemplate);
    const auto has = [&](uint32_t id) {
        return std::any_of(controls.begin(), controls.end(), [&](const DialogItem& item) { return item.id == id; });
    };
    EXPECT_TRUE(has(PageTabControl));
    EXPECT_TRUE(has(PagePlaceholder));
    EXPECT_TRUE(has(LogoControl));
    const std::optional<TemplateBytes> bytes = FindDialogTemplate(MainWindowTemplate);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(DialogTemplateReader(*bytes).CaptionText(), "QOR USB Descriptor Tool");
}

// Each help text is a whole HTML document for the help box; an id no page has gives none.
TEST(PortscribePages, EveryPageHasItsHelpText) {
    for (int id : {2019, 4011, 3009, 1055, 5005, 6099, 6599, 9012}) {
        SCOPED_TRACE(id);
        const char* html = LoadHelpText(id);
        ASSERT_NE(html, nullptr);
        EXPECT_TRUE(std::string(html).starts_with("<html><body><h3>"));
        EXPECT_TRUE(std::string(html).ends_with("</body></html>"));
    }
    EXPECT_EQ(LoadHelpText(1000), nullptr);
}

} // namespace
} // namespace qor::portscribe

/*
 * Checks how dialog templates become pages of controls inside a host window. A host is first
 * attached to a control factory, the window's metrics and a placeholder control, which supply the
 * base units and the origin. It then looks up a template by id, turns its units into pixels and
 * asks the factory for the controls. Pages keep the order in which they were made: ShowPage goes
 * by template id, FindPageOfControl answers with an index. Factory and metrics are fakes and the
 * templates are built in memory, so no window is needed.
 */
#include "platform/DialogPageHost.h"
#include "platform/DialogStyles.h"
#include "tests/platform/support/FakeControlFactory.h"
#include "tests/platform/support/TemplateBytesBuilder.h"

#include <gtest/gtest.h>

#include <map>

using namespace qor;
using qor::test::FakeControlFactory;
using qor::test::FakeHostMetrics;
using qor::test::TemplateBytesBuilder;

namespace {

constexpr uint32_t Placeholder = 1462;
// Where the placeholder stands; the controls of a page are placed relative to this point.
constexpr PixelPoint Origin{20, 30};

struct Control {
    uint16_t classOrdinal; // 0: named "SysListView32"
    uint16_t id;
    uint32_t style;
    uint16_t x, y, cx, cy;
};

std::vector<uint8_t> Page(std::initializer_list<Control> controls) {
    TemplateBytesBuilder b;
    // The standard layout: style, extended style, control count, then position and size.
    // DS_SETFONT is not set, so no font fields may follow the caption.
    b.U32(dlg::WS_CHILD).U32(0).U16(uint16_t(controls.size())).U16(0).U16(0).U16(100).U16(100);
    b.U16(0).U16(0).Text("");
    for (const Control& c : controls) {
        // Each record has to begin at a multiple of 4, counted from the start of the template.
        b.Align4().U32(c.style).U32(0).U16(c.x).U16(c.y).U16(c.cx).U16(c.cy).U16(c.id);
        if (c.classOrdinal)
            b.Ordinal(c.classOrdinal);
        else
            b.Text("SysListView32");
        // The title follows from the id, so control 1500 reads "t1500". The zero word after it
        // says that there is no creation data.
        b.Text("t" + std::to_string(c.id)).U16(0);
    }
    return b.Bytes();
}

// Pages 206 and 207 share control 1500; 208 cannot be read.
class PageHostTest : public ::testing::Test {
protected:
    PageHostTest() {
        templates_[206] =
            Page({{0x82, 1500, dlg::WS_VISIBLE, 7, 7, 40, 8}, {0x81, 1501, dlg::WS_BORDER, 50, 7, 60, 14}});
        // Control 1500 comes back here as a check box, where page 206 has it as a static text.
        templates_[207] = Page({{0x83, 1502, dlg::WS_BORDER | dlg::LBS_NOTIFY, 7, 7, 80, 40},
                                {0, 1503, 0, 90, 7, 80, 40},
                                {0x80, 1500, dlg::BS_AUTOCHECKBOX, 7, 50, 50, 10}});
        templates_[208] = Page({{0x82, 1600, 0, 0, 0, 1, 1}});
        // The last four bytes are the title's closing zero and the creation-data size. Taking
        // three leaves half a zero unit, so the record ends in the middle of its title.
        templates_[208].resize(templates_[208].size() - 3);
        metrics_.hostControls[Placeholder] = Origin;
    }

    // The lookup captures this, so a host holding it must not be used after the fixture is gone.
    // An unknown id gives nullopt, which the host has to report as a missing template.
    DialogPageHost::TemplateLookup Lookup() {
        return [this](uint32_t id) -> std::optional<TemplateBytes> {
            auto it = templates_.find(id);
            if (it == templates_.end())
                return std::nullopt;
            return TemplateBytes(it->second);
        };
    }

    std::map<uint32_t, std::vector<uint8_t>> templates_;
    FakeControlFactory factory_;
    // The base units, 6 wide and 13 high: a horizontal template unit is 6/4 of a pixel and a
    // vertical one 13/8.
    FakeHostMetrics metrics_{{6, 13}};
};

TEST_F(PageHostTest, BaseUnitsAndOriginPlaceControls) {
    DialogPageHost host(Lookup());
    EXPECT_FALSE(host.CreateControlsFromTemplate("General", 206)) << "not attached";
    ASSERT_TRUE(host.Attach(factory_, metrics_, Placeholder));
    EXPECT_EQ(host.BaseUnits(), (DialogBaseUnits{6, 13}));
    EXPECT_EQ(host.Origin(), Origin);
    ASSERT_TRUE(host.CreateControlsFromTemplate("General", 206));
    const auto* label = factory_.Find(1500);
    ASSERT_NE(label, nullptr);
    // (7, 7) lands at origin + (6 * 7 / 4, 13 * 7 / 8) = origin + (10, 11).
    EXPECT_EQ(label->request.rect, (PixelRect{Origin.x + 10, Origin.y + 11, 60, 13}));
    EXPECT_EQ(label->request.className, "STATIC");
    EXPECT_EQ(label->request.text, "t1500");
    // The template gives WS_VISIBLE alone; the host has to add WS_CHILD.
    EXPECT_EQ(label->request.style, dlg::WS_VISIBLE | dlg::WS_CHILD);
}

TEST_F(PageHostTest, ALargerFontSpreadsThePageProportionally) {
    FakeHostMetrics large{{12, 26}};
    large.hostControls[Placeholder] = Origin;
    DialogPageHost small(Lookup()), big(Lookup());
    FakeControlFactory bigFactory;
    ASSERT_TRUE(small.Attach(factory_, metrics_, Placeholder));
    ASSERT_TRUE(big.Attach(bigFactory, large, Placeholder));
    ASSERT_TRUE(small.CreateControlsFromTemplate("", 207));
    ASSERT_TRUE(big.CreateControlsFromTemplate("", 207));
    // The loop below walks both lists with one index, so they have to be equally long.
    ASSERT_EQ(factory_.controls.size(), bigFactory.controls.size());
    // Twice the units, twice the offsets and sizes (each rounded down on its own, so the
    // larger may gain the one pixel the smaller lost).
    const auto twice = [](int small, int big) { return big == 2 * small || big == 2 * small + 1; };
    // The origin is not scaled and is taken off first. An x of 7 shows the lost pixel: 6 * 7 / 4 =
    // 10 and 12 * 7 / 4 = 21, one more than twice 10.
    for (size_t i = 0; i < factory_.controls.size(); ++i) {
        PixelRect a = factory_.controls[i]->request.rect, b = bigFactory.controls[i]->request.rect;
        EXPECT_PRED2(twice, a.x - Origin.x, b.x - Origin.x) << i;
        EXPECT_PRED2(twice, a.y - Origin.y, b.y - Origin.y) << i;
        EXPECT_PRED2(twice, a.width, b.width) << i;
        EXPECT_PRED2(twice, a.height, b.height) << i;
    }
    // From (7, 7) and 80 by 40: 12 * 7 / 4 = 21, 26 * 7 / 8 = 22, 12 * 80 / 4 = 240 and 26 * 40 /
    // 8 = 130.
    EXPECT_EQ(bigFactory.Find(1502)->request.rect, (PixelRect{Origin.x + 21, Origin.y + 22, 240, 130}));
}

TEST_F(PageHostTest, EditAndListBoxOrdinalsGetTheirEdgesAndNamedClassesPassThrough) {
    DialogPageHost host(Lookup());
    ASSERT_TRUE(host.Attach(factory_, metrics_, Placeholder));
    ASSERT_TRUE(host.CreateControlsFromTemplate("", 206));
    ASSERT_TRUE(host.CreateControlsFromTemplate("", 207));
    const auto* edit = factory_.Find(1501);
    EXPECT_EQ(edit->request.className, "EDIT");
    EXPECT_EQ(edit->request.exStyle, dlg::WS_EX_CLIENTEDGE);
    // The edit keeps WS_BORDER beside its new edge, while the list box below has it taken away.
    EXPECT_EQ(edit->request.style, dlg::WS_CHILD | dlg::WS_BORDER);
    const auto* list = factory_.Find(1502);
    EXPECT_EQ(list->request.className, "LISTBOX");
    EXPECT_EQ(list->request.exStyle, dlg::WS_EX_CLIENTEDGE);
    EXPECT_EQ(list->request.style, dlg::WS_CHILD | dlg::LBS_NOTIFY);
    EXPECT_EQ(factory_.Find(1503)->request.className, "SysListView32");
    EXPECT_EQ(factory_.Find(1503)->request.exStyle, 0u);
}

TEST_F(PageHostTest, ShowPageShowsOnePageAndAnUnknownIdHidesAll) {
    DialogPageHost host(Lookup());
    ASSERT_TRUE(host.Attach(factory_, metrics_, Placeholder));
    ASSERT_TRUE(host.CreateControlsFromTemplate("General", 206));
    ASSERT_TRUE(host.CreateControlsFromTemplate("Chip", 207));
    EXPECT_TRUE(host.ShowPage(207));
    EXPECT_EQ(host.CurrentPage(), 207);
    std::vector<bool> shown;
    for (const auto& c : factory_.controls)
        shown.push_back(c->shown);
    // The factory keeps the controls in the order made: two of page 206, then three of page 207.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, true}));
    for (int id : {999, -1}) {
        // Shown first, so that there is something to hide. The unknown id hides it but leaves
        // CurrentPage at 206, so that value alone does not tell whether a page is visible.
        EXPECT_TRUE(host.ShowPage(206));
        EXPECT_FALSE(host.ShowPage(id));
        EXPECT_EQ(host.CurrentPage(), 206);
        for (const auto& c : factory_.controls)
            EXPECT_FALSE(c->shown) << id << " " << c->request.id;
    }
}

TEST_F(PageHostTest, FindPageOfControlNamesTheEarlierPage) {
    DialogPageHost host(Lookup());
    ASSERT_TRUE(host.Attach(factory_, metrics_, Placeholder));
    ASSERT_TRUE(host.CreateControlsFromTemplate("", 206));
    ASSERT_TRUE(host.CreateControlsFromTemplate("", 207));
    // The answer is the page's index, not its template id. Both pages hold 1500, and the one made
    // first wins.
    EXPECT_EQ(host.FindPageOfControl(1500), 0);
    EXPECT_EQ(host.FindPageOfControl(1503), 1);
    EXPECT_EQ(host.FindPageOfControl(42), -1);
    host.Clear();
    EXPECT_EQ(host.PageCount(), 0u);
    EXPECT_EQ(host.FindPageOfControl(1500), -1);
}

TEST_F(PageHostTest, FailuresAddNoPageAndRefusedControlsKeepTheirPlace) {
    DialogPageHost host(Lookup());
    // A failed Attach must not spoil the host: the second try, with the right placeholder,
    // succeeds.
    EXPECT_FALSE(host.Attach(factory_, metrics_, 1463));
    EXPECT_EQ(host.Error(), "the host has no placeholder control 1463");
    ASSERT_TRUE(host.Attach(factory_, metrics_, Placeholder));
    EXPECT_FALSE(host.CreateControlsFromTemplate("", 300));
    EXPECT_EQ(host.Error(), "there is no dialog template 300");
    EXPECT_FALSE(host.CreateControlsFromTemplate("", 208));
    // The first 21 characters name the template; the reason after them is not fixed here.
    EXPECT_EQ(host.Error().substr(0, 21), "dialog template 208: ");
    EXPECT_EQ(host.PageCount(), 0u);
    EXPECT_TRUE(factory_.controls.empty()) << "nothing made from a template that does not fit";

    // A refused control is missing from the factory but stays listed on its page, so 1503 is still
    // found while two of three controls exist. ShowPage has to cope with that gap. The page has
    // index 0 because the failures above added none.
    factory_.refusedClasses = {"SysListView32"};
    ASSERT_TRUE(host.CreateControlsFromTemplate("", 207));
    EXPECT_EQ(host.FindPageOfControl(1503), 0);
    EXPECT_EQ(factory_.controls.size(), 2u);
    EXPECT_TRUE(host.ShowPage(207));
}

} // namespace

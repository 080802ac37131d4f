/*
 * Checks the reading of binary dialog templates: header, control records and the escaped text in
 * their name fields. Two builders write the same dialog in the standard and the extended layout,
 * so the tests can compare the records and then shorten or alter the bytes to provoke errors. A
 * reader takes in the header when it is built and keeps its error; ReadDialogItems then walks the
 * records and gives a list or an error text. The text functions are also run alone, on single
 * fields.
 */
#include "platform/DialogTemplateReader.h"
#include "platform/DialogResources.h"
#include "platform/DialogStyles.h"
#include "tests/platform/support/TemplateBytesBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace qor;
using qor::test::TemplateBytesBuilder;

namespace {

constexpr uint32_t DialogStyle = dlg::DS_SETFONT | dlg::DS_MODALFRAME | dlg::WS_POPUP | dlg::WS_CAPTION;
constexpr uint32_t ButtonStyle = dlg::WS_CHILD | dlg::WS_VISIBLE | dlg::WS_TABSTOP | dlg::BS_DEFPUSHBUTTON;
constexpr uint32_t EditStyle = dlg::WS_CHILD | dlg::WS_VISIBLE | dlg::ES_READONLY;

// The same dialog in both layouts: caption "Go\x41", font 8 "MS Shell Dlg", a default button
// (ordinal class) with creation data and an edit whose class is named by text.
std::vector<uint8_t> StandardDialog() {
    TemplateBytesBuilder b;
    // Two 32-bit styles, the control count, then position and size: 18 bytes. The count therefore
    // starts at offset 8, where a later test overwrites it.
    b.U32(DialogStyle).U32(0x00000100).U16(2).U16(0).U16(0).U16(200).U16(100);
    // A lone zero word means no menu and no class. The caption is stored as six units, with the
    // backslash, x, 4 and 1 still separate; reading makes one A of those four.
    b.U16(0).U16(0).Text("Go\\x41");
    // These fields have to be here because DialogStyle contains DS_SETFONT; without that bit a
    // reader would take them for the first record.
    b.U16(8).Text("MS Shell Dlg").Align4();
    b.U32(ButtonStyle).U32(0).U16(7).U16(7).U16(50).U16(14).U16(1);
    // The 3 counts the data bytes alone, not its own two bytes. The padding brings the next record
    // to a multiple of 4.
    b.Ordinal(0x80).Text("OK").U16(3).U8(0xAA).U8(0xBB).U8(0xCC).Align4();
    b.U32(EditStyle).U32(dlg::WS_EX_CLIENTEDGE).U16(7).U16(30).U16(120).U16(14).U16(1001);
    // No padding after the last record, so the template ends with the zero size word and a cut of
    // even one byte damages it.
    b.Text("Edit").Text("").U16(0);
    return b.Bytes();
}

std::vector<uint8_t> ExtendedDialog(uint16_t version = 1) {
    TemplateBytesBuilder b;
    // Version and 0xFFFF mark the extended layout. Help id, extended style and style follow, with
    // the two styles the other way round from the standard layout, and the count is at offset 16.
    b.U16(version).U16(0xFFFF).U32(0).U32(0x00000100).U32(DialogStyle).U16(2);
    b.U16(0).U16(0).U16(200).U16(100);
    b.U16(0).U16(0).Text("Go\\x41");
    // Weight, italic and character set stand between the point size and the face name; the
    // standard layout lacks these three.
    b.U16(8).U16(400).U8(0).U8(1).Text("MS Shell Dlg").Align4();
    // A record here starts with a help id, has the extended style before the style and an id of 32
    // bits instead of 16.
    b.U32(0).U32(0).U32(ButtonStyle).U16(7).U16(7).U16(50).U16(14).U32(1);
    b.Ordinal(0x80).Text("OK").U16(3).U8(0xAA).U8(0xBB).U8(0xCC).Align4();
    b.U32(0).U32(dlg::WS_EX_CLIENTEDGE).U32(EditStyle).U16(7).U16(30).U16(120).U16(14).U32(1001);
    b.Text("Edit").Text("").U16(0);
    return b.Bytes();
}

std::vector<DialogItem> Items(const std::vector<uint8_t>& bytes) {
    DialogTemplateReader reader(bytes);
    std::string error;
    auto items = ReadDialogItems(reader, error);
    // A failed read is reported but does not stop the test; the caller then gets an empty list, so
    // check the size before indexing.
    EXPECT_TRUE(items) << error;
    return items.value_or(std::vector<DialogItem>{});
}

// A record as a comparable tuple of what it says (positions left out: the layouts differ).
auto Fields(const DialogItem& i) {
    return std::tuple(i.helpId, i.id, i.style, i.exStyle, i.x, i.y, i.cx, i.cy, i.ClassOrdinal(), i.ClassText(),
                      i.TitleText(), i.creationDataSize);
}

std::vector<uint16_t> UnitsOf(std::string_view text) {
    std::vector<uint16_t> units;
    for (char c : text)
        units.push_back(uint8_t(c));
    return units;
}

// Writes the units as they are, without escaping, and closes them with a zero unit: "Abc" takes 8
// bytes.
std::vector<uint8_t> FieldOf(const std::vector<uint16_t>& units) {
    TemplateBytesBuilder b;
    for (uint16_t unit : units)
        b.U16(unit);
    b.U16(0);
    return b.Bytes();
}

} // namespace

TEST(DialogTemplateReader, StandardAndExtendedLayoutsGiveTheSameRecords) {
    std::vector<uint8_t> standard = StandardDialog(), extended = ExtendedDialog();
    DialogTemplateReader s(standard), e(extended);
    ASSERT_EQ(s.Error(), "");
    ASSERT_EQ(e.Error(), "");
    EXPECT_FALSE(s.Info().extended);
    EXPECT_TRUE(e.Info().extended);
    for (const DialogTemplateReader* r : {&s, &e}) {
        EXPECT_EQ(r->Info().style, DialogStyle);
        EXPECT_EQ(r->Info().exStyle, 0x100u);
        EXPECT_EQ(r->Info().itemCount, 2);
        EXPECT_EQ(r->Info().cx, 200);
        EXPECT_EQ(r->Info().cy, 100);
        EXPECT_EQ(r->Info().pointSize, 8);
        EXPECT_EQ(r->CaptionText(), "GoA");
        EXPECT_EQ(r->FaceNameText(), "MS Shell Dlg");
        EXPECT_EQ(r->MenuText(), "");
        EXPECT_EQ(r->ClassText(), "");
        // The two headers differ in length, but in both the first record has to start at a
        // multiple of 4.
        EXPECT_EQ(*r->FirstItem() % 4, 0u);
    }
    // The standard layout has no weight field, so 0 stands for "not given".
    EXPECT_EQ(s.Info().weight, 0);
    EXPECT_EQ(e.Info().weight, 400);
    EXPECT_EQ(e.Info().charset, 1);

    std::vector<DialogItem> a = Items(standard), b = Items(extended);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Fields(a[i]), Fields(b[i])) << i;
    EXPECT_EQ(a[0].ClassOrdinal(), 0x80);
    EXPECT_EQ(a[0].TitleText(), "OK");
    EXPECT_EQ(a[0].creationDataSize, 3);
    // creationData is an offset into the template's bytes, so it has to index the very bytes it
    // was read from. In the extended copy + 2 reaches the third data byte, 0xCC.
    EXPECT_EQ(standard[*a[0].creationData], 0xAA);
    EXPECT_EQ(extended[*b[0].creationData + 2], 0xCC);
    EXPECT_EQ(a[1].ClassText(), "Edit");
    EXPECT_FALSE(a[1].ClassOrdinal());
    // A size of 0 gives no offset at all, not an offset to nothing.
    EXPECT_FALSE(a[1].creationData);
}

TEST(DialogTemplateReader, WithoutSetFontThereIsNoFontAndItemsFollowTheTitle) {
    TemplateBytesBuilder b;
    b.U32(dlg::WS_POPUP).U32(0).U16(1).U16(1).U16(2).U16(3).U16(4);
    b.Ordinal(7).Text("MyClass").Text("T").Align4();
    // The id 0xFFFF has the same value as the mark that opens an ordinal. It stands in a fixed
    // field and has to be read as a plain number; the two ordinals after it are the class and the
    // title, which reads "#9".
    b.U32(dlg::WS_CHILD).U32(0).U16(0).U16(0).U16(5).U16(5).U16(0xFFFF).Ordinal(0x82).Ordinal(9).U16(0);
    DialogTemplateReader r(b.Bytes());
    ASSERT_EQ(r.Error(), "");
    EXPECT_EQ(r.Info().pointSize, 0);
    EXPECT_FALSE(r.Info().typeface);
    EXPECT_EQ(r.FaceNameText(), "");
    EXPECT_EQ(r.Info().x, 1);
    EXPECT_EQ(r.Info().cy, 4);
    EXPECT_EQ(r.MenuText(), "#7");
    EXPECT_EQ(r.ClassText(), "MyClass");
    // 18 header bytes, menu 4, class 16, title 4: 42, up to the next multiple of 4.
    EXPECT_EQ(*r.FirstItem(), 44u);
    std::vector<DialogItem> items = Items(b.Bytes());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, 0xFFFFu);
    EXPECT_EQ(items[0].TitleText(), "#9");
}

TEST(DialogTemplateText, EscapesAndUnitsAboveAByte) {
    struct Case {
        std::vector<uint16_t> units;
        std::string text;
    };
    // Hex digits are taken as long as they come: 0x10041 cut to 16 bits is 0x0041, an A. A unit is
    // cut to a byte in the same way, so 0x141 gives 0x41 and 0xFF20 a space.
    const Case cases[] = {
        {UnitsOf("\\x41"), "A"},        // backslash, x, 4, 1
        {UnitsOf("\\X4a!"), "J!"},      // upper-case X, lower-case digit, a non-digit left over
        {UnitsOf("a\\\\b"), "a\\b"},    // two backslashes read as one
        {UnitsOf("\\q"), "q"},          // a backslash before any other unit gives that unit
        {UnitsOf("\\x10041"), "A"},     // only 16 bits kept
        {{0x141, 0x2A, 0xFF20}, "A* "}, // units above 0xFF keep their low byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemplateText(FieldOf(c.units), 0), c.text) << c.text;
    }
}

TEST(DialogTemplateText, CountedReadsStopAtTheirCount) {
    // "\x" with no digit gives 0; the unit after it is read next.
    std::vector<uint8_t> noDigit = FieldOf(UnitsOf("\\xg"));
    // The cursor moves with each read, so the second call continues behind the escape.
    TemplateCharCursor cursor{noDigit, 0};
    EXPECT_EQ(ReadTemplateChar(cursor), 0);
    EXPECT_EQ(ReadTemplateChar(cursor), 'g');

    struct Case {
        std::string units;
        int length;
        std::string text;
    };
    // The length counts stored units, not resulting characters. "\x414" with length 3 covers the
    // backslash, x and 4, which gives the single character 0x04; the digits behind it are not
    // looked at.
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a\\", 2, "a\\"},                  // a backslash that is the last counted unit is itself
        {"\\x41", 2, std::string(1, '\0')}, // backslash and x use up the count: 0
        {"\\x414", 3, "\x04"},              // the digits stop at the count
        {"\\\\q", 3, "\\q"},
        {"ab", 5, std::string("ab\0", 3)}, // the zero unit is a unit like any other; the bytes end after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateText(FieldOf(UnitsOf(c.units)), 0, c.length), c.text) << c.units << " " << c.length;

    std::vector<uint8_t> field = FieldOf(UnitsOf("\\q!"));
    TemplateCharCursor counted{field, 0};
    // One unit is left, so the backslash cannot start an escape and stands for itself. With the
    // count at 0 the next call gives 0 and leaves the offset at 2, just behind the backslash.
    int remaining = 1;
    EXPECT_EQ(ReadTemplateCharCounted(counted, remaining), '\\');
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(ReadTemplateCharCounted(counted, remaining), 0);
    EXPECT_EQ(counted.offset, 2u);
}

TEST(DialogTemplateText, NameFieldsEndInsideTheBytes) {
    // Two 16-bit units and no closing zero. Skipping fails and leaves the offset alone, while
    // TemplateText still gives what is there.
    std::vector<uint8_t> unterminated{'a', 0, 'b', 0};
    size_t offset = 0;
    EXPECT_FALSE(SkipTemplateName(unterminated, offset));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(TemplateText(unterminated, 0), "ab");
    // The mark announces an ordinal of two bytes, but just one follows.
    std::vector<uint8_t> shortOrdinal{0xFF, 0xFF, 0x80};
    EXPECT_FALSE(SkipTemplateName(shortOrdinal, offset));
    EXPECT_FALSE(TemplateOrdinal(shortOrdinal, 0));
    // One unit and a single spare byte, which must not pass for the closing zero.
    std::vector<uint8_t> odd{'a', 0, 0};
    EXPECT_FALSE(SkipTemplateName(odd, offset));
    std::vector<uint8_t> field = FieldOf(UnitsOf("Abc"));
    // The result counts units with the closing zero, 3 + 1 = 4, and the offset moves on by twice
    // that. It starts from 0 because the failed calls above did not move it.
    EXPECT_EQ(SkipTemplateName(field, offset), 4u);
    EXPECT_EQ(offset, 8u);
}

TEST(DialogTemplateReader, NoBytesAndAnUnknownVersionGiveNoHeader) {
    // Neither no bytes nor an unknown version counts as an error: there is no first item, and the
    // list of records is empty but present. A caller who needs to tell this from a dialog without
    // controls has to look at FirstItem.
    DialogTemplateReader none{TemplateBytes{}};
    EXPECT_EQ(none.Error(), "");
    EXPECT_FALSE(none.FirstItem());
    std::vector<uint8_t> version2 = ExtendedDialog(2);
    DialogTemplateReader r(version2);
    EXPECT_EQ(r.Error(), "");
    EXPECT_FALSE(r.FirstItem());
    EXPECT_EQ(r.Info().itemCount, 0);
    EXPECT_EQ(r.Info().style, 0u);
    EXPECT_EQ(r.CaptionText(), "");
    std::string error;
    auto items = ReadDialogItems(r, error);
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->empty());
}

// Every shortened copy of both layouts is refused with a reason, never read past its end (the
// sanitizers watch the reads: the copy is exactly as long as the cut).
TEST(DialogTemplateReader, TruncatedTemplatesGiveAnError) {
    for (const std::vector<uint8_t>& whole : {StandardDialog(), ExtendedDialog()}) {
        // Starts at 1 because an empty template is not an error, and stops one short of the whole,
        // which reads without one.
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            std::vector<uint8_t> shortened(whole.begin(), whole.begin() + cut);
            DialogTemplateReader reader(shortened);
            std::string error;
            EXPECT_FALSE(ReadDialogItems(reader, error)) << cut;
            EXPECT_NE(error, "") << cut;
        }
    }
    std::vector<uint8_t> header = StandardDialog();
    // Ten bytes hold the two styles and the count, but not the position and size after them.
    header.resize(10);
    EXPECT_EQ(DialogTemplateReader(header).Error(), "the template ends inside its header (10 bytes)");
}

TEST(DialogTemplateReader, AnItemCountPastTheEndOrBytesAfterTheLastRecordAreRefused) {
    std::vector<uint8_t> more = StandardDialog();
    // The low byte of the count. Both records read well, and the third is then looked for where
    // the bytes end.
    more[8] = 3; // count 3, two records
    std::string error;
    EXPECT_FALSE(ReadDialogItems(DialogTemplateReader(more), error));
    EXPECT_EQ(error.substr(0, 13), "control 3 of ");
    EXPECT_NE(error.find("runs past the end of the template"), std::string::npos) << error;

    std::vector<uint8_t> fewer = ExtendedDialog();
    // The low byte of the count in the extended layout. The second record is now left over, and
    // leftover bytes have to be refused too.
    fewer[16] = 1; // count 1, two records
    EXPECT_FALSE(ReadDialogItems(DialogTemplateReader(fewer), error));
    EXPECT_NE(error.find("follow the last of the 1 controls"), std::string::npos) << error;

    // A creation-data size past the end.
    std::vector<uint8_t> data = StandardDialog();
    DialogTemplateReader reader(data);
    std::vector<DialogItem> items = Items(data);
    // The offset points at the first data byte, and the size is the 16-bit word just before it.
    // Setting both its bytes to 0xFF claims 65535 bytes, far more than the template has.
    size_t sizeWord = *items[0].creationData - 2;
    data[sizeWord] = 0xFF;
    data[sizeWord + 1] = 0xFF;
    EXPECT_FALSE(ReadDialogItems(DialogTemplateReader(data), error));
    EXPECT_NE(error.find("creation data"), std::string::npos) << error;
}

// The templates compiled from resources/dialogs/ read as their texts say.
TEST(DialogTemplateResources, CompiledTemplatesReadBack) {
    std::vector<uint32_t> ids = DialogTemplateIds();
    // Without this check an empty list would pass the loop below unnoticed.
    ASSERT_FALSE(ids.empty());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (uint32_t id : ids) {
        // Dereferenced without a check: the id comes from the list of templates, so the lookup has
        // to find it.
        DialogTemplateReader reader(*FindDialogTemplate(id));
        std::string error;
        EXPECT_TRUE(ReadDialogItems(reader, error)) << id << ": " << error;
    }
    EXPECT_FALSE(FindDialogTemplate(0));

    auto host = FindDialogTemplate(64000);
    ASSERT_TRUE(host);
    DialogTemplateReader reader(*host);
    EXPECT_TRUE(reader.Info().extended);
    EXPECT_EQ(reader.CaptionText(), "Dialog Framework Check");
    EXPECT_EQ(reader.FaceNameText(), "MS Shell Dlg");
    EXPECT_TRUE(reader.Info().style & dlg::DS_SETFONT);
    EXPECT_EQ(reader.Info().weight, 400);
    std::string error;
    std::vector<DialogItem> items = *ReadDialogItems(reader, error);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].ClassText(), "SysTabControl32");
    EXPECT_EQ(items[1].id, 1462u);
    EXPECT_EQ(items[1].ClassOrdinal(), 0x82);
    EXPECT_EQ(items[1].style & dlg::WS_VISIBLE, 0u); // NOT WS_VISIBLE
    EXPECT_EQ(items[1].style & dlg::WS_CHILD, dlg::WS_CHILD);
    EXPECT_EQ(items[2].TitleText(), "OK");
    // The kind of button is a number in the low style bits, not a set of flags, so it has to be
    // masked out before comparing.
    EXPECT_EQ(items[2].style & dlg::BS_TYPEMASK, dlg::BS_DEFPUSHBUTTON);
    EXPECT_EQ(items[3].x, 223);
    EXPECT_EQ(items[3].cy, 14);

    // This one is in the standard layout, so compiled templates of both layouts are read here.
    DialogTemplateReader page(*FindDialogTemplate(64001));
    EXPECT_FALSE(page.Info().extended);
    items = *ReadDialogItems(page, error);
    // Reading drops a single backslash before a letter such as Q, so the stored title has to
    // escape its backslashes for the path to come out whole.
    EXPECT_EQ(items[3].TitleText(), "C:\\Qorlan\\lib");
    EXPECT_EQ(items.back().TitleText(), "Key A\\q");
}

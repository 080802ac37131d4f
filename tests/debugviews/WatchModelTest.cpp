// The watch and symbol list's model over a recording target and a small debug database: rows of
// arrays and structures, the display formats, register variables, pointers, bit fields, failed
// reads, in-place edits of expressions and values, change marks, and the watch lines a project
// keeps.
#include "debugviews/ProjectWatchList.h"
#include "debugviews/WatchTreeModel.h"
#include "debugviews/WatchValueText.h"

#include "debug/info/DebugRecords.h"
#include "debug/target/CoreRegisters.h"
#include "project/BrowseInfo.h"
#include "tests/debug/support/RecordingTargetAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qor {
namespace {

using Texts = std::vector<std::string>;

// Globals of main.c: word (short, 0x100), ubyte (BYTE, 0x101), sbyte (char, 0x102), bytes5
// (char[5], 0x110), words3 (short[3], 0x118), pt (struct tagPOINT {x, y, flags:3 at bit 4 of a
// long word}, 0x120), nullpt (const near pointer to tagPOINT, 0x130), ptr (short*, 0x131), str
// (char*, 0x132), text (char[8], 0x140), bad (short, 0x1F0: the target fails its reads).
class WatchModel : public ::testing::Test {
protected:
    // Builds the database first, then the memory behind it. The tag has to exist before the
    // globals whose types name it, and FinishTypes comes after the last global. The target is
    // halted because expressions are not validated otherwise.
    void SetUp() override {
        target.SetRunState(ITargetAccess::RunStateHalted);
        for (int index = 0; index < CoreRegister::Count; ++index)
            target.SetRegister(index, 0);
        ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
        // Four words in all: one each for x and y, and two for the long word that holds flags.
        info.OpenTag("tagPOINT", 4, false);
        info.AddMember("x", 0, Type("I"));
        info.AddMember("y", 1, Type("I"));
        info.AddMember("flags", 2, Type("F[4:3]"));
        info.CloseTag();
        info.AddGlobal("word", 0x100, Type("I"), false, true);
        info.AddGlobal("ubyte", 0x101, Type("c"), false, true);
        info.AddGlobal("sbyte", 0x102, Type("C"), false, true);
        info.AddGlobal("bytes5", 0x110, Type("A[5:5]C"), false, true);
        info.AddGlobal("words3", 0x118, Type("A[6:3]I"), false, true);
        info.AddGlobal("pt", 0x120, Type("S[tagPOINT]"), false, true);
        info.AddGlobal("nullpt", 0x130, Type("pkS[tagPOINT]"), false, true);
        info.AddGlobal("ptr", 0x131, Type("pI"), false, true);
        info.AddGlobal("str", 0x132, Type("pC"), false, true);
        info.AddGlobal("text", 0x140, Type("A[8:8]C"), false, true);
        info.AddGlobal("bad", 0x1F0, Type("I"), false, true);
        info.FinishTypes();

        target.SetMemory(0x100, 0xFFFF);
        // The same bits, 0xC8, are stored for both byte variables. Unsigned they read 200, signed
        // 200 - 256 = -56, so a wrong signedness shows at once.
        target.SetMemory(0x101, 200);
        target.SetMemory(0x102, 200);
        target.SetMemory(0x118, 7);
        target.SetMemory(0x119, 8);
        target.SetMemory(0x11A, 9);
        target.SetMemory(0x120, 3);
        target.SetMemory(0x121, 4);
        target.SetMemory(0x122, 0xAAAA);
        // The long word has its high half at 0x122 and its low half here. Bits 4 to 6 of 0xFF2F
        // are 010, which is 2; the set bits around them reveal an edit that spills out of the
        // field.
        target.SetMemory(0x123, 0xFF2F); // flags = 2
        // The pointers lead to other globals: ptr to words3 at 0x118 and str to text at 0x140.
        target.SetMemory(0x131, 0x118);
        target.SetMemory(0x132, 0x140);
        // Two characters share a word, the first in the low byte.
        target.SetMemory(0x140, 'h' | 'i' << 8);
        target.FailMemoryAt(0x1F0);
        // The model was constructed with env before SetUp ran, so it has to see this later
        // assignment through env.
        env.target = &target;
    }
    DebugInfo::BaseType* Type(const char* text) {
        bool iram = false;
        return info.ParseTypeSpec(iram, text, false);
    }
    // The rows' first column, then their indents.
    Texts Names() {
        Texts names;
        for (size_t row = 0; row < model.RowCount(); ++row)
            names.push_back(model.CellText(row, WatchTreeModel::ExpressionColumn));
        return names;
    }
    std::vector<int> Indents() const {
        std::vector<int> indents;
        for (size_t row = 0; row < model.RowCount(); ++row)
            indents.push_back(model.Row(row).indent);
        return indents;
    }
    std::string Value(size_t row) { return model.CellText(row, WatchTreeModel::ValueColumn); }
    std::string TypeText(size_t row) { return model.CellText(row, WatchTreeModel::TypeColumn); }
    // Counts the recorded calls whose text begins with "Write", which lets a test prove that a
    // refused edit never reached the target.
    size_t Writes() const {
        size_t count = 0;
        for (const std::string& call : target.Calls())
            count += call.starts_with("Write") ? 1 : 0;
        return count;
    }

    DebugInfo info;
    test::RecordingTargetAccess target;
    WatchEnvironment env{info};
    // The second argument selects an editable watch list, which ends in a <new> row; with false it
    // is a symbol list without one. It is declared after env, which its initialiser uses.
    WatchTreeModel model{env, true};
};

TEST_F(WatchModel, ScalarsShowInEveryFormat) {
    struct Case {
        const char* expression;
        WatchFormat listFormat;
        WatchFormat itemFormat;
        const char* value;
    };
    // An item format other than Default wins over the list's format. For sbyte, item format
    // unsigned gives 200, while the same format set on the list follows the type and gives -56. A
    // float format has no meaning for the three-bit field and gives "n/a".
    const Case cases[] = {
        {"word", WatchFormat::Hex, WatchFormat::SignedDecimal, "-1"},
        {"word", WatchFormat::Hex, WatchFormat::UnsignedDecimal, "65535"},
        {"word", WatchFormat::SignedDecimal, WatchFormat::Hex, "0xFFFF"},
        {"word", WatchFormat::Hex, WatchFormat::Default, "0xFFFF"},
        // The list's format 2 is decimal by type; an item's own 2 is unsigned.
        {"ubyte", WatchFormat::UnsignedDecimal, WatchFormat::Default, "200"},
        {"sbyte", WatchFormat::UnsignedDecimal, WatchFormat::Default, "-56"},
        {"sbyte", WatchFormat::SignedDecimal, WatchFormat::UnsignedDecimal, "200"},
        {"word", WatchFormat::UnsignedDecimal, WatchFormat::Default, "-1"},
        {"sbyte", WatchFormat::Hex, WatchFormat::Default, "0xC8"},
        {"pt.flags", WatchFormat::SignedDecimal, WatchFormat::Default, "2"},
        {"pt.flags", WatchFormat::Hex, WatchFormat::Default, "0x02"},
        {"pt.flags", WatchFormat::Float, WatchFormat::Default, "n/a"},
        {"pt.flags", WatchFormat::SignedDecimal, WatchFormat::Float, "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Emptied for each case so that row 0 is the expression just added.
        model.DeleteAllEntries();
        ASSERT_TRUE(model.AddExpression(c.expression));
        model.SetItemFormat(0, c.itemFormat);
        model.UpdateValues(c.listFormat);
        EXPECT_EQ(Value(0), c.value);
    }
}

TEST_F(WatchModel, FloatFormatReadsTheWordsAsASingle) {
    // 0x3FC00000 is the IEEE single with exponent 0 and fraction one half, hence 1.5.
    EXPECT_EQ(FormatWatchNumber(0x3FC00000, 4, 32, WatchFormat::Float, false), "1.500000");
    // The sign is taken from the given width: all three bits set is 7 - 8 = -1.
    EXPECT_EQ(FormatWatchNumber(0x7, 1, 3, WatchFormat::SignedDecimal, true), "-1");
    // The number of hex digits follows the width as well: 24 bits make six digits.
    EXPECT_EQ(FormatWatchNumber(0x123456, 3, 24, WatchFormat::Hex, false), "0x123456");
    EXPECT_EQ(FormatWatchNumber(0x80000000, 4, 32, WatchFormat::SignedDecimal, false), "-2147483648");
}

TEST_F(WatchModel, ArraysAndStructuresExpandIntoIndentedRows) {
    ASSERT_TRUE(model.AddExpression("bytes5"));
    ASSERT_TRUE(model.AddExpression("pt"));
    EXPECT_EQ(model.RowImage(0), WatchTreeModel::ExpandableImage);
    EXPECT_EQ(model.RowImage(2), 0) << "the <new> row";

    // One row per word of a byte array.
    ASSERT_TRUE(model.ExpandCollapse(0, true));
    // Five bytes fill three words at two bytes each, so the rows step by two and [4] stands for
    // the last, half-used word.
    EXPECT_EQ(Names(), (Texts{"bytes5", "[0]", "[2]", "[4]", "pt", "<new>"}));
    EXPECT_EQ(Indents(), (std::vector<int>{0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(model.RowImage(0), WatchTreeModel::ExpandedImage);

    // The three element rows have pushed pt from row 1 to row 4. Row numbers are positions in the
    // visible list, so they must be worked out again after each expand or collapse.
    ASSERT_TRUE(model.ExpandCollapse(4, true));
    EXPECT_EQ(Names(), (Texts{"bytes5", "[0]", "[2]", "[4]", "pt", "x", "y", "flags", "<new>"}));
    EXPECT_EQ(Value(5), "3");
    EXPECT_EQ(Value(6), "4");
    EXPECT_EQ(TypeText(5), "S");
    EXPECT_EQ(TypeText(4), "S[tagPOINT]");

    ASSERT_TRUE(model.ExpandCollapse(0, false));
    // Collapsing bytes5 takes away only its own rows; pt moves up to row 1 and stays expanded.
    EXPECT_EQ(Names(), (Texts{"bytes5", "pt", "x", "y", "flags", "<new>"}));
    EXPECT_FALSE(model.ExpandCollapse(2, true)) << "a scalar member does not expand";
    EXPECT_TRUE(model.ToggleExpand(1));
    EXPECT_EQ(Names(), (Texts{"bytes5", "pt", "<new>"}));
}

// A count after # sets the number of element rows: two of the three elements of words3, and three
// rows for a pointer that by itself carries no length.
TEST_F(WatchModel, ElementCountsAndPointersGiveElementRows) {
    ASSERT_TRUE(model.AddExpression("words3#2"));
    ASSERT_TRUE(model.AddExpression("ptr#3"));
    ASSERT_TRUE(model.ExpandCollapse(0, true));
    ASSERT_TRUE(model.ExpandCollapse(3, true));
    EXPECT_EQ(Names(), (Texts{"words3#2", "[0]", "[1]", "ptr#3", "[0]", "[1]", "[2]", "<new>"}));
    EXPECT_EQ(Value(2), "8");
    // The pointer's rows are what it points to: words3.
    EXPECT_EQ(Value(3), "&DP0H:0118");
    // Row 6 is the pointer's [2], read from 0x118 + 2 = 0x11A, which holds 9.
    EXPECT_EQ(Value(6), "9");
}

// An array of shorts shows its address, a character array its text, and a character pointer both
// the address and the text it leads to.
TEST_F(WatchModel, PointersStringsAndLocationsHaveTheirTexts) {
    ASSERT_TRUE(model.AddExpression("nullpt"));
    ASSERT_TRUE(model.AddExpression("text"));
    ASSERT_TRUE(model.AddExpression("words3"));
    ASSERT_TRUE(model.AddExpression("str"));
    EXPECT_EQ(Value(0), "&DP1H:NULL");
    EXPECT_EQ(Value(1), "\"hi\"");
    EXPECT_EQ(Value(2), "&DP0H:0118");
    EXPECT_EQ(Value(3), "&DP0H:0140 \"hi\"");

    // A null pointer to a structure has no members: the row loses its expand mark.
    EXPECT_EQ(model.RowImage(0), WatchTreeModel::ExpandableImage);
    // The mark is there until the first attempt to expand, because only then does the pointer turn
    // out to be null. The failed attempt adds no row: four entries and <new> make five.
    EXPECT_FALSE(model.ExpandCollapse(0, true));
    EXPECT_EQ(model.RowImage(0), 0);
    EXPECT_EQ(model.RowCount(), 5u);
}

// The reason for a failure goes into the type column, while the value column shows the no-location
// text. A name that parses but is unknown must give some reason of its own, not "Not parsed".
TEST_F(WatchModel, ExpressionsThatDoNotParseOrResolveSayWhy) {
    ASSERT_TRUE(model.AddExpression("word +"));
    ASSERT_TRUE(model.AddExpression("nosuch"));
    EXPECT_EQ(Value(0), WatchNoLocationText);
    EXPECT_EQ(TypeText(0), "syntax error");
    EXPECT_EQ(Value(1), WatchNoLocationText);
    EXPECT_FALSE(TypeText(1).empty());
    EXPECT_NE(TypeText(1), "Not parsed");
    EXPECT_FALSE(model.ExpandCollapse(1, true));

    // Without a halted target an expression is parsed, not validated.
    target.SetRunState(0);
    // A second model is used so that its expression is added while the target is not halted; its
    // value then cannot be edited either.
    WatchTreeModel idle(env, true);
    ASSERT_TRUE(idle.AddExpression("word"));
    EXPECT_EQ(idle.CellText(0, WatchTreeModel::TypeColumn), "Not validated");
    EXPECT_FALSE(idle.IsCellEditable(0, WatchTreeModel::ValueColumn));
}

TEST_F(WatchModel, AFailedReadShowsTheMarkerInEveryFormatAndTakesNoEdit) {
    ASSERT_TRUE(model.AddExpression("bad"));
    for (WatchFormat format : {WatchFormat::Hex, WatchFormat::SignedDecimal, WatchFormat::Float}) {
        model.UpdateValues(format);
        EXPECT_EQ(Value(0), WatchReadFailedText);
    }
    // Counts every recorded call, not just writes: the refused edit must cause no target access at
    // all. The count is taken after the loop, whose reads are therefore included.
    const size_t before = target.Calls().size();
    EXPECT_FALSE(model.EndEdit(0, WatchTreeModel::ValueColumn, "5"));
    EXPECT_EQ(target.Calls().size(), before);
    EXPECT_EQ(Writes(), 0u);
}

TEST_F(WatchModel, ValueEditsWriteTheValueAndABitFieldOnlyItsBits) {
    ASSERT_TRUE(model.AddExpression("word"));
    ASSERT_TRUE(model.AddExpression("pt.flags"));
    ASSERT_TRUE(model.IsCellEditable(0, WatchTreeModel::ValueColumn));
    EXPECT_TRUE(model.EndEdit(0, WatchTreeModel::ValueColumn, "0x12"));
    EXPECT_EQ(target.Memory(0x100), 0x12);

    // Not a number: nothing is written.
    EXPECT_FALSE(model.EndEdit(0, WatchTreeModel::ValueColumn, "zz"));
    // The one write is that of the accepted edit to 0x12 before it.
    EXPECT_EQ(Writes(), 1u);

    // The field is replaced inside the old low word: 0xFF2F with bits 4 to 6 cleared is 0xFF0F,
    // and 3 shifted up by 4 adds 0x30, giving 0xFF3F. The high word must keep its 0xAAAA.
    EXPECT_TRUE(model.EndEdit(1, WatchTreeModel::ValueColumn, "3"));
    EXPECT_EQ(target.Memory(0x122), 0xAAAA);
    EXPECT_EQ(target.Memory(0x123), 0xFF3F);
    EXPECT_EQ(target.Calls().back(), "WriteMemoryWord 123 FF3F");
    EXPECT_EQ(Value(1), "3");
    // Too wide for the field: only the field's bits take it.
    EXPECT_TRUE(model.EndEdit(1, WatchTreeModel::ValueColumn, "0xF"));
    EXPECT_EQ(target.Memory(0x123), 0xFF7F);
}

TEST_F(WatchModel, ChangedValuesAreMarkedAfterARefresh) {
    ASSERT_TRUE(model.AddExpression("word"));
    ASSERT_TRUE(model.AddExpression("sbyte"));
    model.UpdateValues(WatchFormat::SignedDecimal);
    // Showing both values here matters: they are read when shown, and the later change marks need
    // an earlier value to compare with.
    EXPECT_EQ(Value(0), "-1");
    EXPECT_EQ(Value(1), "-56");
    EXPECT_FALSE(model.ValueChanged(0));

    // Values are read when shown and kept until the next refresh.
    target.SetMemory(0x100, 5);
    EXPECT_EQ(Value(0), "-1");
    model.UpdateValues(WatchFormat::SignedDecimal);
    EXPECT_EQ(Value(0), "5");
    EXPECT_EQ(Value(1), "-56");
    EXPECT_TRUE(model.ValueChanged(0));
    EXPECT_FALSE(model.ValueChanged(1));
}

// The rows are edited in sequence, each step relying on the list the previous one left, so the
// steps cannot be reordered.
TEST_F(WatchModel, ExpressionsAreEditedRemovedAndAddedInPlace) {
    EXPECT_TRUE(model.IsCellEditable(0, WatchTreeModel::ExpressionColumn)) << "the <new> row";
    EXPECT_TRUE(model.EndEdit(0, WatchTreeModel::ExpressionColumn, "word"));
    // Row 1 is <new> now that "word" has taken row 0.
    EXPECT_FALSE(model.EndEdit(1, WatchTreeModel::ExpressionColumn, "")) << "an empty <new> row adds nothing";
    EXPECT_EQ(Names(), (Texts{"word", "<new>"}));

    // A new text that is expandable expands at once.
    EXPECT_TRUE(model.EndEdit(0, WatchTreeModel::ExpressionColumn, "pt"));
    // The new text replaces the entry in place, so "word" is gone and no second entry appears.
    EXPECT_EQ(Names(), (Texts{"pt", "x", "y", "flags", "<new>"}));
    EXPECT_FALSE(model.IsCellEditable(1, WatchTreeModel::ExpressionColumn)) << "members keep their names";

    // Clearing the text removes the entry, and it is not kept.
    EXPECT_TRUE(model.EndEdit(0, WatchTreeModel::ExpressionColumn, ""));
    EXPECT_EQ(Names(), (Texts{"<new>"}));
    EXPECT_TRUE(model.Expressions().empty());

    // Dropped text is one entry, lines and all.
    EXPECT_TRUE(model.DropText("word\nsbyte"));
    EXPECT_EQ(model.RowCount(), 2u);
    EXPECT_TRUE(model.RemoveEntry(0));
    EXPECT_FALSE(model.RemoveEntry(0)) << "the <new> row stays";
}

// Round trip through the project file's text: two lists are saved under the numbers 0 and 1,
// parsed back, sorted into their lists by that number and loaded into new models. Expressions,
// values and types must then match those of the original.
TEST_F(WatchModel, WatchLinesOfTheProjectFileGiveTheSameRows) {
    for (const char* text : {"word", "pt", "bytes5#4"})
        ASSERT_TRUE(model.AddExpression(text));
    WatchTreeModel second(env, true);
    ASSERT_TRUE(second.AddExpression("sbyte"));

    BrowseInfo saved;
    for (const std::string& text : model.Expressions())
        saved.watches.push_back({0, text});
    for (const std::string& text : second.Expressions())
        saved.watches.push_back({1, text});
    const std::string file = FormatBrowseInfo(saved);
    EXPECT_NE(file.find("[WATCH]\r\n0;word\r\n0;pt\r\n0;bytes5#4\r\n1;sbyte\r\n"), std::string::npos);

    std::vector<std::string_view> lines;
    // Cuts the text at each CRLF. A last line without one runs to the end of the text, and
    // stepping two past it ends the loop. The lines are views into file, so file must stay alive
    // and unchanged until they are parsed.
    for (size_t at = 0; at < file.size();) {
        size_t end = file.find("\r\n", at);
        end = end == std::string::npos ? file.size() : end;
        lines.push_back(std::string_view(file).substr(at, end - at));
        at = end + 2;
    }
    const BrowseInfo read = ParseBrowseInfo(lines);
    Texts first, other;
    for (const BrowseWatch& watch : read.watches)
        (watch.list == 1 ? other : first).push_back(watch.expression);

    WatchTreeModel loaded(env, true), loadedSecond(env, true);
    // Loading must replace what the list held; if it appended, "stale" would show up in the
    // comparison.
    loaded.AddExpression("stale");
    loaded.LoadExpressions(first);
    loadedSecond.LoadExpressions(other);
    EXPECT_EQ(loaded.Expressions(), model.Expressions());
    EXPECT_EQ(loadedSecond.Expressions(), Texts{"sbyte"});
    ASSERT_EQ(loaded.RowCount(), model.RowCount());
    for (size_t row = 0; row < model.RowCount(); ++row) {
        EXPECT_EQ(loaded.CellText(row, 1), model.CellText(row, 1));
        EXPECT_EQ(loaded.CellText(row, 2), model.CellText(row, 2));
    }
}

// While a list is attached, the project's watches and the list stay in step in both directions:
// Add and Clear reach the rows, and edits in the rows show in the project's expressions.
TEST_F(WatchModel, AProjectsWatchesReachTheListWhenItIsAttached) {
    ProjectWatchList project;
    project.Add("word");
    project.Add("pt");
    EXPECT_EQ(project.Expressions(), (Texts{"word", "pt"}));

    model.AddExpression("stale");
    // Attaching replaces the list's contents with the project's, so "stale" does not survive.
    project.Attach(&model);
    EXPECT_EQ(Names(), (Texts{"word", "pt", "<new>"}));
    project.Add("sbyte");
    EXPECT_EQ(model.Expressions(), (Texts{"word", "pt", "sbyte"}));
    model.EndEdit(0, WatchTreeModel::ExpressionColumn, "");
    // Clearing row 0 in the list removed "word" from the project too.
    EXPECT_EQ(project.Expressions(), (Texts{"pt", "sbyte"}));

    project.Clear();
    EXPECT_EQ(model.RowCount(), 1u);
    project.Add("word");
    project.Attach(nullptr);
    EXPECT_EQ(project.Expressions(), Texts{"word"}) << "kept when the list goes";
}

TEST_F(WatchModel, SymbolsNameRegisterVariablesAndStayWhilePresent) {
    struct Case {
        const char* name;
        StorageClass storage;
        int32_t value;
    };
    // A register variable is recognised by the suffix of its name, in either case. Its value packs
    // registers into bytes: "pair@r1r2" gives 2 in the low byte and 1 in the high byte, 0x0102,
    // while a single register has 22 in the high byte. A suffix that names no usable register,
    // such as "@r9" or "@r", leaves the symbol frame-relative with its own value.
    const Case cases[] = {
        {"count@r3", StorageClass::Register, 3 | 22 << 8}, {"pair@r1r2", StorageClass::Register, 2 | 1 << 8},
        {"low@R0", StorageClass::Register, 0 | 22 << 8},   {"x@r9", StorageClass::FrameRelative, -2},
        {"y@r", StorageClass::FrameRelative, -2},          {"plain", StorageClass::FrameRelative, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dbginfo::Symbol symbol;
        symbol.name = c.name;
        // Differs from every packed register value in the table, so a frame-relative result shows
        // that the symbol's value came through unchanged.
        symbol.value = -2;
        symbol.local = true;
        symbol.type = Type("I");
        const WatchSymbol made = MakeWatchSymbol(nullptr, symbol);
        EXPECT_EQ(made.storage, c.storage);
        EXPECT_EQ(made.value, c.value);
    }

    // Register variables read their registers; a pair gives the first register's word high.
    target.SetRegister(3, 0x1234);
    // With r1 as the high word and r2 as the low word the pair reads 0x00010002; swapped halves
    // would show as 0x00020001.
    target.SetRegister(1, 0x0001);
    target.SetRegister(2, 0x0002);
    WatchTreeModel locals(env, false);
    dbginfo::Symbol count;
    count.name = "count@r3";
    count.type = Type("I");
    dbginfo::Symbol pair;
    pair.name = "pair@r1r2";
    pair.type = Type("L");
    locals.AddSymbol(MakeWatchSymbol(nullptr, count));
    locals.AddSymbol(MakeWatchSymbol(nullptr, pair));
    locals.UpdateValues(WatchFormat::Hex);
    ASSERT_EQ(locals.RowCount(), 2u) << "no <new> row on a symbol list";
    EXPECT_EQ(locals.CellText(0, 1), "0x1234");
    EXPECT_EQ(locals.CellText(1, 1), "0x00010002");
    EXPECT_EQ(locals.CellText(1, 2), "L");
    EXPECT_FALSE(locals.IsCellEditable(0, WatchTreeModel::ExpressionColumn));
    EXPECT_FALSE(locals.DropText("word"));

    // The refresh of a symbol list: what is seen again stays, the rest goes.
    locals.InvalidateItems();
    locals.AddSymbol(MakeWatchSymbol(nullptr, pair));
    locals.RemoveStaleItems(WatchFormat::Hex);
    ASSERT_EQ(locals.RowCount(), 1u);
    EXPECT_EQ(locals.CellText(0, 0), "pair@r1r2");
}

} // namespace
} // namespace qor

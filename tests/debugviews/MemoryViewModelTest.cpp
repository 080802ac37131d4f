// The memory view's model over a recording target: the typing delay, the words layout with
// its counts, "----" cells and characters, structures as a list and as a table, the errors,
// edits written at once, change marks after a refresh, aligned block reads and the history.
#include "debugviews/MemoryViewModel.h"

#include "debug/target/CoreRegisters.h"
#include "platform/LruList.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/RecordingTargetAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using Texts = std::vector<std::string>;

// Time moves here only when a test adds to now, so the typing delay can be checked to the
// millisecond without any sleeping.
class SetClock : public ClockIf {
public:
    uint64_t NowMilliseconds() const override { return now; }
    uint64_t now = 1000;
};

// Block reads are recorded as "address count".
class BlockTarget : public test::RecordingTargetAccess {
public:
    // The request is noted before the base class answers it, so a read that fails is in the list
    // too. A read of 48 words from 0x200 becomes "200 48": the address in hex without leading
    // zeros, the count in decimal.
    bool ReadMemoryBlock(uint32_t address, int count, uint16_t* words) override {
        char line[32];
        std::snprintf(line, sizeof line, "%X %d", address, count);
        blocks.push_back(line);
        return RecordingTargetAccess::ReadMemoryBlock(address, count, words);
    }
    Texts blocks;
};

// main.c: words5 (short[5], 0x200), bytes7 (char[7], 0x300), abcd (long, 0x240), pts (struct
// tagPOINT {x, y, big (long)}[3], 0x400).
class MemoryViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        target.SetRunState(ITargetAccess::RunStateHalted);
        for (int index = 0; index < CoreRegister::Count; ++index)
            target.SetRegister(index, 0);
        ASSERT_TRUE(info.SelectFile("c*|src|main.c"));
        // Offsets and sizes count 16-bit words: x and y take one each and big takes two, which
        // makes the four words given for the tag. The addresses of the table rows follow from that
        // size.
        info.OpenTag("tagPOINT", 4, false);
        info.AddMember("x", 0, Type("I"));
        info.AddMember("y", 1, Type("I"));
        info.AddMember("big", 2, Type("L"));
        info.CloseTag();
        // In these array types the first number fits the size in bytes and the second the number
        // of elements: 10:5 for five shorts, 7:7 for seven chars, 24:3 for three structures of
        // four words.
        info.AddGlobal("words5", 0x200, Type("A[10:5]I"), false, true);
        info.AddGlobal("bytes7", 0x300, Type("A[7:7]C"), false, true);
        info.AddGlobal("abcd", 0x240, Type("L"), false, true);
        info.AddGlobal("pts", 0x400, Type("A[24:3]S[tagPOINT]"), false, true);
        info.FinishTypes();
        // Each word holds 0x100 plus its offset from 0x200, so an expected text tells where it was
        // read: 0113 can only come from 0x213. The loop ends at 0x23F, just below abcd.
        for (uint16_t i = 0; i < 0x40; ++i)
            target.SetMemory(0x200 + i, static_cast<uint16_t>(0x100 + i));
        // The word at the lower address is the high half of a long, so abcd reads as 44434241.
        target.SetMemory(0x240, 0x4443);
        target.SetMemory(0x241, 0x4241);
        for (uint16_t i = 0; i < 12; ++i)
            target.SetMemory(0x400 + i, static_cast<uint16_t>(0x10 + i));
        env.target = &target;
    }
    DebugInfo::BaseType* Type(const char* text) {
        bool iram = false;
        return info.ParseTypeSpec(iram, text, false);
    }
    // Gives the texts of one row, address and character columns included. Asking for a cell can
    // read its memory, so a call may add to target.blocks.
    Texts Row(size_t row) {
        Texts cells;
        for (size_t column = 0; column < model.Columns().size(); ++column)
            cells.push_back(model.CellText(row, static_cast<int>(column)));
        return cells;
    }
    Texts Titles() const {
        Texts titles;
        for (const MemoryColumn& column : model.Columns())
            titles.push_back(column.title);
        return titles;
    }

    // The order of these members matters: env is built from info, and the model from env and the
    // clock, so each must come after what it uses. Destruction runs the other way and takes the
    // model first.
    DebugInfo info;
    BlockTarget target;
    WatchEnvironment env{info};
    SetClock clock;
    MemoryViewModel model{env, clock};
};

TEST_F(MemoryViewModelTest, TheTextIsEvaluatedAQuarterSecondAfterTheLastKey) {
    model.TextChanged("words");
    clock.now += 200;
    model.TextChanged("words5");
    // It is now 1449: the first text is 449 ms old, the second only 249. Each change starts the
    // delay again, so a delay counted from the first key would wrongly have run out here.
    clock.now += 249;
    EXPECT_FALSE(model.Tick());
    EXPECT_EQ(model.Mode(), MemoryViewMode::Errors);
    clock.now += 1;
    EXPECT_TRUE(model.Tick());
    EXPECT_FALSE(model.Tick()) << "once";
    EXPECT_EQ(model.Mode(), MemoryViewMode::Words);
    EXPECT_EQ(model.Description(), "0000:0200 short@data, 5 Elements");

    // An empty text waits like any other and counts as an evaluation, so Tick returns true, and
    // the description goes back to the request for an expression.
    model.TextChanged("");
    clock.now += 300;
    EXPECT_TRUE(model.Tick());
    EXPECT_EQ(model.Description(), MemoryViewModel::EnterExpressionText);
}

TEST_F(MemoryViewModelTest, WordsShowEightToARowWithCountsAndCharacters) {
    // The count after # replaces the array's own five elements. Twenty words in rows of eight make
    // 8 + 8 + 4, so the third row starts at 0x210 and has four cells to spare.
    model.SetExpression("words5#20", 0);
    ASSERT_EQ(model.Mode(), MemoryViewMode::Words);
    EXPECT_EQ(model.ElementCount(), 20);
    EXPECT_EQ(Titles(), (Texts{"Address", "+0", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "ASCII"}));
    ASSERT_EQ(model.RowCount(), 3u);
    // The eight dots are the two bytes of each of the four words shown, 01 and 10 to 13, none of
    // them printable. Cells beyond the count add no characters.
    EXPECT_EQ(Row(2), (Texts{"0000:0210", "0110", "0111", "0112", "0113", "----", "----", "----", "----", "........"}));

    // A byte array shows as the words it lies in.
    model.SetExpression("bytes7", 0);
    // Seven bytes fill three and a half words, which rounds up to four. Column 5 is then the first
    // cell beyond the count.
    EXPECT_EQ(model.ElementCount(), 4);
    EXPECT_EQ(model.RowCount(), 1u);
    EXPECT_EQ(model.CellText(0, 5), "----");

    // A 32-bit value's characters go from bit 16 upwards first.
    target.SetMemory(0x242, 0x2E41);
    target.SetMemory(0x243, 0x7E7F);
    model.SetExpression("abcd#2", 0);
    // The titles count words, not elements, so with two words to an element the second value
    // column is +2.
    EXPECT_EQ(Titles()[2], "+2");
    EXPECT_EQ(model.CellText(0, 1), "44434241");
    // The high half comes first and the low byte of each half before its high byte: 4443 4241
    // gives C D A B, and 2E41 7E7F gives A, a real dot, a dot for the unprintable 7F, and ~.
    EXPECT_EQ(model.CellText(0, 9), "CDABA..~");
}

TEST_F(MemoryViewModelTest, AsciiShowsPrintableBytesOnly) {
    // The low byte 41 comes first and is A; 1F lies just below the blank, the first printable
    // character.
    target.SetMemory(0x200, 0x1F41);
    model.SetExpression("words5#1", 0);
    EXPECT_EQ(model.CellText(0, 9), "A.");
}

TEST_F(MemoryViewModelTest, StructuresShowAsAListOrATable) {
    // One structure is listed with a row for each member; the count of three further down turns
    // the same array into a table with a row for each structure.
    model.SetExpression("pts#1", 0);
    ASSERT_EQ(model.Mode(), MemoryViewMode::StructureList);
    EXPECT_EQ(Titles(), (Texts{"Address", "Member", "Value"}));
    ASSERT_EQ(model.RowCount(), 3u);
    EXPECT_EQ(Row(0), (Texts{"0000:0400", "x", "0010"}));
    EXPECT_EQ(Row(2), (Texts{"0000:0402", "big", "00120013"}));

    model.SetExpression("pts#3", 0);
    ASSERT_EQ(model.Mode(), MemoryViewMode::StructureTable);
    EXPECT_EQ(Titles(), (Texts{"Idx", "Address", "x", "y", "big"}));
    ASSERT_EQ(model.RowCount(), 3u);
    // The third structure starts at 0x400 + 2 * 4 = 0x408, and its long joins the words 001A and
    // 001B.
    EXPECT_EQ(Row(2), (Texts{"2", "0000:0408", "0018", "0019", "001A001B"}));
    EXPECT_EQ(model.CellText(1, 3), "0015");
    // Column 3 is y, after the index, the address and x. In row 1 that is word 0x404 + 1 = 0x405.
    EXPECT_TRUE(model.EditCell(1, 3, "7"));
    EXPECT_EQ(target.Memory(0x405), 7);
    EXPECT_EQ(model.CellText(1, 3), "0007");
    EXPECT_TRUE(model.CellChanged(1, 3));
}

TEST_F(MemoryViewModelTest, ExpressionsThatFailListTheirErrors) {
    model.SetExpression("words5 +", 0);
    EXPECT_EQ(model.Mode(), MemoryViewMode::Errors);
    EXPECT_EQ(Titles(), Texts{"Errors"});
    ASSERT_EQ(model.RowCount(), 1u);
    EXPECT_EQ(model.CellText(0, 0), "syntax error");
    EXPECT_EQ(model.Description(), MemoryViewModel::EnterExpressionText);

    model.SetExpression("nosuch", 0);
    EXPECT_EQ(model.Mode(), MemoryViewMode::Errors);
    EXPECT_GE(model.RowCount(), 1u);
    EXPECT_EQ(model.Description(), "??");

    // A read that fails shows "???", never a value.
    target.FailMemoryAt(0x201);
    model.SetExpression("(WORD*)0x201#2", 0);
    EXPECT_EQ(model.CellText(0, 1), "???");
}

TEST_F(MemoryViewModelTest, AnEditedCellIsWrittenAtOnce) {
    model.SetExpression("words5", 0);
    EXPECT_EQ(model.CellText(0, 3), "0102");
    // The text is read as hex, so 12 stores 0x12 and is shown padded to four digits. Column 0 is
    // the address, which makes column 3 the word at 0x202.
    EXPECT_TRUE(model.EditCell(0, 3, "12"));
    EXPECT_EQ(target.Memory(0x202), 0x12);
    EXPECT_EQ(model.CellText(0, 3), "0012");
    EXPECT_TRUE(model.CellChanged(0, 3));

    // No hex digit, a cell beyond the count, the address column: nothing is written.
    const size_t calls = target.Calls().size();
    EXPECT_FALSE(model.EditCell(0, 3, "zz"));
    // Column 6 is the sixth word of the row, one past the array's five elements.
    EXPECT_FALSE(model.EditCell(0, 6, "1"));
    EXPECT_FALSE(model.EditCell(0, 0, "1"));
    EXPECT_EQ(target.Calls().size(), calls);
}

TEST_F(MemoryViewModelTest, ARefreshMarksOnlyTheChangedWord) {
    model.SetExpression("words5", 0);
    const Texts before = Row(0);
    // This changes the target behind the model's back. The model keeps the words it has read until
    // Refresh, so the row must not move yet.
    target.SetMemory(0x203, 0xBEEF);
    EXPECT_EQ(Row(0), before) << "kept until the refresh";
    model.Refresh();
    EXPECT_EQ(model.CellText(0, 4), "BEEF");
    for (int column = 1; column <= 5; ++column)
        EXPECT_EQ(model.CellChanged(0, column), column == 4) << column;
    // A mark compares with the refresh before, not with the first value seen: BEEF is unchanged
    // this time, so its mark goes.
    model.Refresh();
    EXPECT_EQ(model.CellText(0, 4), "BEEF");
    EXPECT_FALSE(model.CellChanged(0, 4));
}

TEST_F(MemoryViewModelTest, MemoryIsReadInAlignedBlocks) {
    model.SetExpression("(WORD*)0x1F0#64", 0);
    ASSERT_EQ(model.Mode(), MemoryViewMode::Words);
    model.CellText(0, 1);
    EXPECT_EQ(target.blocks, (Texts{"1F0 16"}));
    // Column 8 is word 0x1F7, inside the block from 0x1F0 to 0x1FF that the first cell brought in.
    model.CellText(0, 8);
    EXPECT_EQ(target.blocks.size(), 1u) << "already read";
    model.CellText(2, 1); // element 16, word 0x200
    // The first read stops at the boundary 0x200. The second starts there and stops at the end of
    // the 64 words, 0x230, so it asks for 48 words and nothing beyond the range.
    EXPECT_EQ(target.blocks, (Texts{"1F0 16", "200 48"}));

    // A 32-bit value across a block boundary reads both blocks.
    target.blocks.clear();
    target.SetMemory(0x27F, 0x013F);
    target.SetMemory(0x280, 0x0140);
    model.SetExpression("(DWORD*)0x27F#2", 0);
    EXPECT_EQ(model.CellText(0, 1), "013F0140");
    // Two longs cover 0x27F to 0x282: one word before the boundary 0x280 and three after it. The
    // first long needs a word from each side.
    EXPECT_EQ(target.blocks, (Texts{"27F 1", "280 3"}));
}

TEST_F(MemoryViewModelTest, TheHistoryKeepsExpressionsWithTheirCount) {
    LruList history("LRU-QUICKWATCH", 2);
    model.SetExpression("words5#20", 0);
    model.RecordInHistory(history);
    model.SetExpression("abcd", 0);
    ASSERT_TRUE(model.ChooseFromHistory(history, "words5#20"));
    EXPECT_EQ(model.CurrentText(), "words5#20");
    EXPECT_EQ(model.ElementCount(), 20);
    ASSERT_NE(history.Find("abcd"), nullptr) << "the expression left is recorded";
    // The first number kept with an expression is its element count, one for a single long.
    EXPECT_EQ(history.Find("abcd")->numbers[0], 1);
    // Entries are matched with their case, so this text finds nothing.
    EXPECT_FALSE(model.ChooseFromHistory(history, "WORDS5#20"));

    // A count from the history goes with its text only.
    ASSERT_NE(history.Find("abcd"), nullptr);
    // The stored count is altered by hand so that it differs from the one the expression gives by
    // itself. A count of four can then only have come from the history.
    history.Find("abcd")->numbers[0] = 4;
    ASSERT_TRUE(model.ChooseFromHistory(history, "abcd"));
    EXPECT_EQ(model.ElementCount(), 4);
    // The added blank makes this a typed text and not the history's entry, so the count falls back
    // to the long's single element.
    model.TextChanged("abcd ");
    clock.now += 300;
    ASSERT_TRUE(model.Tick());
    EXPECT_EQ(model.ElementCount(), 1);

    // An expression that does not parse is not kept.
    LruList other("LRU-QUICKWATCH", 2);
    model.SetExpression("+", 0);
    model.RecordInHistory(other);
    EXPECT_EQ(other.Find("+"), nullptr);
}

// A planted breakpoint's trap word is the debugger's own: the view shows the program's word that
// the breakpoint saved; a trap word the program holds itself (nothing saved) stays as it is.
TEST_F(MemoryViewModelTest, ABreakpointShowsTheProgramsWordNotTheTrap) {
    TargetBreakpoint* planted = target.AddListingBreakpoint(0x201, 3);
    ASSERT_NE(planted, nullptr);
    // The saved word equals what SetUp put at 0x201, so the row looks as if no breakpoint were
    // planted.
    planted->savedWord = 0x0101;
    planted->pending = false;
    target.SetMemory(0x201, TargetBreakpoint::TrapWord);
    // This breakpoint gets no saved word, so the trap word at 0x202 counts as the program's own
    // and is shown as E710.
    TargetBreakpoint* own = target.AddListingBreakpoint(0x202, 4);
    ASSERT_NE(own, nullptr);
    own->pending = false;
    target.SetMemory(0x202, TargetBreakpoint::TrapWord);
    model.SetExpression("words5#4", 0);
    ASSERT_EQ(model.Mode(), MemoryViewMode::Words);
    EXPECT_EQ(Row(0), (Texts{"0000:0200", "0100", "0101", "E710", "0103", "----", "----", "----", "----", "........"}));
}

} // namespace
} // namespace qor

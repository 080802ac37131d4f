#include "common/AsmSourcefile.h"
#include "common/SequentialFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

std::vector<std::string> MessagesOf(const AsmSourceLine& line) {
    const LineMessages messages = line.Messages();
    return std::vector<std::string>(messages.begin(), messages.end());
}

TEST(AsmSourceLine, FreshLineHasNoAttributesUntilAnyIsSet) {
    AsmSourceLine line;
    EXPECT_FALSE(line.HasAttributes());
    EXPECT_EQ(line.fileLine, -1);
    EXPECT_EQ(line.originLine, -1);

    struct Setter {
        const char* name;
        void (*set)(AsmSourceLine&);
    } setters[] = {
        {"long form", [](AsmSourceLine& l) { l.longForm = true; }},
        {"generated", [](AsmSourceLine& l) { l.generated = true; }},
        {"directive", [](AsmSourceLine& l) { l.directive = true; }},
        {"conditional", [](AsmSourceLine& l) { l.conditional = true; }},
        {"file line 0", [](AsmSourceLine& l) { l.fileLine = 0; }},
        {"origin line", [](AsmSourceLine& l) { l.originLine = 7; }},
        {"message", [](AsmSourceLine& l) { l.AddMessage("!E m.s(1): x"); }},
        {"file", [](AsmSourceLine& l) { l.SetFile("m.s", 3); }},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        AsmSourceLine l("NOP");
        s.set(l);
        EXPECT_TRUE(l.HasAttributes());
        l.ClearAttributes();
        EXPECT_FALSE(l.HasAttributes());
        EXPECT_EQ(l.text, "NOP");
    }
}

TEST(AsmSourceLine, MessagesAreKeptOnceInOrder) {
    AsmSourceLine line;
    line.AddMessage("b");
    line.AddMessage("a");
    line.AddMessage("b");
    line.AddMessage("");
    EXPECT_EQ(MessagesOf(line), (std::vector<std::string>{"b", "a"}));
}

// A short text moves out of the line object when notes first attach, and notes move when they
// grow: a name or message that views either is copied before it.
TEST(AsmSourceLine, NotesTakenFromTheLineItself) {
    AsmSourceLine named("abcdefgh");
    named.SetFile(std::string_view(named.text), 3);
    EXPECT_EQ(named.FileName(), "abcdefgh");

    AsmSourceLine warned("abcdefgh");
    warned.AddMessage(std::string_view(warned.text));
    EXPECT_EQ(MessagesOf(warned), (std::vector<std::string>{"abcdefgh"}));
    // A short name lies in the notes, which grow for the message.
    warned.SetFile("m.s", 1);
    warned.AddMessage(warned.FileName());
    EXPECT_EQ(MessagesOf(warned), (std::vector<std::string>{"abcdefgh", "m.s"}));

    AsmSourceLine repeated("x");
    repeated.AddMessage("first message of some length");
    for (int i = 0; i < 8; ++i)
        repeated.AddMessage(std::string(*repeated.Messages().begin()) + std::to_string(i));
    const std::string_view first = *repeated.Messages().begin();
    repeated.AddMessage(first.substr(0, 5));
    EXPECT_EQ(MessagesOf(repeated).back(), "first");
}

TEST(AsmSourceLine, ManyMessagesKeepTheirOrderAndTheFileName) {
    // A line that keeps collecting messages outgrows its notes again and again.
    for (const char* text : {"NOP", "\tMOV\tR1,R2 ; a text longer than a line holds"}) {
        SCOPED_TRACE(text);
        AsmSourceLine line(text);
        line.SetFile("m.s", 7);
        std::vector<std::string> expected;
        for (int i = 0; i < 40; ++i) {
            expected.push_back("!W m.s(7): " + std::string(static_cast<size_t>(i % 7) * 9, 'x') + std::to_string(i));
            line.AddMessage(expected.back());
            line.AddMessage(expected.front());
        }
        EXPECT_EQ(MessagesOf(line), expected);
        EXPECT_EQ(line.FileName(), "m.s");
        EXPECT_EQ(line.text, text);
        EXPECT_TRUE(line.HasMessage(expected[20]));
        EXPECT_FALSE(line.HasMessage("!W m.s(7): 20"));

        line.ClearMessages();
        EXPECT_FALSE(line.HasMessages());
        EXPECT_EQ(line.FileName(), "m.s");
        line.AddMessage("again");
        EXPECT_EQ(MessagesOf(line), std::vector<std::string>{"again"});
    }
}

TEST(AsmSourceLine, CopyAttributesKeepsTheText) {
    AsmSourceLine from("MOV R1,R2");
    from.SetFile("m.s", 12);
    from.originLine = 4;
    from.generated = from.longForm = true;
    from.AddMessage("!W m.s(12): w");
    AsmSourceLine to("$IF 1");
    to.AddMessage("old");
    to.conditional = true;
    to.CopyAttributes(from);
    EXPECT_EQ(to.text, "$IF 1");
    EXPECT_EQ(to.FileName(), "m.s");
    EXPECT_EQ(to.fileLine, 12);
    EXPECT_EQ(to.originLine, 4);
    EXPECT_TRUE(to.generated && to.longForm);
    EXPECT_FALSE(to.conditional);
    EXPECT_EQ(MessagesOf(to), std::vector<std::string>{"!W m.s(12): w"});

    AsmSourceLine copy;
    copy.Assign(from);
    EXPECT_EQ(copy.text, from.text);
    EXPECT_EQ(MessagesOf(copy), MessagesOf(from));
    copy.Assign(copy);
    EXPECT_EQ(copy.text, from.text);
}

TEST(AsmSourceLine, CopiesAndMovesCarryTheNotes) {
    for (const char* text : {"NOP", "\tMOV\tR1,R2 ; a text longer than a line holds"}) {
        SCOPED_TRACE(text);
        AsmSourceLine from(text);
        from.SetFile("m.s", 3);
        from.AddMessage("!E m.s(3): x");

        AsmSourceLine copy(from);
        copy.AddMessage("!W m.s(3): y");
        EXPECT_EQ(from.Messages().size(), 1u) << "a copy's notes are its own";
        EXPECT_EQ(copy.FileName(), "m.s");

        AsmSourceLine moved(std::move(copy));
        EXPECT_EQ(moved.text, text);
        EXPECT_EQ(moved.Messages().size(), 2u);
        EXPECT_FALSE(copy.HasMessages()); // the notes went with the move

        AsmSourceLine target("$IF 1");
        target.SetFile("t.s", 1);
        target = std::move(moved);
        EXPECT_EQ(target.text, text);
        EXPECT_EQ(target.FileName(), "m.s");
        target = from;
        EXPECT_EQ(MessagesOf(target), MessagesOf(from));

        // Text edits keep the notes; a reset drops them.
        target.SetText("a new text that needs a block of its own");
        target.PrependChar('$');
        target.text = "L";
        EXPECT_EQ(target.FileName(), "m.s");
        EXPECT_EQ(MessagesOf(target), MessagesOf(from));
        target.Reset();
        EXPECT_FALSE(target.HasAttributes());
        EXPECT_EQ(target.FileName(), "");
    }
}

TEST(AsmSourceLine, TextEdits) {
    AsmSourceLine line;
    line.SetText("IF X");
    line.PrependChar('$');
    EXPECT_EQ(line.text, "$IF X");
    line.SetText({});
    EXPECT_EQ(line.Length(), 0u);

    line.SetFile("a.s", 5);
    line.SetFile("", 9); // no name: the name goes, the number stays
    EXPECT_EQ(line.FileName(), "");
    EXPECT_EQ(line.fileLine, 5);

    line.AddMessage("m");
    line.Reset();
    EXPECT_FALSE(line.HasAttributes());
    EXPECT_TRUE(line.text.empty());
}

TEST(AsmSourcefile, CapacityDoublesFrom512) {
    AsmSourcefile source;
    EXPECT_EQ(source.Capacity(), 0u);
    source.SetCount(1);
    EXPECT_EQ(source.Capacity(), 512u);
    source.SetCount(600);
    EXPECT_EQ(source.Capacity(), 1024u);
    EXPECT_EQ(source.Count(), 600u);
    EXPECT_FALSE(source[599].HasAttributes());
    source.SetCount(2);
    EXPECT_EQ(source.Capacity(), 1024u);
    source.RemoveAll();
    EXPECT_EQ(source.Count(), 0u);
    EXPECT_EQ(source.Capacity(), 1024u);
}

// Past 65536 lines a block of that size at a time: a source just longer than a power of two
// does not get room for as many lines again.
TEST(AsmSourcefile, CapacityGrowsByOneLargestBlockPast65536) {
    AsmSourcefile source;
    source.SetCount(65536);
    EXPECT_EQ(source.Capacity(), 65536u);
    source.SetCount(65537);
    EXPECT_EQ(source.Capacity(), 131072u);
    source.SetCount(131073);
    EXPECT_EQ(source.Capacity(), 196608u);
    EXPECT_FALSE(source[131072].HasAttributes());
}

TEST(AsmSourcefile, LinesStayInPlaceWhenTheSourceGrows) {
    AsmSourcefile source;
    AsmSourceLine& first = source.AddLine("first line of the source");
    const char* firstText = first.text.data();
    for (int i = 0; i < 5000; ++i)
        source.AddLine("line");
    EXPECT_EQ(&source[0], &first);
    EXPECT_EQ(source[0].text.data(), firstText);
    size_t count = 0;
    for (const AsmSourceLine& line : source.Lines())
        count += line.text == "line" ? 1 : 0;
    EXPECT_EQ(count, 5000u);
}

TEST(AsmSourcefile, AddingLines) {
    AsmSourcefile source;
    AsmSourceLine& first = source.AddLine("A");
    first.SetFile("m.s", 1);
    // Copies of lines of the same array survive the array's growth.
    for (int i = 0; i < 600; ++i)
        source.AddLineCopy(source[0]);
    EXPECT_EQ(source.Count(), 601u);
    EXPECT_EQ(source[600].text, "A");
    EXPECT_EQ(source[600].fileLine, 1);
    source.AddLine(source[0].text);
    EXPECT_EQ(source[601].text, "A");
    EXPECT_FALSE(source[601].HasAttributes());

    AsmSourceLine& set = source.SetLineText(0, source[0].text);
    EXPECT_EQ(set.text, "A");
    EXPECT_FALSE(set.HasAttributes());
    source.SetLineText(700, "far"); // behind the end: the source grows to hold it
    EXPECT_EQ(source.Count(), 701u);
    EXPECT_EQ(source[700].text, "far");

    source.SetFromStringArray({"x", "", "y"});
    ASSERT_EQ(source.Count(), 3u);
    EXPECT_EQ(source[1].text, "");
    EXPECT_EQ(source[2].text, "y");
}

// Lines split from a text take their bytes only: a short line mid-text has longer text behind it,
// one near the end has fewer than an object's worth of bytes left.
TEST(AsmSourcefile, LinesAddedFromATextEndAtTheirLineEnds) {
    const std::vector<std::string> expected{
        "\tLI\tR4L,5", std::string(15, 'x'), std::string(16, 'y'), "", "\tNOP", "", "A", "B", std::string(3, 'z')};
    AsmSourcefile source;
    EXPECT_FALSE(source.AddLines(""));
    ASSERT_TRUE(source.AddLines("\tLI\tR4L,5\n" + std::string(15, 'x') + "\r\n" + std::string(16, 'y') +
                                "\r\r\n\n\tNOP\r\rA\r\r\nB\nzzz"));
    ASSERT_EQ(source.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(source[i].text, expected[i]);
        EXPECT_EQ(source[i].text.c_str()[expected[i].size()], '\0');
        EXPECT_FALSE(source[i].HasAttributes());
    }
}

TEST(AsmSourcefile, OneLineFileGivesOneLine) {
    std::string path = test::ScratchFolder() + "asm_source_one_line.s";
    ASSERT_TRUE(ReplaceFileContents(path, "  NOP\r\n"));
    AsmSourcefile source;
    ASSERT_TRUE(source.Load(path));
    ASSERT_EQ(source.Count(), 1u);
    EXPECT_EQ(source[0].text, "  NOP");
    EXPECT_FALSE(source[0].HasAttributes());
    std::remove(path.c_str());
}

} // namespace
} // namespace qor

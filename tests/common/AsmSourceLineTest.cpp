/*
 * Exercises AsmSourceLine, a line of text that can carry a file name, line numbers, flags and
 * messages. The tests edit, copy, move and assign lines, then read everything back, with
 * MessagesOf turning the messages into a comparable vector. Many run on a short and a long text,
 * because attaching notes affects how the two are stored. Some pass in views of the line's own
 * storage, and others compare addresses to see that equal names share one string. One puts lines
 * into an AsmSourcefile and destroys their source, to see that the copies stand on their own.
 */
#include "common/AsmSourceLine.h"
#include "common/AsmSourcefile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace {

// Copies the messages into strings of their own, so the result stays valid when the line changes
// or goes.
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
    // Each setter gets a fresh line, so it alone has to turn HasAttributes on. ClearAttributes
    // must then undo it without touching the text.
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

// A repeated message is neither added nor moved to the end, and an empty one is ignored: b, a, b
// and an empty text leave b, a.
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
    // Each round appends a different digit to the first message, so none is dropped as a duplicate
    // and the list grows to nine.
    for (int i = 0; i < 8; ++i)
        repeated.AddMessage(std::string(*repeated.Messages().begin()) + std::to_string(i));
    // This view lies in the stored messages themselves. Its first five characters, "first", must
    // come through intact even if adding them moves that storage.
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
            // The run of x's cycles through 0, 9, up to 54 characters, so the notes grow by uneven
            // steps. The number at the end keeps the texts distinct: i = 8 gives nine x's and then
            // 8.
            expected.push_back("!W m.s(7): " + std::string(static_cast<size_t>(i % 7) * 9, 'x') + std::to_string(i));
            line.AddMessage(expected.back());
            // The first message is offered again in every round and must be refused each time,
            // also at i = 0, when it is the one just added.
            line.AddMessage(expected.front());
        }
        EXPECT_EQ(MessagesOf(line), expected);
        EXPECT_EQ(line.FileName(), "m.s");
        EXPECT_EQ(line.text, text);
        EXPECT_TRUE(line.HasMessage(expected[20]));
        // Message 20 has 54 x's before its number, as 20 % 7 is 6 and 6 * 9 is 54. The form
        // without them must not be found, since HasMessage has to compare the whole text.
        EXPECT_FALSE(line.HasMessage("!W m.s(7): 20"));

        // Clearing the messages must leave the name, and the emptied list must take new ones.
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
    // The attributes are replaced, not merged: the message "old" and the conditional flag of the
    // target have to go, while its text stays.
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
    // Assigning a line to itself must not clear the text before reading it.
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
        // The target gets a name first, so the move has notes to drop before it takes over m.s.
        target.SetFile("t.s", 1);
        target = std::move(moved);
        EXPECT_EQ(target.text, text);
        EXPECT_EQ(target.FileName(), "m.s");
        // The target holds two messages from the move by now; the copy must leave it just the one
        // of the line it copies.
        target = from;
        EXPECT_EQ(MessagesOf(target), MessagesOf(from));

        // Text edits keep the notes; a reset drops them.
        target.SetText("a new text that needs a block of its own");
        target.PrependChar('$');
        // Assigns the text member directly, where the two edits before went through methods. The
        // text shrinks from a long one to a single character, and the notes must survive that too.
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

    // The number 5 is still set here, so Reset has a number, a message and a text to clear.
    line.AddMessage("m");
    line.Reset();
    EXPECT_FALSE(line.HasAttributes());
    EXPECT_TRUE(line.text.empty());
}

TEST(AsmSourceLine, EqualNamesShareOneString) {
    const std::string path = "/projects/dsp/include/guard.inc";
    AsmSourceLine first("x");
    first.SetFile(path, 1);
    AsmSourceLine again("a text longer than the fifteen bytes of a short one");
    again.SetFile(std::string(path), 40); // a name built anew
    AsmSourceLine withMessages("y");
    // Here the message comes before the name, so sharing must not depend on the order in which the
    // two are attached.
    withMessages.AddMessage("!W guard.inc(2): warning");
    withMessages.SetFile(path, 2);
    const AsmSourceLine copy(first);

    // FileName returns a reference, so equal addresses mean that the lines refer to one string
    // object, not merely to equal texts.
    EXPECT_EQ(&again.FileName(), &first.FileName());
    EXPECT_EQ(&withMessages.FileName(), &first.FileName());
    EXPECT_EQ(&copy.FileName(), &first.FileName());
    EXPECT_EQ(copy.fileLine, 1);

    AsmSourceLine other("z");
    other.SetFile("/projects/dsp/main.s", 1);
    EXPECT_NE(&other.FileName(), &first.FileName());
    EXPECT_EQ(other.FileName(), "/projects/dsp/main.s");
}

// The lines of an include are copied into the expanded source and the include's own source
// goes; under the sanitizers a name that went with it is a read after free.
TEST(AsmSourceLine, LinesCopiedIntoAnotherSourceKeepTheirNamesAfterItGoes) {
    AsmSourcefile expanded;
    {
        auto included = std::make_unique<AsmSourcefile>();
        included->AddLine("#ifndef GUARD_INC").SetFile("/tmp/" + std::string("guard.inc"), 1);
        AsmSourceLine& warned = included->AddLine("#define GUARD_INC");
        warned.SetFile("/tmp/guard.inc", 2);
        warned.AddMessage("!W guard.inc(2): warning");
        included->AddLine("#endif").SetFile("/tmp/guard.inc", 3);

        for (const AsmSourceLine& line : *included)
            expanded.AddLineCopy(line);
        // The moved line is added as well, which makes four lines in the expanded source: three
        // from the loop and this one, a second "#endif".
        AsmSourceLine moved = std::move((*included)[2]);
        expanded.AddLineCopy(moved);
        EXPECT_EQ((*included)[2].FileName(), "") << "a moved-from line keeps no name";
        // The included source goes here and the moved line at the end of the block, so the checks
        // below can rely only on what the expanded source holds.
        included.reset();
    }
    ASSERT_EQ(expanded.Count(), 4u);
    for (size_t i = 0; i < expanded.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expanded[i].FileName(), "/tmp/guard.inc");
    }
    EXPECT_EQ(expanded[0].text, "#ifndef GUARD_INC");
    EXPECT_EQ(expanded[1].fileLine, 2);
    EXPECT_EQ(MessagesOf(expanded[1]), (std::vector<std::string>{"!W guard.inc(2): warning"}));
    EXPECT_EQ(expanded[3].text, "#endif");
}

// The name and the messages come and go apart, in either order, on short texts (which move to
// a heap block for them and back) and long ones.
TEST(AsmSourceLine, NamesAndMessagesChangeApart) {
    struct Case {
        const char* name;
        void (*change)(AsmSourceLine&);
        // Null stands for the first four characters of the text under test, which differ between
        // the two texts: all of "NOP", or a tab and "MOV".
        const char* fileName;
        int32_t fileLine;
        std::vector<std::string> messages;
    } cases[] = {
        {"name alone", [](AsmSourceLine& l) { l.SetFile("m.s", 3); }, "m.s", 3, {}},
        {"name replaced",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             l.SetFile("n.s", 4);
         },
         "n.s",
         4,
         {}},
        {"same name again, new number",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             l.SetFile("m.s", 9);
         },
         "m.s",
         9,
         {}},
        {"empty name clears it, keeps the number",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             l.SetFile("", 5);
         },
         "",
         3,
         {}},
        {"name cleared",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             // Only the name goes; the number set with it is expected to stay 3.
             l.ClearFileName();
         },
         "",
         3,
         {}},
        {"messages cleared, name kept",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             l.AddMessage("!E one");
             l.ClearMessages();
         },
         "m.s",
         3,
         {}},
        {"name cleared, messages kept",
         [](AsmSourceLine& l) {
             l.AddMessage("!E one");
             l.SetFile("m.s", 3);
             // The message was attached before the name, so taking the name away must not disturb
             // what was there first.
             l.ClearFileName();
         },
         "",
         3,
         {"!E one"}},
        {"message added to a named line",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             l.AddMessage("!E one");
             l.AddMessage("!E two");
         },
         "m.s",
         3,
         {"!E one", "!E two"}},
        {"name taken from the line's own text",
         [](AsmSourceLine& l) {
             const std::string_view text = l.text;
             // substr stops at the end of the text, so the three characters of "NOP" are taken
             // whole.
             l.SetFile(text.substr(0, 4), 1);
         },
         nullptr,
         1,
         {}},
        {"name taken from the line's own name",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             // The argument is the very string the line holds, so SetFile must not let go of the
             // old name before it has taken the new one.
             l.SetFile(l.FileName(), 4);
         },
         "m.s",
         4,
         {}},
        {"message taken from the line's name",
         [](AsmSourceLine& l) {
             l.SetFile("m.s", 3);
             l.AddMessage(l.FileName());
         },
         "m.s",
         3,
         {"m.s"}},
    };
    for (const char* text : {"NOP", "\tMOVE\tR1, [some_long_label + 12]"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + text);
            AsmSourceLine line(text);
            c.change(line);
            const std::string fileName = c.fileName ? c.fileName : std::string(text).substr(0, 4);
            EXPECT_EQ(line.FileName(), fileName);
            EXPECT_EQ(line.fileLine, c.fileLine);
            EXPECT_EQ(MessagesOf(line), c.messages);
            EXPECT_EQ(line.text, text);
            // Copied before the Reset, so the last check can tell whether the copy depends on the
            // line it came from.
            const AsmSourceLine copy(line);
            EXPECT_EQ(copy.FileName(), fileName);
            EXPECT_EQ(MessagesOf(copy), c.messages);
            line.Reset();
            EXPECT_EQ(line.FileName(), "");
            EXPECT_FALSE(line.HasAttributes());
            EXPECT_EQ(copy.FileName(), fileName) << "the copy's name outlives the line's";
        }
    }
}

TEST(AsmSourceLine, AssigningOverANamedLineTakesTheOthersNameOrNone) {
    AsmSourceLine named("NOP");
    named.SetFile("m.s", 3);
    AsmSourceLine plain("HALT");
    // This line has a number but no name. Assigning it must therefore remove the target's name
    // while still bringing the 8 across.
    plain.fileLine = 8;

    AsmSourceLine target("a text longer than the fifteen bytes");
    target.SetFile("t.s", 1);
    target = plain;
    EXPECT_EQ(target.FileName(), "");
    EXPECT_FALSE(target.HasMessages());
    // Only the attributes come from the named line, so the text stays "HALT" from the assignment
    // before.
    target.CopyAttributes(named);
    EXPECT_EQ(target.FileName(), "m.s");
    EXPECT_EQ(target.text, "HALT");
    // Assign takes text and attributes together, so the name m.s just copied has to go again.
    target.Assign(plain);
    EXPECT_EQ(target.FileName(), "");
    EXPECT_EQ(target.fileLine, 8);
    // The target has no name at this point, so m.s and "NOP" can only have come with the move.
    target = std::move(named);
    EXPECT_EQ(target.FileName(), "m.s");
    EXPECT_EQ(target.text, "NOP");
}

} // namespace
} // namespace qor

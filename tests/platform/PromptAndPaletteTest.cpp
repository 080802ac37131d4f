/*
 * Checks two prompts that answer without a user, and the choice of a palette by visual style.
 * ScriptedPrompt gives prepared answers and records what it was asked; ConsolePrompt writes each
 * question with its answer to a stream. Both fall back on a dismissing answer that depends on the
 * buttons shown.
 */
#include "platform/ConsolePrompt.h"
#include "platform/Palette.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qor;

TEST(ScriptedPrompt, AnswersFromTheScriptThenDismisses) {
    ScriptedPrompt p;
    // One answer for four boxes: the first uses it up and the other three get the answer of their
    // button set, which is why Unscripted gives 3 while all four messages are recorded.
    p.Answer(PromptYes);
    EXPECT_EQ(p.MessageBox("Do you want to abort current build?", "Qorlan", PromptButtons::YesNo, PromptIcon::Question),
              PromptYes);
    EXPECT_EQ(p.MessageBox("q", "", PromptButtons::YesNo, PromptIcon::None), PromptNo);
    EXPECT_EQ(p.MessageBox("q", "", PromptButtons::YesNoCancel, PromptIcon::None), PromptCancel);
    EXPECT_EQ(p.MessageBox("i", "", PromptButtons::Ok, PromptIcon::Information), PromptOk);
    EXPECT_EQ(p.Unscripted(), 3);
    ASSERT_EQ(p.Messages().size(), 4u);
    EXPECT_EQ(p.Messages()[0].text, "Do you want to abort current build?");
    // Two queries are answered with false, then the cancel request stays on.
    p.CancelAfter(2);
    EXPECT_FALSE(p.CancelRequested());
    EXPECT_FALSE(p.CancelRequested());
    EXPECT_TRUE(p.CancelRequested());
    EXPECT_TRUE(p.CancelRequested());
}

TEST(ConsolePrompt, WritesEveryBoxAndAnswersSafelyOrYesWhenAskedTo) {
    struct Case {
        PromptButtons buttons;
        int safe;
        int yes;
        const char* answers; // as written by the safe prompt, then by the one that says Yes
    };
    // Agreeing changes only the sets that have a Yes button. OkCancel and RetryCancel stay at
    // Cancel, as the second argument alone does not cover them.
    const Case cases[] = {
        {PromptButtons::Ok, PromptOk, PromptOk, "OK OK"},
        {PromptButtons::OkCancel, PromptCancel, PromptCancel, "Cancel Cancel"},
        {PromptButtons::YesNo, PromptNo, PromptYes, "No Yes"},
        {PromptButtons::YesNoDefaultNo, PromptNo, PromptYes, "No Yes"},
        {PromptButtons::YesNoCancel, PromptCancel, PromptYes, "Cancel Yes"},
        {PromptButtons::RetryCancel, PromptCancel, PromptCancel, "Cancel Cancel"},
    };
    for (const Case& c : cases) {
        // Both prompts write to one stream, so the text compared below holds the safe answer's
        // line first and the agreeing one's second.
        std::ostringstream out;
        ConsolePrompt safe(out);
        ConsolePrompt agreeing(out, true);
        EXPECT_EQ(safe.MessageBox("Create folder?", "Qorlan", c.buttons, PromptIcon::Question), c.safe);
        EXPECT_EQ(agreeing.MessageBox("Create folder?", "Qorlan", c.buttons, PromptIcon::Question), c.yes);
        const std::string answers(c.answers);
        // The blank parts the two expected words: "No Yes" gives "No" and "Yes".
        const size_t blank = answers.find(' ');
        EXPECT_EQ(out.str(), "[box] Create folder? -> " + answers.substr(0, blank) + "\n[box] Create folder? -> " +
                                 answers.substr(blank + 1) + "\n");
    }
    // A program whose OK/Cancel questions may be agreed to answers OK there as well.
    std::ostringstream out;
    // The third argument extends agreement to OK/Cancel, but a Retry/Cancel box is still
    // cancelled, so that a failing step is not repeated without end.
    ConsolePrompt agreeingToAll(out, true, true);
    EXPECT_EQ(agreeingToAll.MessageBox("Go on?", "Qorlan", PromptButtons::OkCancel, PromptIcon::Warning), PromptOk);
    EXPECT_EQ(agreeingToAll.MessageBox("Go on?", "Qorlan", PromptButtons::RetryCancel, PromptIcon::Warning),
              PromptCancel);
    EXPECT_EQ(out.str(), "[box] Go on? -> OK\n[box] Go on? -> Cancel\n");
}

TEST(Palette, VisualStyleValues) {
    // Valid styles run from 0 to 9. The values just outside, -1 and 10, both become 7.
    EXPECT_EQ(NormaliseVisualStyle(-1), 7);
    EXPECT_EQ(NormaliseVisualStyle(10), 7);
    EXPECT_EQ(NormaliseVisualStyle(0), 0);
    EXPECT_EQ(NormaliseVisualStyle(9), 9);
    // The addresses are compared: an unknown style gets the very palette of style 7, not an equal
    // copy.
    EXPECT_EQ(&PaletteForVisualStyle(42), &PaletteForVisualStyle(7));
    for (int v = 0; v < VisualStyleCount; ++v)
        EXPECT_EQ(PaletteForVisualStyle(v).dark, v == 7) << v;
    // The Office 2007 dialog faces as the dialogs have always shown them.
    EXPECT_EQ(PaletteForVisualStyle(6).dialogFace.ToColorRef(), 0x00F5D7C1u);
    EXPECT_EQ(PaletteForVisualStyle(7).dialogFace.ToColorRef(), 0x00E5E2E1u);
    EXPECT_EQ(PaletteForVisualStyle(8).dialogFace.ToColorRef(), 0x00E9DAD4u);
    EXPECT_EQ(PaletteForVisualStyle(9).dialogFace.ToColorRef(), 0x00DDD4D0u);
}

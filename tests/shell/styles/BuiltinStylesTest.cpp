// The built-in configurations: they parse cleanly, and applied to a recording editor they give
// the looks the configurations are written for.
#include "shell/styles/BuiltinStyles.h"
#include "shell/editor/StyleApplier.h"
#include "shell/editor/StyleLoad.h"
#include "tests/shell/StyleTestSupport.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

namespace msg = EditorMessage;
using test::LastKeywords;
using test::LastSent;

// Loads each built-in style text into a StylePropertySet, applies it to a recording
// FakeEditorControl through ApplyEditorProperties, and compares the messages the editor received
// with fixed expected values. One test stays with the texts themselves, parsing them both directly
// and by resource id, and another pins the names and ids by which the styles are looked up. The
// remaining tests go through ApplyBuiltin and then query the recording with LastSent and
// LastKeywords.
TEST(BuiltinStyles, ConfigurationsParseWithoutError) {
    for (int id : {StyleResource::DarkDefault, StyleResource::LightDefault, StyleResource::QorlanClassic}) {
        const std::string_view text = BuiltinStyleText(id);
        ASSERT_FALSE(text.empty()) << id;
        // Proves that at least one CRLF pair is present, not that each line ends with one.
        EXPECT_NE(text.find("\r\n"), std::string_view::npos) << id;
        StylePropertySet set;
        const test::StyleParse parse = test::ParseStyleText(set, text);
        EXPECT_TRUE(parse.accepted) << id;
        EXPECT_EQ(parse.reports, std::vector<std::string>{}) << id;
        std::vector<std::string> traced;
        // This second load goes through the resource id into the set that already holds the parsed
        // text, and the trace callback must stay silent for it too.
        EXPECT_TRUE(LoadStyleResource(set, id, nullptr, [&](const std::string& l) { traced.push_back(l); }));
        EXPECT_TRUE(traced.empty());
    }
    // The preview samples are sources of their languages, shown as they are.
    EXPECT_NE(BuiltinStyleText(StyleResource::AsmSample).find("lfunc"), std::string_view::npos);
    EXPECT_NE(BuiltinStyleText(StyleResource::CSample).find("typedef struct"), std::string_view::npos);
    StylePropertySet set;
    EXPECT_FALSE(LoadStyleResource(set, 7299, nullptr));
}

TEST(BuiltinStyles, KeysOfTheFrame) {
    ASSERT_NE(FindBuiltinStyle("*Dark"), nullptr);
    // The ids are written as plain numbers so that renumbering the StyleResource constants makes
    // this test fail.
    EXPECT_EQ(FindBuiltinStyle("*Dark")->resource, 7212);
    EXPECT_EQ(FindBuiltinStyle("*Light")->command, 7202);
    EXPECT_EQ(FindBuiltinStyle("*Qorlan")->resource, 7214);
    // The lookup is exact: both the letter case and the leading asterisk count.
    EXPECT_EQ(FindBuiltinStyle("*dark"), nullptr);
    EXPECT_EQ(FindBuiltinStyle("Dark"), nullptr);
}

struct StyledEditor {
    bool result = false;
    FakeEditorControl editor;
};

// Returns void because ASSERT_TRUE can only be used in a function that does. If the load fails, it
// leaves before applying anything, so `result` stays false and the caller still runs on with an
// untouched editor.
void ApplyBuiltin(StyledEditor& out, int id, const char* language) {
    StylePropertySet set;
    ASSERT_TRUE(LoadStyleResource(set, id, nullptr));
    out.result = ApplyEditorProperties(set, out.editor, language);
}

TEST(BuiltinStyles, DarkOnCpp) {
    StyledEditor a;
    ApplyBuiltin(a, StyleResource::DarkDefault, "cpp");
    EXPECT_TRUE(a.result);
    const FakeEditorControl& e = a.editor;
    std::optional<std::string> font;
    // The font name travels as text, so it is read from the recorded messages directly. The loop
    // has no break: the last message for style 32 wins, as it would in the editor.
    for (const auto& m : e.SentMessages())
        if (m.message == msg::StyleSetFont && m.wParam == 32)
            font = m.text;
    EXPECT_EQ(font, "Consolas");
    // Fractional sizes are in hundredths of a point, so 940 is 9.4 points.
    EXPECT_EQ(LastSent(e, msg::StyleSetSizeFractional, 32), 940);
    EXPECT_EQ(LastSent(e, msg::StyleSetFore, 32), 0xEEEEEE);
    EXPECT_EQ(LastSent(e, msg::StyleSetBack, 32), 0x222222);
    EXPECT_EQ(LastSent(e, msg::SetMarginWidthN, 0), 6 * 8 + 4); // six digits of the fake's 8 pixels
    // Editor colours are ordered blue, green, red: 0xCC6666 is blue CC, green 66, red 66, which a
    // web colour writes as #6666CC.
    EXPECT_EQ(LastSent(e, msg::StyleSetFore, EditorStyle::LineNumber), 0xCC6666);
    EXPECT_EQ(LastSent(e, msg::StyleSetBack, EditorStyle::LineNumber), 0x181818);
    // Here the setting under test is the 4, passed as the first message parameter; the expected 0
    // is the second parameter, which this message does not use.
    EXPECT_EQ(LastSent(e, msg::SetTabWidth, 4), 0);
    EXPECT_EQ(LastSent(e, msg::SetIndent, 4), 0);
    EXPECT_EQ(LastSent(e, msg::SetIndentationGuides, 1), 0);
    EXPECT_EQ(LastSent(e, msg::SetMarginWidthN, 2), 16);
    EXPECT_EQ(LastSent(e, msg::SetFoldFlags, 20), 0);
    EXPECT_EQ(LastSent(e, msg::SetCaretLineBack, 0x555555), 0);
    EXPECT_EQ(LastSent(e, msg::SetCaretLineVisible, 1), 0);
    EXPECT_EQ(LastSent(e, msg::SetCaretLineFrame, 1), 0);
    const std::optional<std::string> library = LastKeywords(e, 1);
    ASSERT_TRUE(library);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(library->rfind("_heap_start _intram_size", 0), 0u);
    // The leading space makes the match begin at a word, not inside a longer one.
    EXPECT_NE(library->find(" CFARPTR_READ_DWORD"), std::string::npos);
    // Styles through references: keywords bold in #88F, strings bold through colour.string.
    EXPECT_EQ(LastSent(e, msg::StyleSetFore, 5), 0xFF8888);
    EXPECT_EQ(LastSent(e, msg::StyleSetBold, 5), 1);
    EXPECT_EQ(LastSent(e, msg::StyleSetBold, 6), 1);
    EXPECT_EQ(LastSent(e, msg::StyleSetBack, EditorStyle::KnownSymbol), 0x333333);
}

TEST(BuiltinStyles, DarkOnAsm) {
    StyledEditor a;
    ApplyBuiltin(a, StyleResource::DarkDefault, "asm");
    EXPECT_TRUE(a.result);
    const FakeEditorControl& e = a.editor;
    EXPECT_EQ(LastSent(e, msg::SetTabWidth, 6), 0);
    EXPECT_EQ(LastSent(e, msg::SetIndent, 6), 0);
    for (int list : {0, 2, 3, 5, 6, 7}) {
        const std::optional<std::string> words = LastKeywords(e, list);
        ASSERT_TRUE(words) << list;
        EXPECT_FALSE(words->empty()) << list;
    }
    // An optional without a value would fail this comparison, so list 1 must have been sent.
    EXPECT_EQ(LastKeywords(e, 1), "");
    // List 3 holds openers, middles and closers; list 6 below repeats just its openers, leaving
    // out $endif, $else, endfunc and structend. A new block word has to be placed with that split
    // in mind.
    EXPECT_EQ(LastKeywords(e, 3), "$endif $if $ifdef $ifndef $else lfunc xfunc structdef endfunc structend");
    EXPECT_EQ(LastKeywords(e, 6), "$if $ifdef $ifndef lfunc xfunc structdef");
    EXPECT_EQ(LastSent(e, msg::StyleSetFore, 8), 0x03AA46);
}

TEST(BuiltinStyles, ClassicOnAnyView) {
    for (const char* language : {"cpp", "asm", "wyx"}) {
        StyledEditor a;
        ApplyBuiltin(a, StyleResource::QorlanClassic, language);
        const FakeEditorControl& e = a.editor;
        // Applying succeeds for cpp alone, yet the settings checked below must reach the editor
        // for all three languages, even where the result is false.
        EXPECT_EQ(a.result, std::string(language) == "cpp");
        EXPECT_EQ(LastSent(e, msg::SetMarginWidthN, 0), 0) << language;
        EXPECT_EQ(LastSent(e, msg::SetMarginWidthN, 2), 0) << language;
        EXPECT_EQ(LastSent(e, msg::SetMarginSensitiveN, 2), 0) << language;
        EXPECT_EQ(LastSent(e, msg::IndicSetStyle, EditorWordIndicator), 0) << language;
        EXPECT_EQ(LastSent(e, msg::IndicSetAlpha, EditorWordIndicator), 255) << language;
        EXPECT_EQ(LastSent(e, msg::SetCaretLineVisible, 0), 0) << language;
    }
}

} // namespace
} // namespace qor

// The message strings: the language file's syntax, its size and byte-order-mark rules, the
// version fields, the fallback texts, translations whose conversions differ from the built-in
// text, and the help pages of the window.
#include "portscribe/StringTable.h"
#include "portscribe/HelpPages.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::portscribe::test {
namespace {

// The bytes of a language file: UTF-16 little endian with its mark, CR LF line ends, padded
// with comment lines to at least `size` bytes.
std::string LanguageFile(const std::u16string& lines, size_t size = 0) {
    // The mark U+FEFF goes through the same byte split as the text and comes out as FF FE.
    std::u16string text = u"\xFEFF" + lines;
    // A filler line adds six bytes, so the text can overshoot the wanted size; the cut at the end
    // makes it exact. Size 0 means neither padding nor cut.
    while (text.size() * 2 < size)
        text += u";\r\n";
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    // An odd size such as 151 leaves half a UTF-16 unit at the end. A size below that of the text
    // would cut off entries.
    return bytes.substr(0, size == 0 ? bytes.size() : size);
}

TEST(StringTable, TheBuiltInTextsAnswerWithoutAFile) {
    StringTable table;
    EXPECT_FALSE(table.LoadLanguageStrings(qor::test::ScratchFolder(), "1.23"));
    EXPECT_EQ(table.LookupString(501), "Bad Configuration-Name");
    EXPECT_EQ(table.LookupString(504),
              "This Configuration already exist!\r\nPress OK to replace existing configuration.");
    EXPECT_EQ(table.LookupString(508), "Are you sure to permanently delete Configuration %s?\r\nClick YES to delete or "
                                       "NO to keep it.");
    EXPECT_EQ(table.LookupString(999), "Err#999");
}

TEST(StringTable, EntriesOfTheEnglishBlockReplaceTheBuiltInTexts) {
    StringTable table;
    // A loaded file replaces the built-in table as a whole. Id 507 has a built-in text, "Delete
    // Configuration?", yet it answers Err#507 here because its line follows "$zz", which names no
    // language.
    EXPECT_TRUE(table.LoadFromBytes(LanguageFile(u"$0409: English\r\n501:Hello\r\n502 :Ignored\r\n"
                                                 u"; 503:comment\r\n503:   \r\n"
                                                 u"504:\t  Version %%%%%% of %s\\nnext\r\n"
                                                 u"505:%%\r\n"
                                                 u"$0407: German\r\n506:Hallo\r\n$zz\r\n507:no language\r\n",
                                                 400),
                                    "1.23"));
    EXPECT_EQ(table.LookupString(501), "Hello");
    EXPECT_EQ(table.LookupString(502), "Err#502") << "a blank before the ':'";
    EXPECT_EQ(table.LookupString(503), "Err#503") << "a line without text";
    // A run of percent signs takes as many characters of the version as it has signs: two signs
    // and "1.23" give "1.".
    EXPECT_EQ(table.LookupString(505), "1.");
    EXPECT_EQ(table.LookupString(506), "Err#506") << "German is never the current language";
    EXPECT_EQ(table.LookupString(507), "Err#507");
}

TEST(StringTable, VersionRunsArePaddedAndSingleSignsStay) {
    StringTable table;
    ASSERT_TRUE(table.LoadFromBytes(LanguageFile(u"$0409:\r\n601:Version %%%%%%\r\n602:%d%% of %s\r\n", 200), "1.23"));
    // Six signs against the four characters of "1.23" leave two blanks, so the text keeps its
    // width.
    EXPECT_EQ(table.LookupString(601), "Version 1.23  ");
    EXPECT_EQ(table.LookupString(602), "Err#602") << "conversions the built-in table has no text for";
}

TEST(StringTable, ATranslationWithOtherConversionsIsNotUsed) {
    StringTable table;
    // The conversions are compared with those of the built-in text: 508 has one %s too many, 507
    // has one where the built-in has none, and 506 matches with none. In a printf-style format an
    // extra %s would read an argument that was never passed.
    ASSERT_TRUE(table.LoadFromBytes(
        LanguageFile(u"$0409:\r\n508:Delete %s and %s?\r\n507:Really %s?\r\n506:Choose another name.\r\n", 300),
        "1.0"));
    EXPECT_EQ(table.LookupString(508), "Are you sure to permanently delete Configuration %s?\r\nClick YES to delete or "
                                       "NO to keep it.");
    EXPECT_EQ(table.LookupString(507), "Delete Configuration?");
    EXPECT_EQ(table.LookupString(506), "Choose another name.");
}

TEST(StringTable, OnlyFilesOfTheRightSizeWithTheirMarkAreRead) {
    const std::u16string lines = u"$0409: English\r\n501:Hello\r\n";
    // Both limits are tested from either side: 151 to 49999 bytes are read, 150 and 50000 are
    // refused. The lines themselves take 56 bytes, so none of the sizes cuts an entry.
    for (const auto& [size, used] :
         std::vector<std::pair<size_t, bool>>{{150, false}, {151, true}, {49999, true}, {50000, false}}) {
        SCOPED_TRACE(size);
        const std::string folder = qor::test::ScratchFolder();
        // The file name is appended directly, so the folder has to end with a slash.
        qor::test::WriteFileBytes(folder + "Portscribe.lng", LanguageFile(lines, size));
        StringTable table;
        EXPECT_EQ(table.LoadLanguageStrings(folder, "1.0"), used);
        // A refused file leaves the built-in texts in place.
        EXPECT_EQ(table.LookupString(501), used ? "Hello" : "Bad Configuration-Name");
    }
    std::string noMark = LanguageFile(lines, 300);
    // 300 bytes is an accepted size, so the damaged first byte of the mark is what gets the file
    // refused.
    noMark[0] = 'x';
    StringTable table;
    EXPECT_FALSE(table.LoadFromBytes(noMark, "1.0"));
    EXPECT_EQ(table.LookupString(501), "Bad Configuration-Name");
}

TEST(StringTable, EveryPageHasItsHelpText) {
    for (int id : {2019, 4011, 3009, 1055, 5005, 6099, 6599, 9012}) {
        SCOPED_TRACE(id);
        const char* html = LoadHelpText(id);
        // This has to stop the test on null, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(html, nullptr);
        EXPECT_TRUE(std::string(html).starts_with("<html><body><h3>"));
        EXPECT_TRUE(std::string(html).ends_with("</body></html>"));
    }
    EXPECT_EQ(LoadHelpText(1000), nullptr);
}

} // namespace
} // namespace qor::portscribe::test

// The project file's text layer: lines, sections, configuration blocks, items, history escapes,
// the writer's order and the golden round trip.
#include "project/ProjectFileText.h"
#include "project/ProjectFileItems.h"
#include "project/ProjectFileWriter.h"

#include "ProjectTestFiles.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qor {
namespace {

// Checks the text layer in both directions: content split into lines, sections and configuration
// blocks looked up in them, single items, history entries and paths decoded, and all of it written
// again. The helpers turn a parsed file back into the writer's input, so the fixture can go
// through ProjectFileLines and JoinProjectFileLines and be compared with its own bytes. That works
// only because the fixture is already in the writer's form. The other tests use short literals
// whose expected values can be worked out by hand.
const std::string Fixture = std::string(QOR_FIXTURES_DIR) + "/two_configs.dcp";

// Without a config the search covers project-wide sections only. NotFound is passed straight on,
// so a caller that must tell a missing section from an empty one uses Optional or FindSection
// instead.
std::vector<std::string> Section(const ProjectFileText& text, const char* keyword, const std::string& config = {}) {
    return text.SectionLines(text.FindSection(keyword, config));
}

// Fits a section to a fixed number of lines: missing ones stay empty strings and extra ones are
// dropped. With N = 2, a single line "x" gives {"x", ""}.
template <size_t N>
std::array<std::string, N> Fixed(const std::vector<std::string>& lines) {
    std::array<std::string, N> out;
    for (size_t i = 0; i < N && i < lines.size(); ++i)
        out[i] = lines[i];
    return out;
}

// Gives an empty string for a section without lines and ignores whatever follows the first line.
std::string One(const std::vector<std::string>& lines) {
    return lines.empty() ? std::string() : lines[0];
}

// Keeps apart two cases that One merges: no header gives nullopt, while a header with no lines
// under it gives an empty string.
std::optional<std::string> Optional(const ProjectFileText& text, const char* keyword, const std::string& config) {
    size_t header = text.FindSection(keyword, config);
    if (header == ProjectFileText::NotFound)
        return std::nullopt;
    return One(text.SectionLines(header));
}

// The sections as the save would format them, taken here from a file in the writer's form.
ProjectWideSections ProjectWideOf(const ProjectFileText& text) {
    ProjectWideSections p;
    p.currentConfig = text.Lines()[1];
    p.name = One(Section(text, "NAME"));
    p.files = Section(text, "FILES");
    p.projectTree = Section(text, "PROJECTTREE");
    p.fileTree = Section(text, "FILETREE");
    p.windows = Section(text, "WINDOWS");
    p.wyxBreakpoints = Section(text, "WYXBREAKPOINTS");
    p.breakpoints = Section(text, "BREAKPOINTS");
    p.watch = Section(text, "WATCH");
    p.marker = Fixed<2>(Section(text, "MARKER"));
    return p;
}

// Each lookup passes the name on, so the values come from that one block. The name has to match
// the file's spelling exactly, including case.
ConfigurationSections ConfigurationOf(const ProjectFileText& text, const std::string& name) {
    ConfigurationSections c;
    c.name = name;
    c.targetDir = One(Section(text, "TARGETDIR", name));
    c.target = Fixed<2>(Section(text, "TARGET", name));
    c.os = One(Section(text, "OS", name));
    c.ignored = Section(text, "IGNORED", name);
    c.map = Fixed<9>(Section(text, "MAP", name));
    c.hex = One(Section(text, "HEX", name));
    c.path = Fixed<2>(Section(text, "PATH", name));
    c.includePaths = Section(text, "INCLUDEPATHS", name);
    c.libraryPaths = Section(text, "LIBRARYPATHS", name);
    c.libraries = Section(text, "LIBRARIES", name);
    c.optimize = Fixed<4>(Section(text, "OPTIMIZE", name));
    c.userVars = Section(text, "USERVARS", name);
    c.embed = One(Section(text, "EMBED", name));
    c.trace = One(Section(text, "TRACE", name));
    c.createLib = Fixed<3>(Section(text, "CREATELIB", name));
    c.binary = Fixed<3>(Section(text, "BINARY", name));
    // The four characters cut off are "Key=", which the writer puts in front of the key again. A
    // shorter line would make substr throw.
    if (auto aes = Optional(text, "AES", name))
        c.aesKeyText = aes->substr(4);
    c.fuses = Optional(text, "FUSEB7X0", name);
    c.debugOption = Optional(text, "DBGOPT", name);
    c.quickWatchHistory = Section(text, "LRU-QUICKWATCH", name);
    c.findHistory = Section(text, "LRU-FIND", name);
    c.replaceHistory = Section(text, "LRU-REPLACE", name);
    // Set only if the header exists; otherwise the member keeps its initial state, and a file
    // without [TRAP] is not treated as one with three empty lines.
    if (text.FindSection("TRAP", name) != ProjectFileText::NotFound)
        c.trap = Fixed<3>(Section(text, "TRAP", name));
    return c;
}

TEST(ProjectFileText, GoldenRoundTripKeepsTheOtherBlockByteForByte) {
    const std::string original = test::ReadFile(Fixture);
    ASSERT_FALSE(original.empty());

    // Read with LF line ends the file comes back with CR LF, the Release block unchanged.
    std::string unixForm;
    for (char c : original)
        if (c != '\r')
            unixForm += c;
    // Both forms must end in the same bytes, since line ends are dropped on reading and CR LF is
    // put after each line on writing.
    for (const std::string& content : {original, unixForm}) {
        ProjectFileText text = ProjectFileText::FromContent(content);
        ASSERT_EQ(text.ConfigurationNames(), (std::vector<std::string>{"<default>", "Release"}));
        // Only the sections of "<default>" are handed over. The Release block has to come from the
        // old text in the last argument, which is how its odd blank lines survive.
        std::vector<std::string> lines =
            ProjectFileLines(ProjectWideOf(text), ConfigurationOf(text, "<default>"), text.ConfigurationNames(), text);
        EXPECT_EQ(JoinProjectFileLines(lines), original);
    }

    ProjectFileText text = ProjectFileText::FromContent(original);
    // The block is returned with its own [CONFIG] and [CONFIGEND] lines, ready to be copied whole
    // into another file.
    std::vector<std::string> release = text.ConfigurationBlock("Release");
    ASSERT_GE(release.size(), 4u);
    EXPECT_EQ(release.front(), "[CONFIG]");
    EXPECT_EQ(release.back(), "[CONFIGEND]");
    EXPECT_EQ(release[4], "");     // the blank line
    EXPECT_EQ(release[10], "   "); // and the one of blanks
}

TEST(ProjectFileText, ReleaseBecomesCurrentAndDefaultIsCopied) {
    ProjectFileText text = ProjectFileText::FromContent(test::ReadFile(Fixture));
    ConfigurationSections release = ConfigurationOf(text, "Release");
    ProjectWideSections project = ProjectWideOf(text);
    // Changed together with the sections passed below: the current configuration is written anew
    // from them, and the other one is copied from the old text.
    project.currentConfig = "Release";
    // A blank entry between two watches must not reach the file; the [WATCH] check below finds
    // only "counter" and "buffer[3]".
    project.watch.insert(project.watch.begin() + 1, "");
    ProjectFileText written(ProjectFileLines(project, release, text.ConfigurationNames(), text));

    EXPECT_EQ(written.ConfigurationBlock("<default>"), text.ConfigurationBlock("<default>"));
    std::vector<std::string> block = written.ConfigurationBlock("Release");
    // Written from its sections: the unknown section and [linker] are gone, the missing sections
    // are there empty, no optional section without content.
    EXPECT_EQ(std::find(block.begin(), block.end(), "[FUTURESECTION]"), block.end());
    EXPECT_EQ(std::find(block.begin(), block.end(), "[linker]"), block.end());
    EXPECT_NE(written.FindSection("USERVARS", "Release"), ProjectFileText::NotFound);
    EXPECT_EQ(written.FindSection("INCLUDEPATHS", "Release"), ProjectFileText::NotFound);
    EXPECT_EQ(written.FindSection("LIBRARYPATHS", "Release"), ProjectFileText::NotFound);
    EXPECT_EQ(written.FindSection("AES", "Release"), ProjectFileText::NotFound);
    EXPECT_EQ(written.FindSection("FUSEB7X0", "Release"), ProjectFileText::NotFound);
    EXPECT_EQ(written.Lines().back(), "[END]");
    EXPECT_EQ(written.Lines()[1], "Release");
    EXPECT_EQ(written.SectionLines(written.FindSection("WATCH")), (std::vector<std::string>{"counter", "buffer[3]"}));

    // The key is held without its "Key=" prefix, the counterpart of the cut in ConfigurationOf.
    release.aesKeyText = "0x0001-0203-0405-0607-0809-0A0B-0C0D-0E0F";
    ProjectFileText keyed(ProjectFileLines(project, release, text.ConfigurationNames(), text));
    EXPECT_EQ(keyed.SectionLines(keyed.FindSection("AES", "Release")),
              std::vector<std::string>{"Key=0x0001-0203-0405-0607-0809-0A0B-0C0D-0E0F"});
}

TEST(ProjectFileText, LinesSplitAtEveryLineEnd) {
    // CR LF counts as one line end, and a lone LF or CR as one too. Text after the last line end
    // is still a line, but a closing line end adds no empty one, so the second input gives three
    // lines, not four.
    EXPECT_EQ(ProjectFileText::FromContent("a\r\nb\nc\rd").Lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(ProjectFileText::FromContent("\r\n\r\nx\r\n").Lines(), (std::vector<std::string>{"", "", "x"}));
    EXPECT_TRUE(ProjectFileText::FromContent("").Empty());
    EXPECT_EQ(JoinProjectFileLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    // A value holding a line break cannot start a section of its own.
    EXPECT_EQ(JoinProjectFileLines({"\"x\n[CONFIGEND]\r\"", "y"}), "\"x [CONFIGEND] \"\r\ny\r\n");
}

TEST(ProjectFileText, FindingSections) {
    // The numbers expected below are positions in this list, counted from 0: [name] is 2, the
    // first [map] is 7 and the second [MAP] is 13.
    ProjectFileText text({"[CURRENTCONFIG]", "Debug", "[name]", "demo", "[FILES]", "[CONFIG]", "Debug", "[map]", "1",
                          "[INCLUDEPATHS]", "[CONFIGEND]", "[CONFIG]", "release", "[MAP]", "2", "[CONFIGEND]",
                          "[WATCH]", "x", "[END]"});
    EXPECT_EQ(text.FindSection("NAME"), 2u);
    EXPECT_EQ(text.FindSection("MAP", "Debug"), 7u); // [map] written in lower case
    EXPECT_EQ(text.SectionLines(text.FindSection("MAP", "Debug")), std::vector<std::string>{"1"});
    EXPECT_EQ(text.FindSection("MAP", "Release"), ProjectFileText::NotFound); // names compare exactly
    EXPECT_EQ(text.FindSection("MAP", "release"), 13u);
    EXPECT_EQ(text.FindSection("MAP"), ProjectFileText::NotFound);   // not project-wide
    EXPECT_EQ(text.FindSection("WATCH"), ProjectFileText::NotFound); // after the first [CONFIG]
    // There is no fallback in either direction: a project-wide section is not found under a
    // configuration, nor a configuration's section without its name.
    EXPECT_EQ(text.FindSection("NAME", "Debug"), ProjectFileText::NotFound);
    // A section can be found and still be empty: the next header, here [CONFIGEND] at 10, ends it
    // at once. [FILES] is closed by [CONFIG] in the same way.
    size_t include = text.FindSection("INCLUDEPATHS", "Debug");
    EXPECT_EQ(include, 9u);
    EXPECT_TRUE(text.SectionLines(include).empty());
    EXPECT_TRUE(text.SectionLines(text.FindSection("FILES")).empty());

    EXPECT_EQ(text.SectionLine(text.FindSection("NAME"), 1), 3u);
    EXPECT_EQ(text.SectionLine(text.FindSection("NAME"), 2), ProjectFileText::NotFound);
    // A section running to the last line ends there; nothing is read beyond it.
    ProjectFileText cut({"[CURRENTCONFIG]", "x", "[NAME]"});
    EXPECT_TRUE(cut.SectionLines(cut.FindSection("NAME")).empty());
    EXPECT_EQ(cut.SectionLine(cut.FindSection("NAME"), 1), ProjectFileText::NotFound);
    // A [CONFIG] with no line after it has no name and is left out of the list.
    EXPECT_EQ(ProjectFileText({"[CONFIG]"}).ConfigurationNames(), std::vector<std::string>{});
}

TEST(ProjectFileText, BlockWithoutItsEndGetsOne) {
    // Block A is cut off by the next [CONFIG] and block B by [END]. The added [CONFIGEND] keeps a
    // copied block from running into what is written after it.
    ProjectFileText text({"[CONFIG]", "A", "[MAP]", "1", "[CONFIG]", "B", "[MAP]", "2", "[END]"});
    EXPECT_EQ(text.ConfigurationBlock("A"), (std::vector<std::string>{"[CONFIG]", "A", "[MAP]", "1", "[CONFIGEND]"}));
    EXPECT_EQ(text.ConfigurationBlock("B"), (std::vector<std::string>{"[CONFIG]", "B", "[MAP]", "2", "[CONFIGEND]"}));
    EXPECT_TRUE(text.ConfigurationBlock("C").empty());
}

TEST(ProjectFileItems, NumbersByItem) {
    // The argument of NextNumber is the default for an empty item or for reading past the end.
    // "0x10" and "10H" are both hexadecimal and give 16. Text that is no number, such as "abc",
    // gives the fixed value 0xEE00E0E0 instead of the default, and the closing ';' adds no further
    // item.
    ItemReader items("12;-3;0x10;10H;;abc;");
    EXPECT_EQ(items.NextNumber(7), 12);
    EXPECT_EQ(items.NextNumber(7), -3);
    EXPECT_EQ(items.NextNumber(7), 16);
    EXPECT_EQ(items.NextNumber(7), 16);
    EXPECT_EQ(items.NextNumber(7), 7);
    EXPECT_EQ(static_cast<uint32_t>(items.NextNumber(7)), 0xEE00E0E0u);
    EXPECT_TRUE(items.AtEnd());
    EXPECT_EQ(items.NextNumber(5), 5);

    // The "0x" is optional here, and there is no default: an empty line gives the same fixed value
    // as unreadable text. "12G" is refused as a whole, not read as 0x12.
    EXPECT_EQ(ReadHexLine("0x1f"), 0x1F);
    EXPECT_EQ(ReadHexLine("9000400"), 0x9000400);
    EXPECT_EQ(static_cast<uint32_t>(ReadHexLine("")), 0xEE00E0E0u);
    EXPECT_EQ(static_cast<uint32_t>(ReadHexLine("12G")), 0xEE00E0E0u);
    // Hexadecimal shows the 32 bits without a prefix, so -1 becomes eight F digits; decimal keeps
    // the sign.
    EXPECT_EQ(FormatHex(-1), "FFFFFFFF");
    EXPECT_EQ(FormatHex(0x400), "400");
    EXPECT_EQ(FormatDecimal(-1), "-1");
    EXPECT_EQ(JoinDecimalItems({1, -1, -1}), "1;-1;-1");
}

TEST(ProjectFileItems, OptimizeLineReadsBackAsWritten) {
    // The -1 is the case to watch: it is written as FFFFFFFF and must come back as -1, not
    // overflow. The digits carry no "0x", so the line has to be read with NextHex.
    const std::vector<int32_t> written = {0x1A, -1, 0xB, 0};
    std::string line = JoinHexItems(written);
    EXPECT_EQ(line, "1A;FFFFFFFF;B;0");
    ItemReader items(line);
    for (int32_t value : written)
        EXPECT_EQ(items.NextHex(2), value);

    // Forms the writer does not produce are read as well: a signed "-1" and a "0x" prefix. The
    // empty item takes the default 2, while "x" gives the fixed value even though a default was
    // passed.
    ItemReader other("-1;;0x0C;x");
    EXPECT_EQ(other.NextHex(0), -1);
    EXPECT_EQ(other.NextHex(2), 2);
    EXPECT_EQ(other.NextHex(0), 12);
    EXPECT_EQ(static_cast<uint32_t>(other.NextHex(0)), 0xEE00E0E0u);
}

TEST(ProjectFileItems, HistoryEntriesSurviveWritingAndReading) {
    // The first text already contains "&com;" and "&amp;" as plain characters. It survives only
    // because '&' is escaped too; otherwise "&com;" would come back as a comma.
    const std::string texts[] = {"a,b \"quoted\" &com; &amp; &str;", "", "&", ",,,", "plain"};
    for (const std::string& text : texts) {
        std::string line = FormatHistoryEntry(text, {3, 4});
        HistoryEntryText entry = ParseHistoryEntry(line, 2);
        EXPECT_EQ(entry.text, text) << line;
        EXPECT_EQ(entry.numbers, (std::vector<uint32_t>{3, 4})) << line;
    }
    // Comma, quote and '&' become &com;, &str; and &amp;, so the commas left in a line are those
    // between the quoted text and its numbers.
    EXPECT_EQ(FormatHistoryEntry("a,\"b\"&", {}), "\"a&com;&str;b&str;&amp;\"");
    // The second argument says how many numbers to return: with 2, the 9 is dropped, and with 0
    // the list is empty. A missing or unreadable number counts as 0 here, unlike in ItemReader.
    EXPECT_EQ(ParseHistoryEntry("\"x\",5,7,9", 2).numbers, (std::vector<uint32_t>{5, 7}));
    EXPECT_EQ(ParseHistoryEntry("\"x\",5,7", 0).numbers, std::vector<uint32_t>{});
    EXPECT_EQ(ParseHistoryEntry("\"x\",,x", 2).numbers, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(ParseHistoryEntry("unquoted", 2).text, "unquoted");
}

TEST(ProjectFileItems, PathsRelativeToTheProjectFolder) {
    EXPECT_EQ(ProjectFilePath("/p/src/main.c", "/p/"), "src\\main.c");
    // From /p/a/ it takes two steps up to reach the root, then down into q. The file holds
    // backslashes whatever the platform's separator is.
    EXPECT_EQ(ProjectFilePath("/q/x.c", "/p/a/"), "..\\..\\q\\x.c");
    EXPECT_EQ(PathFromProjectFile("src\\main.c", "/p/"), "/p/src/main.c");
    EXPECT_EQ(PathFromProjectFile("src/main.c", "/p/"), "/p/src/main.c");
    EXPECT_EQ(PathFromProjectFile("..\\shared\\u.s", "/p/a/"), "/p/shared/u.s");
    // The expander matches the text with its backslash, so it must be called before separators are
    // converted. Its result is already a full path and does not get the project folder in front.
    PathExpander expand = [](const std::string& text) { return text == "$(Here)\\x.c" ? "/h/x.c" : text; };
    EXPECT_EQ(PathFromProjectFile("$(Here)\\x.c", "/p/", expand), "/h/x.c");
}

} // namespace
} // namespace qor

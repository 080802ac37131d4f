// The .ucf file: every record reads back as it was written, the reader's errors with their
// lines, and the loading through the prompt and the ucfcheck program.
#include "portscribe/UcfFile.h"
#include "portscribe/ConfigKeyTable.h"
#include "portscribe/UcfText.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MutationFuzz.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace qor::portscribe {
namespace {

ConfigText RandomText(std::mt19937& random) {
    // Latin-1, CJK, the escaped characters and control characters.
    static const char16_t Units[] = {u'a', u'Z', u' ', u'\u00E9', u'\u00FF', u'\u6F22', u'\u5B57', u'\\',   u'"',
                                     u'[', u']', u';', u'\n',     u'\r',     u'\t',     u'\x01',   u'\x1F', u'\uFFFF'};
    // The + 1 lets the length run from 0 up to and including the maximum, so empty and full texts
    // both occur.
    ConfigText text(random() % (MaxConfigTextLength + 1), u' ');
    for (char16_t& unit : text)
        unit = Units[random() % std::size(Units)];
    return text;
}

// Every stored field set, every name line filled.
ConfigRecord RandomRecord(std::mt19937& random) {
    ConfigRecord record;
    // The fields come from the key table, so a stored key added there is covered without a change
    // here.
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        // A field that is not stored would be lost in the file, and the comparison after reading
        // back would fail. It keeps its default on both sides.
        if (!row.IsStored())
            continue;
        for (unsigned element = 0; element < row.KeyCount(); ++element) {
            // The field points into the record, so writing through it fills the record. A null
            // text pointer marks a numeric field.
            const ConfigField field = row.field(record, element);
            if (field.text != nullptr)
                *field.text = RandomText(random);
            else
                *field.number = static_cast<uint32_t>(random());
        }
    }
    return record;
}

TEST(UcfFile, RandomRecordsReadBackEqual) {
    // The fixed seed gives the same records on every run, so the index in a failure message leads
    // back to the same record.
    std::mt19937 random(20261213);
    for (int i = 0; i < 200; ++i) {
        const ConfigRecord record = RandomRecord(random);
        const UcfReadResult read = ReadUcfText(WriteUcfText(u"Random", record));
        // The error text is checked before the record, so a reader error is reported with its line
        // and not just as unequal records.
        ASSERT_EQ(read.errorText, "") << "record " << i << " line " << read.errorLine;
        ASSERT_TRUE(read.sectionSeen);
        ASSERT_TRUE(read.record == record) << "record " << i;
    }
}

TEST(UcfFile, SixtyTwoCjkCharactersFitTheLine) {
    ConfigRecord record;
    record.ProductString = ConfigText(62, u'\u6F22');
    const std::string text = WriteUcfText(u"Cjk", record);
    // A CJK character is written as an escape of six characters, so 62 of them take 372 characters
    // on one line and must still stay below the reader's line limit.
    EXPECT_NE(text.find("ProductString=\"\\x6F22"), std::string::npos);
    EXPECT_EQ(ReadUcfText(text).record.ProductString, record.ProductString);
}

struct ReadCase {
    const char* name;
    std::string text;
    std::string error; // empty: reads
    // Compared for failing cases; the reading cases just fill it with 0.
    unsigned line;
    // Called for cases that read without an error.
    std::function<bool(const ConfigRecord&)> holds;
};

TEST(UcfFile, ReaderCases) {
    // Fills the last field of the failing cases, where it is never called.
    const auto any = [](const ConfigRecord&) { return true; };
    // Hex needs a mark: 1234h and 0x1 read, 12AB does not. MidiInName has the indices 0 to 15, so
    // 16 is skipped like an unknown key, without an error. A new section header starts from an
    // empty record: after [B] the VendorID is 7 and the ProductID of [A] is back to 0. An escaped
    // character code needs four digits: \x0041 gives A, while \x41 just loses its backslash and
    // stays x41.
    const std::vector<ReadCase> cases = {
        {"key before any section", "VendorID=0x1234\r\n[S]\r\n", "No Section", 1, any},
        {"h suffix is hex", "[S]\r\nVendorID=1234h\r\n", "", 0, [](auto& r) { return r.VendorID == 0x1234; }},
        {"hex letters without a marker", "[S]\r\nVendorID=12AB\r\n", "Badly formatted Hex-Value", 2, any},
        {"stray letter after hex", "[S]\r\nVendorID=0x12G\r\n", "Invalid numeric argument", 2, any},
        {"sign without digits", "[S]\r\nBusPower=-\r\n", "Invalid numeric argument", 2, any},
        {"minus one wraps", "[S]\r\nBusPower=-1\r\n", "", 0, [](auto& r) { return r.BusPower == 0xFFFFFFFF; }},
        {"keys ignore case", "[S]\r\nvendorid=0x1\r\n", "", 0, [](auto& r) { return r.VendorID == 1; }},
        {"unknown and out-of-range keys are skipped", "[S]\r\nMidiInName16=\"x\"\r\nVolume=3\r\nMidiInName15=\"y\"\r\n",
         "", 0, [](auto& r) { return r.MidiInName[15] == u"y"; }},
        {"semicolon inside quotes", "[S]\r\nVendorString=\"a;b\" ; comment\r\n", "", 0,
         [](auto& r) { return r.VendorString == u"a;b"; }},
        {"long text keeps 62", "[S]\r\nProductString=\"" + std::string(70, 'p') + "\"\r\n", "", 0,
         [](auto& r) { return r.ProductString == ConfigText(62, u'p'); }},
        {"the last section counts", "[A]\r\nVendorID=0x5\r\nProductID=0x6\r\n[B]\r\nVendorID=0x7\r\n", "", 0,
         [](auto& r) { return r.VendorID == 7 && r.ProductID == 0; }},
        {"escapes and raw Latin-1", "[S]\r\nVendorString=\"\\x00FF\xE9\\n\\x0041\\x41\\q\"\r\n", "", 0,
         [](auto& r) { return r.VendorString == u"\u00FF\u00E9\nAx41q"; }},
        {"LF-only lines", "[S]\nVendorID=0x2\n", "", 0, [](auto& r) { return r.VendorID == 2; }},
        {"bracket mismatch", "[S\r\n", "Bracket Mismatch", 1, any},
        {"missing assignment", "[S]\r\nVendorID\r\n", "Missing Assignment", 2, any},
        {"missing name", "[S]\r\n  =0x1\r\n", "Missing Name", 2, any},
        {"text without quotes", "[S]\r\nVendorString=abc\r\n", "Badly formatted String", 2, any},
        {"quote inside the text", "[S]\r\nVendorString=\"a\"b\"\r\n", "Badly terminated String", 2, any},
        {"line beyond the writer's longest", "[S]\r\nVendorString=\"" + std::string(1100, 'x') + "\"\r\n",
         "Line Length exceeded", 2, any},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const UcfReadResult read = ReadUcfText(c.text);
        EXPECT_EQ(read.errorText, c.error);
        if (!c.error.empty())
            EXPECT_EQ(read.errorLine, c.line);
        else
            EXPECT_TRUE(c.holds(read.record));
    }
}

TEST(UcfFile, WriterLinesAndSectionName) {
    ConfigRecord record;
    record.BusPower = 100;
    record.ChipID = 0xCA01;
    const std::string text = WriteUcfText(UcfSectionName("/home/u/my[1].x.ucf"), record);
    // The folder and the last extension are dropped, the inner dot stays, and the brackets are
    // escaped so that they do not end the header early. The escaped header has 11 characters, 13
    // with its line end.
    EXPECT_EQ(text.substr(0, 13), "[my\\[1\\].x]\r\n");
    // BusPower is written in hex, 100 as 0x64, while ChipID is written in decimal: 0xCA01 is 202 *
    // 256 + 1 = 51713.
    EXPECT_NE(text.find("\r\nBusPower=0x64\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nChipID=51713\r\n"), std::string::npos);
    // Empty names are written too, up to the last index: 15 for MidiInName and 23 for
    // AudioHiInName.
    EXPECT_NE(text.find("\r\nMidiInName15=\"\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nAudioHiInName23=\"\"\r\n"), std::string::npos);
    EXPECT_EQ(text.find("AudioHiInName24"), std::string::npos);
    EXPECT_EQ(text.find("DfuAltSelect"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST(UcfFile, LoadShowsTheImportErrorAndKeepsTheConfiguration) {
    const std::string folder = qor::test::ScratchFolder();
    EditedConfig config;
    config.path = "old.ucf";
    // A value other than the default, so a failed load that cleared the record would show up
    // below.
    config.record.VendorID = 9;
    const EditedConfig before = config;
    ScriptedPrompt prompt;

    qor::test::WriteFileBytes(folder + "bad.ucf", "[S]\r\nVendorID=12AB\r\n");
    EXPECT_FALSE(LoadConfigFile(config, prompt, folder + "bad.ucf"));
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, folder + "bad.ucf: Badly formatted Hex-Value in Line 2");
    EXPECT_EQ(prompt.Messages()[0].caption, "Import-Error");

    // Neither a bare section header of four bytes, nor comments without a section, nor a missing
    // file loads, and none of them shows a message: the count stays at the one from bad.ucf.
    qor::test::WriteFileBytes(folder + "tiny.ucf", "[S]\n");
    qor::test::WriteFileBytes(folder + "comments.ucf", "; only\r\n\r\n; comments\r\n");
    for (const char* silent : {"tiny.ucf", "comments.ucf", "missing.ucf"})
        EXPECT_FALSE(LoadConfigFile(config, prompt, folder + silent)) << silent;
    EXPECT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(config.path, before.path);
    EXPECT_TRUE(config.record == before.record);

    // The CJK character sends the saved text through the escapes and back.
    config.record.ProductString = u"Box \u6F22";
    ASSERT_TRUE(SaveConfigFile(folder + "good.ucf", config));
    EditedConfig loaded;
    ASSERT_TRUE(LoadConfigFile(loaded, prompt, folder + "good.ucf"));
    // A successful load also takes over the path, which the failed ones left at "old.ucf".
    EXPECT_EQ(loaded.path, folder + "good.ucf");
    EXPECT_TRUE(loaded.record == config.record);
    // Saving does not create a missing folder; it returns false.
    EXPECT_FALSE(SaveConfigFile(folder + "no-such-folder/x.ucf", config));
}

TEST(UcfFile, MutatedFilesNeverBreakTheReader) {
    std::mt19937 random(7);
    qor::test::MutationFuzzOptions options;
    options.iterations = 5000;
    options.maxLength = 2048;
    // Pieces of the syntax let the mutations get past the first checks and reach the parsing of
    // keys, numbers and escapes.
    options.dictionary = {"[", "]", "=", "\"", "\\x", "0x", ";", "\r\n", "MidiInName05=", "BusPower="};
    // The first seed is cut at 1500 characters, which leaves room to grow below the limit of 2048.
    qor::test::RunMutationFuzz({WriteUcfText(u"Seed", RandomRecord(random)).substr(0, 1500), "[S]\r\nVendorID=1h\r\n"},
                               options, [](std::string_view text) {
                                   const UcfReadResult read = ReadUcfText(text);
                                   // Whatever reads without an error must survive a further write
                                   // and read unchanged. Texts without a section are left out,
                                   // since comments alone give no error either; for those and for
                                   // rejected texts, returning at all is the test.
                                   if (read.errorText.empty() && read.sectionSeen) {
                                       EXPECT_TRUE(ReadUcfText(WriteUcfText(u"S", read.record)).record == read.record);
                                   }
                               });
}

qor::test::ProgramResult Ucfcheck(const std::string& path) {
    qor::test::ProgramRequest request;
    request.argv = {UCFCHECK_PROGRAM, path};
    return qor::test::RunProgram(request);
}

TEST(UcfFile, UcfcheckPrintsTheImportError) {
    const qor::test::ProgramResult broken = Ucfcheck(qor::test::FixturePath("broken.ucf"));
    EXPECT_EQ(broken.exitStatus, 1);
    // The full path stands between the caption and the file name and differs from machine to
    // machine, so the two parts are searched separately.
    EXPECT_NE(broken.output.find("Import-Error: "), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("broken.ucf: No Section in Line 1\n"), std::string::npos) << broken.output;

    const std::string path = qor::test::ScratchFolder() + "ok.ucf";
    qor::test::WriteFileBytes(path, "[Ok]\r\nVendorID=0x1234\r\n");
    const qor::test::ProgramResult ok = Ucfcheck(path);
    EXPECT_EQ(ok.exitStatus, 0);
    // ChipID is not in the file and is still printed with its default 0, ahead of the audio keys.
    // The 14 characters are "ChipID=0", the line break and "Audio".
    EXPECT_EQ(ok.output.substr(0, 14), "ChipID=0\nAudio");
    EXPECT_NE(ok.output.find("\nVendorID=0x1234\n"), std::string::npos);
}

} // namespace
} // namespace qor::portscribe

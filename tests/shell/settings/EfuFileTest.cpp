// The AES key field of the Cxxx page and the eFuse file made from it: how a typed key is shown,
// Randomize, the proposal of "Make EFU" and the file's save (CR LF, owner only, never a half
// file).
#include "shell/settings/EfuFile.h"
#include "shell/settings/AesKeyDisplay.h"

#include "common/ChipClasses.h"
#include "common/Key128.h"
#include "common/Key128Text.h"
#include "tests/shell/support/SettingsFixture.h"

#include <sys/stat.h>

namespace qor {
namespace {

using namespace settings;
using test::SettingsFixture;

// A key text of sixteen bytes counting up from `first`, in the hex form with blanks.
std::string KeyText(uint8_t first, char separator = ' ') {
    // The result is "0x" and eight groups of four digits with seven separators between them, 41
    // characters in all.
    std::string text = "0x";
    for (int i = 0; i < 16; i += 2) {
        char group[8];
        // The casts wrap each byte at 256 and keep it at two digits, so a group is four characters
        // and its end mark, which fits the buffer.
        std::snprintf(group, sizeof group, "%02X%02X", uint8_t(first + i), uint8_t(first + i + 1));
        if (i > 0)
            text += separator;
        text += group;
    }
    return text;
}

TEST(AesKeyDisplay, Table) {
    const std::string canonical = "0x0001_0203_0405_0607_0809_0A0B_0C0D_0E0F";
    for (char separator : {' ', '-', '.', '_'}) {
        // Only the beginning is compared, since the display may add a mark behind the key.
        // Whichever separator was typed, the shown groups are joined by underscores.
        const std::string shown = AesKeyDisplayText(KeyText(0, separator));
        EXPECT_EQ(shown.substr(0, canonical.size()), canonical) << separator;
    }
    EXPECT_EQ(AesKeyDisplayText(""), "");
    // Seven groups are 14 bytes, two short of a key. Too short a key and a text that is not hex
    // get the same answer.
    EXPECT_EQ(AesKeyDisplayText("0x0001 0203 0405 0607 0809 0A0B 0C0D"), "Invalid AES Key!!!");
    EXPECT_EQ(AesKeyDisplayText("zz"), "Invalid AES Key!!!");

    std::array<uint8_t, 16> bytes{};
    const std::string secret = AesKeyDisplayText(AesKeyTextEncode(bytes.data()));
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the text. An encoded key is named as secret and shown without hex digits.
    EXPECT_EQ(secret.rfind("Secret AES Key", 0), 0u) << secret;
    EXPECT_EQ(secret.find("0x"), std::string::npos);
}

TEST(AesKeyDisplay, KeysThatCannotBootFromNandAreMarked) {
    // Keys counting up from successive first bytes: some pass the check and some do not.
    bool seenPass = false, seenFail = false;
    // Stops as soon as both outcomes have been seen, after 64 keys at the latest.
    for (int first = 0; first < 64 && !(seenPass && seenFail); ++first) {
        const std::string text = KeyText(uint8_t(first));
        Key128 key;
        ASSERT_TRUE(key.Parse(text));
        const std::string shown = AesKeyDisplayText(text);
        // The mark is 21 characters long. The size test comes first because a shorter text would
        // make the unsigned start wrap round, and substr throws on a start past the end.
        const bool marked = shown.size() > 20 && shown.substr(shown.size() - 21) == " (NOT for NAND Boot!)";
        EXPECT_EQ(marked, !key.PassesCheck()) << shown;
        EXPECT_EQ(shown.find("INTERNAL FAILURE"), std::string::npos);
        (key.PassesCheck() ? seenPass : seenFail) = true;
    }
    // Without this the loop could pass on keys of one kind and leave either the mark or its
    // absence untried.
    EXPECT_TRUE(seenPass && seenFail);
}

TEST(AesKeyDisplay, RandomizePutsANewPassingKeyIntoTheField) {
    SettingsFixture f;
    f.Open();
    f.ChooseChipOfFamily(FamilyCodeCxxx);
    f.settings.RandomizeKey();
    const std::string first = f.form().Text(IdAesKey);
    // The second call works on a field that already holds a key, and must replace it.
    f.settings.RandomizeKey();
    const std::string second = f.form().Text(IdAesKey);
    EXPECT_NE(first, second);
    for (const std::string& text : {first, second}) {
        // Eight groups of four digits and seven dashes make 39 characters; there is no "0x" in
        // front, and Parse takes the text all the same.
        ASSERT_EQ(text.size(), 39u) << text;
        EXPECT_EQ(text[4], '-');
        Key128 key;
        ASSERT_TRUE(key.Parse(text));
        EXPECT_TRUE(key.PassesCheck());
    }
    // The display field belongs to the newer key, so Randomize updates both fields together.
    EXPECT_EQ(f.form().Text(IdAesKeyDisplay), AesKeyDisplayText(second));
    EXPECT_TRUE(f.prompt.Messages().empty());
}

TEST(EfuFile, TheProposalNamesTheHexFileAndWritesTheKeyCanonically) {
    SettingsFixture f;
    f.Open();
    f.ChooseChipOfFamily(FamilyCodeCxxx);
    // Typed with dashes and small letters, while the expected file line has neither: the key is
    // parsed and written anew, not copied as typed.
    f.form().SetText(IdAesKey, "0x0001-0203-0405-0607-0809-0a0b-0c0d-0e0f");
    f.settings.MakeEfuFile();
    // Make EFU hands name, folder and text to the file chooser, so the test can inspect the whole
    // proposal without a file on disk.
    ASSERT_EQ(f.choosers.efuFiles.size(), 1u);
    const EfuFileProposal& proposal = f.choosers.efuFiles[0];
    EXPECT_EQ(proposal.fileName, "demo.sealed.efu");
    EXPECT_EQ(proposal.folder, f.model.Configuration().TargetDir);
    EXPECT_EQ(proposal.text, ";\r\n"
                             "; eFuse file for project demo\r\n"
                             ";\r\n"
                             "; WatchDog=0\t; Enable Watchdog\r\n"
                             "AES = 0x000102030405060708090A0B0C0D0E0F\r\n"
                             "; Secured = 1\t; Secure session (recommended!!)\r\n"
                             "; MidiOutEnable = 1\t; Enable MidiOut during Host Boot (QORC210/QORC220B)\r\n"
                             "; SSSBootEnable = 1\t; Enable Host Boot over Serial Slave Synchronous interface "
                             "(QORC210/QORC220B)\r\n");
    // The folder and the .hex ending are dropped, and a path with backslashes is split correctly
    // on a POSIX host too.
    EXPECT_EQ(EfuFileName("C:\\work\\build\\demo.hex"), "demo.sealed.efu");
}

TEST(EfuFile, NoFileWithoutAKeyThatCanBeWrittenOut) {
    std::array<uint8_t, 16> bytes{};
    // Three ways to have no usable key: nothing typed, too few digits, and an encoded key, whose
    // bytes must not be written out in the clear. All three get the same message, and the chooser
    // is never asked.
    for (const std::string& text : {std::string(), std::string("0x0001"), AesKeyTextEncode(bytes.data())}) {
        SettingsFixture f;
        f.Open();
        f.form().SetText(IdAesKey, text);
        f.settings.MakeEfuFile();
        EXPECT_TRUE(f.choosers.efuFiles.empty()) << text;
        ASSERT_EQ(f.prompt.Messages().size(), 1u) << text;
        EXPECT_EQ(f.prompt.Messages()[0].text, "Please enter a valid, non secured AES key to generate the EFU file");
        EXPECT_EQ(f.prompt.Messages()[0].caption, "Invalid or not set AES key");
    }
}

TEST(EfuFile, SavedWithCrLfForItsOwnerOnly) {
    const std::string folder = test::ScratchFolder();
    const std::string path = folder + "demo.sealed.efu";
    // The text mixes a bare LF, a finished CR LF and a last line without an end. The bare LF gains
    // a CR, the CR LF is not doubled, and nothing is added at the end.
    ASSERT_TRUE(SaveEfuFile(path, "; a\nAES = 0x00\r\n; b"));
    EXPECT_EQ(test::ReadFileBytes(path), "; a\r\nAES = 0x00\r\n; b");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits; 0600 lets the owner read and write and gives group and
    // others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A missing folder is reported as a failed save.
    EXPECT_FALSE(SaveEfuFile(folder + "missing/x.efu", "AES = 0x00\n"));
}

} // namespace
} // namespace qor

// The device programmer dialog headless: memory types and destinations per family, the start
// address and size edits, image kinds, settings, the ESC question, the key checks before an
// encrypted image, and a program and verify run on a simulated QSPI flash.
#include "programmer/ProgrammerModel.h"
#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "programmer/FlashIf.h"
#include "programmer/ProgrammingImageFile.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/programmer/support/OfflineTarget.h"
#include "tests/programmer/support/ScriptedProgrammerView.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace qor {
namespace {

using test::Profile;
using test::ScriptedProgrammerView;
using test::Unlinked;

// Test harness that owns what the dialog model borrows: a settings store, a timer host on a manual
// clock, and a scripted view. The model is declared last, so it is destroyed first, while the
// store, timers and view it was given still exist. The link is not owned and has to outlive the
// harness, so tests declare their board or link before it.
struct Dialog {
    SettingsStore settings;
    ManualClock timerClock;
    QueuedTimerHost timers{timerClock};
    ScriptedProgrammerView view;
    std::unique_ptr<ProgrammerModel> model;

    Dialog(MSComm& link, TargetProfile profile, std::string driverFolder = test::FixturePath("detection"),
           std::string initialFile = {})
        : Dialog(Inputs(link, std::move(profile), std::move(driverFolder), std::move(initialFile))) {}
    // For a test that sets inputs beyond the link, the profile and the folders.
    explicit Dialog(ProgrammerInputs inputs) {
        // Open is left to the test. Stored choices or scripted answers can then be put in place
        // first, and the view is already attached when Open runs.
        model = std::make_unique<ProgrammerModel>(std::move(inputs), settings, timers);
        model->SetView(&view);
    }
    // Static, so a test can take these defaults, change a field such as the port or the key, and
    // move the result into the explicit constructor.
    static ProgrammerInputs Inputs(MSComm& link, TargetProfile profile,
                                   std::string driverFolder = test::FixturePath("detection"),
                                   std::string initialFile = {}) {
        ProgrammerInputs inputs;
        // Just the address is kept here; the link stays with the caller.
        inputs.link = &link;
        inputs.initialFile = std::move(initialFile);
        inputs.profile = std::move(profile);
        inputs.driverFolder = std::move(driverFolder);
        inputs.keySecured = false;
        return inputs;
    }
    // Both operators reach the model, so d->Open() drives the dialog while d.view and d.settings
    // reach the harness around it.
    ProgrammerModel& operator*() { return *model; }
    ProgrammerModel* operator->() { return model.get(); }
    // Target codes in list order. An index into this vector is the index that ChooseDestination
    // takes and SelectedDestination returns, which is not the target code itself.
    std::vector<int> Targets() const {
        std::vector<int> targets;
        for (const ProgrammerDestination& d : model->Destinations())
            targets.push_back(d.target);
        return targets;
    }
    // Texts of the boxes since the last ClearBoxes, oldest first. Tests compare the whole list, so
    // an unexpected extra message fails them too.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : view.Boxes())
            texts.push_back(box.text);
        return texts;
    }
};

// Little-endian words into a file of the scratch folder.
std::string WriteImage(const std::string& name, const std::vector<uint16_t>& words) {
    std::string bytes;
    for (uint16_t w : words) {
        // Low byte first: the word 0x1234 is written as 34 12.
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    // The name is appended directly, so the folder string has to end with its own separator.
    const std::string path = test::ScratchFolder() + name;
    test::WriteFileBytes(path, bytes);
    return path;
}

// A firmware image: word 1 its length, all words summing to 0.
std::vector<uint16_t> Firmware(uint16_t word0, size_t length, uint16_t word5 = 0) {
    // Length must be at least 7, because word 5 is written and the last word is reserved for the
    // checksum. It must also fit in 16 bits, since word 1 stores it.
    std::vector<uint16_t> words(length, 0);
    words[0] = word0;
    words[1] = static_cast<uint16_t>(length);
    words[5] = word5;
    // Filler from word 6 (6 * 7 = 42) up to the word before the last, which stays 0 until the sum
    // is known.
    for (size_t i = 6; i + 1 < length; ++i)
        words[i] = static_cast<uint16_t>(i * 7);
    uint16_t sum = 0;
    for (uint16_t w : words)
        sum = static_cast<uint16_t>(sum + w);
    // The last word was still 0 when summed, so storing the negated sum brings the total to 0
    // modulo 65536. A sum of 0x1234, for example, gives 0xEDCC.
    words.back() = static_cast<uint16_t>(0 - sum);
    return words;
}

// With no external memory type selected, the embedded flash is still offered as a destination and
// is already chosen.
TEST(ProgrammerModel, B630OffersOnlyEmbeddedFlashPreselected) {
    Unlinked u;
    Dialog d(u.link, Profile("QORB630"));
    d->Open();
    EXPECT_EQ(d->MemoryType(), ProgrammerMemory::None);
    for (int type : {ProgrammerMemory::Parallel, ProgrammerMemory::Serial, ProgrammerMemory::Ram})
        EXPECT_FALSE(d->TypeEnabled(type)) << type;
    EXPECT_FALSE(d->TypeVisible(ProgrammerMemory::Qspi));
    EXPECT_EQ(d.Targets(), (std::vector<int>{ProgrammingTarget::None, ProgrammingTarget::EmbeddedOnly}));
    EXPECT_EQ(d->Destinations()[1].text, "Embedded Flash only");
    // Index 1 is the entry after None; the engine's target below is the code found at that index.
    EXPECT_EQ(d->SelectedDestination(), 1);
    EXPECT_EQ(d->Engine().Target(), ProgrammingTarget::EmbeddedOnly);
}

TEST(ProgrammerModel, QspiDestinationsAndTheMpQspiHighWord) {
    Unlinked u;
    TargetProfile profile = Profile("QORC231");
    // The kind on port B is what brings up the QSPI type here. It has to be set before the dialog
    // takes its copy of the profile.
    profile.kindB = MemoryKind::QspiNor;
    Dialog d(u.link, profile);
    d->Open();
    ASSERT_EQ(d->MemoryType(), ProgrammerMemory::Qspi);
    EXPECT_EQ(d->Manufacturers(), (std::vector<std::string>{"Winbond"}));
    EXPECT_EQ(d.Targets(),
              (std::vector<int>{ProgrammingTarget::None, ProgrammingTarget::Qspi, ProgrammingTarget::MpQspi}));
    EXPECT_EQ(d->SelectedDestination(), 1);
    EXPECT_TRUE(d->EraseEnabled());
    EXPECT_FALSE(d->ProgramEnabled()) << "no image yet";
    // Under the plain QSPI destination the high word is kept as typed. Choosing MpQspi replaces
    // its top digit with C (1234 becomes C234), and going back sets that digit to 0 (0234), so the
    // original 1 is not restored.
    d->LeaveStartHigh("1234");
    EXPECT_EQ(d->StartHigh(), "1234");
    d->ChooseDestination(2);
    EXPECT_EQ(d->StartHigh(), "C234");
    d->ChooseDestination(1);
    EXPECT_EQ(d->StartHigh(), "0234");
    // The manufacturer and device in effect are in the settings already, although Close has not
    // been called.
    EXPECT_EQ(d.settings.GetString(ProgrammerSection, "ManufacturerQspi", ""), "Winbond");
    EXPECT_EQ(d.settings.GetString(ProgrammerSection, "DeviceQspi", ""),
              d->Devices()[static_cast<size_t>(d->SelectedDevice())]);
}

TEST(ProgrammerModel, StartAddressAndSizeEdits) {
    Unlinked u;
    Dialog d(u.link, Profile("QORC231"));
    d->Open();
    // A size has no meaning without an image, so the edit is answered with a message and the field
    // stays empty.
    d->LeaveSize("10");
    EXPECT_EQ(d.BoxTexts(), (std::vector<std::string>{"Please select file first"}));
    EXPECT_EQ(d->SizeText(), "");
    d.view.ClearBoxes();

    // G is not a hex digit: the user gets a message and the field reads 0000, not a partly parsed
    // value.
    d->LeaveStartHigh("12G4");
    EXPECT_EQ(d.BoxTexts(), (std::vector<std::string>{"Invalid Hex"}));
    EXPECT_EQ(d->StartHigh(), "0000");
    // Valid input is normalised: blanks are trimmed, letters become upper case and the text is
    // padded to four digits.
    d->LeaveStartLow(" 1a ");
    EXPECT_EQ(d->StartLow(), "001A");
    d.view.ClearBoxes();

    // Sizes are shown in hex and count words, so 16 words read as "10".
    ASSERT_TRUE(d->LoadImage(WriteImage("raw.bin", std::vector<uint16_t>(16, 0x5A5A))));
    EXPECT_EQ(d->KindText(), "Raw binary Data");
    EXPECT_EQ(d->SizeText(), "10");
    EXPECT_TRUE(d->AddressEditsEnabled());
    // Hex 20 is 32 words, more than the 16 loaded, so the previous size comes back. A smaller size
    // is accepted and shortens what the engine will process, as the 8 below shows.
    d->LeaveSize("20");
    EXPECT_EQ(d.BoxTexts(), (std::vector<std::string>{"Invalid size"}));
    EXPECT_EQ(d->SizeText(), "10");
    d->LeaveSize("8");
    EXPECT_EQ(d->SizeText(), "8");
    EXPECT_EQ(d->Engine().ImageEnd(), 8u);
}

TEST(ProgrammerModel, ImageKindsAndFailedLoads) {
    Unlinked u;
    Dialog d(u.link, Profile("QORB740"));
    d->Open();
    // Length and checksum are valid in both images; they differ in word 0 and the checksum that
    // follows from it. An unknown ID is therefore still accepted as firmware, with the ID shown in
    // the text.
    ASSERT_TRUE(d->LoadImage(WriteImage("odd.bin", Firmware(0x1234, 64))));
    EXPECT_EQ(d->KindText(), "Firmware File (non standard ID 1234)");
    ASSERT_TRUE(d->LoadImage(WriteImage("fw.bin", Firmware(0x4B45, 64))));
    EXPECT_EQ(d->KindText(), "Firmware File");
    // A firmware image at 0 that fits the embedded flash goes there.
    EXPECT_EQ(d->Engine().Target(), ProgrammingTarget::EmbeddedOnly);
    EXPECT_TRUE(d->ProgramEnabled());

    // A failed load also drops the image loaded before it: the path is emptied and Program is
    // disabled, so the old image cannot be programmed by mistake.
    const std::string missing = test::ScratchFolder() + "missing.bin";
    EXPECT_FALSE(d->LoadImage(missing));
    EXPECT_EQ(d.BoxTexts().back(), "Cannot open " + missing);
    EXPECT_EQ(d->FilePath(), "");
    EXPECT_FALSE(d->ProgramEnabled());

    // Neither file was created by this test, yet the last message is about the number of files and
    // not about opening them.
    d->DropFiles({"a.bin", "b.bin"});
    EXPECT_EQ(d.BoxTexts().back(), "Please do not drop multiple Files on this Dialog!");
}

// A binary of an odd number of bytes keeps its last byte below the erased value, and the dialog
// says so.
TEST(ProgrammerModel, OddBinaryIsPaddedAndTheUserIsTold) {
    Unlinked u;
    Dialog d(u.link, Profile("QORB740"));
    d->Open();
    const std::string path = test::ScratchFolder() + "seven.bin";
    test::WriteFileBytes(path, std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    ASSERT_TRUE(d->LoadImage(path));
    EXPECT_EQ(d.BoxTexts(), std::vector<std::string>{OddImageWarning});
    // Seven bytes make four words: 0x0201, 0x0403, 0x0605, and then 07 in the low byte with FF
    // above it, giving 0xFF07.
    const ProgramImage& image = d->Engine().Image();
    ASSERT_EQ(image.Length(), 4);
    EXPECT_EQ(image.WordAt(3), 0xFF07);
    EXPECT_EQ(d->SizeText(), "4");
}

// The project's image is there when the dialog opens; before the first build there is none, and
// the dialog opens without one and without a message.
TEST(ProgrammerModel, OpensWithTheProjectImage) {
    Unlinked u;
    const std::string built = WriteImage("project.bin", Firmware(0x4B45, 64));
    Dialog d(u.link, Profile("QORB740"), test::FixturePath("detection"), built);
    d->Open();
    EXPECT_EQ(d->FilePath(), built);
    EXPECT_EQ(d->KindText(), "Firmware File");
    EXPECT_EQ(d->Engine().Image().Length(), 64);

    // This file is never written. LoadImage reports a missing path with a box, but the initial
    // file is skipped silently.
    Dialog unbuilt(u.link, Profile("QORB740"), test::FixturePath("detection"), test::ScratchFolder() + "none.bin");
    unbuilt->Open();
    EXPECT_EQ(unbuilt->FilePath(), "");
    EXPECT_TRUE(unbuilt.BoxTexts().empty());
}

TEST(ProgrammerModel, SerialPinsAreKeptWithoutABoard) {
    Unlinked u;
    Dialog d(u.link, Profile("QORB740"));
    // Stored before Open, which is when the pin texts are expected to appear in the dialog.
    d.settings.SetString(ProgrammerSection, "SerialEnable", "P2.15:1");
    d->Open();
    EXPECT_EQ(d->SerialEnableText(), "P2.15:1");
    EXPECT_EQ(d->SerialDisableText(), "");
    d->SetSerialDisableText("DFCS");
    // The edited text has to be in the settings once Close has returned.
    d->Close();
    EXPECT_EQ(d.settings.GetString(ProgrammerSection, "SerialDisable", ""), "DFCS");
}

TEST(ProgrammerModel, EscapeAsksAndOnlyYesStops) {
    Unlinked u;
    Dialog d(u.link, Profile("QORC231"));
    d->Open();
    // The abort check that a running flash operation would use, built directly on the model and
    // view so that no operation is needed.
    FlashIf context(*d, d.view);
    // The number counts polls from the start of the test. The first poll passes quietly and the
    // second raises the question, which No answers, so work goes on. The later EscapeAtPoll(3)
    // therefore takes effect on the very next poll.
    d.view.EscapeAtPoll(2);
    d.view.Answer({PromptNo});
    EXPECT_FALSE(context.PollAbort());
    EXPECT_FALSE(context.PollAbort());
    EXPECT_EQ(d.BoxTexts(), (std::vector<std::string>{"Stop current process?"}));
    d.view.EscapeAtPoll(3);
    d.view.Answer({PromptYes});
    EXPECT_TRUE(context.PollAbort());
}

TEST(ProgrammerModel, ResultColours) {
    // Pairs of result code and expected colour number. Codes 8 to 12 share colour 3, while 0, 3,
    // 7, 15 and 19 give colour 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1},  {2, 2},  {3, 0},  {4, 1},  {5, 1},  {6, 1},  {7, 0}, {8, 3},
                                         {9, 3}, {10, 3}, {11, 3}, {12, 3}, {13, 2}, {14, 2}, {15, 0}, {19, 0}};
    for (const auto& [code, colour] : cases)
        EXPECT_EQ(ResultColourOf(code), colour) << code;
}

// A Cxxx with a QSPI flash on port B, linked.
struct QspiBoard {
    test::LinkOnKyvSim sim;
    // A fatal assertion cannot be used in a constructor, so the outcome is stored here and each
    // test asserts it before using the link.
    bool ok = false;
    TargetProfile profile = Profile("QORC220");
    QspiBoard() {
        profile.kindB = MemoryKind::QspiNor;
        std::string error;
        ok = sim.Start({"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")}, TargetLinkTraits{}, error);
        EXPECT_TRUE(ok) << error;
        // The link gets the same profile that tests pass to the dialog, so both describe the same
        // chip and memory.
        sim.Link().UseProfile(profile);
    }
};

TEST(ProgrammerModel, ProgramAndVerifyOnQspi) {
    QspiBoard board;
    ASSERT_TRUE(board.ok);
    Dialog d(board.sim.Link(), board.profile, test::FixturePath("serialflash/tdf"));
    // The user's last choice, kept in the settings.
    d.settings.SetString(ProgrammerSection, "ManufacturerQspi", "Winbond");
    // Both choices must be stored before Open, which selects the part from them.
    d.settings.SetString(ProgrammerSection, "DeviceQspi", "W25Q128");
    d->Open();
    ASSERT_EQ(d->Devices()[static_cast<size_t>(d->SelectedDevice())], "W25Q128");
    ASSERT_EQ(d->Engine().Target(), ProgrammingTarget::Qspi);
    // 1 KiB in which every word is different (0x1000, 0x1003, up to 0x15FD), so a shifted or
    // repeated block could not verify by chance.
    std::vector<uint16_t> words(512);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0x1000 + i * 3);
    ASSERT_TRUE(d->LoadImage(WriteImage("qspi.bin", words)));
    ASSERT_TRUE(d->ProgramEnabled());
    // The part's quad mode is off: the driver asks to configure it first.
    d.view.Answer({PromptYes});
    // The answer has to be queued beforehand, because the question comes up while this call runs.
    // One Yes is enough: none is queued for the separate Verify below.
    d->Program();
    EXPECT_EQ(d->ResultText(), "QSPI Flash: Program and Verify Success") << ::testing::PrintToString(d.BoxTexts());
    EXPECT_EQ(d->ResultColour(), ResultColour::Green);
    d->Verify();
    EXPECT_EQ(d->ResultText(), "QSPI Flash: Verify Success");
}

// A HEX file that objcopy wrote for an image past 64 KiB (extended segment address records):
// its start edits are locked at its first record's address, 0, and the image runs past the end
// of the QORCxxx's low window. It is programmed and verified through one QSPI controller.
TEST(ProgrammerModel, QspiHexImagePastTheLowWindowFromTheDialog) {
    QspiBoard board;
    ASSERT_TRUE(board.ok);
    // Zeroes the two bytes where word 0x10000 will go. NOR programming can clear bits but not set
    // them, and that word is 0x6000, so the final dump matches only if the erase also reached past
    // the first 0x10000 words.
    ASSERT_EQ(board.sim.Control().Ask("qspi poke 0 20000 0 0"), "ok");
    Dialog d(board.sim.Link(), board.profile, test::FixturePath("serialflash/tdf"));
    d.settings.SetString(ProgrammerSection, "ManufacturerQspi", "Winbond");
    d.settings.SetString(ProgrammerSection, "DeviceQspi", "W25Q128");
    d->Open();
    ASSERT_EQ(d->Engine().Target(), ProgrammingTarget::Qspi);
    // 0x80 words more than 64 K words, so the image ends at byte 0x20100. Values wrap at 16 bits:
    // word 0x10000 is 0x6000 again.
    std::vector<uint16_t> words(0x10080);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(0x6000 + i * 5);
    const std::string binary = WriteImage("big.bin", words);
    // Swaps the last three characters, "bin", for "hex".
    const std::string hex = binary.substr(0, binary.size() - 3) + "hex";
    test::ProgramRequest request;
    // The test needs objcopy on the host. Raw binary input carries no address, so the records
    // start at 0.
    request.argv = {"objcopy", "-I", "binary", "-O", "ihex", binary, hex};
    ASSERT_EQ(test::RunProgram(request).exitStatus, 0);
    ASSERT_TRUE(d->LoadImage(hex));
    EXPECT_FALSE(d->AddressEditsEnabled());
    EXPECT_EQ(d->StartHigh() + d->StartLow(), "00000000");
    d.view.Answer({PromptYes});
    d->Program();
    EXPECT_EQ(d->ResultText(), "QSPI Flash: Program and Verify Success") << ::testing::PrintToString(d.BoxTexts());
    // Formats a word as the simulator's dump prints it, low byte first with two digits each:
    // 0x5FFB becomes "FB 5F".
    auto bytes = [&](size_t word) {
        return HexMinWidth(words[word] & 0xFF, 2) + " " + HexMinWidth(words[word] >> 8, 2);
    };
    // Four bytes across the boundary, words 0xFFFF and 0x10000, expected as "FB 5F 00 60". An
    // address that wrapped there would put the second word elsewhere.
    EXPECT_EQ(board.sim.Control().Ask("qspi dump 0 1FFFE 4"), bytes(0xFFFF) + " " + bytes(0x10000));
    // The last word, 0x627B, followed by two erased bytes, which shows that nothing was written
    // past the end of the image.
    EXPECT_EQ(board.sim.Control().Ask("qspi dump 0 200FE 4"), bytes(0x1007F) + " FF FF");
}

// With the high-baud option the dialog links as the debugger does and then runs a USB board's line
// at the programmer's fast rate.
TEST(ProgrammerModel, HighBaudOptionRunsTheLinkAtTheFastRate) {
    test::LinkOnKyvSim sim;
    std::string error;
    ASSERT_TRUE(sim.StartTarget(
        {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini"), "--board", "cboard"}, error))
        << error;
    TargetProfile profile = Profile("QORC220");
    profile.kindB = MemoryKind::QspiNor;
    ProgrammerInputs inputs = Dialog::Inputs(sim.Link(), profile, test::FixturePath("serialflash/tdf"));
    // Here the dialog gets a port to open, together with the high-baud option, where the other
    // QSPI tests hand it a link that is already running.
    inputs.port.port = test::LinkOnKyvSim::PortNumber;
    inputs.port.highBaud = true;
    Dialog d(std::move(inputs));
    d.settings.SetString(ProgrammerSection, "ManufacturerQspi", "Winbond");
    d.settings.SetString(ProgrammerSection, "DeviceQspi", "W25Q128");
    d->Open();
    ASSERT_TRUE(d->LoadImage(WriteImage("fast.bin", std::vector<uint16_t>(0x100, 0x2345))));
    d.view.Answer({PromptYes});
    d->Program();
    EXPECT_EQ(d->ResultText(), "QSPI Flash: Program and Verify Success");
    // Asked before Close, while the session is still up. Host and line have to report the same
    // fast rate, as a change on one side alone would break communication.
    EXPECT_EQ(sim.Control().Ask("speed"),
              "host " + std::to_string(ProgrammerFastBaud) + " line " + std::to_string(ProgrammerFastBaud));
    d->Close();
}

TEST(ProgrammerModel, AesMismatchNamesKeysByFingerprintOnly) {
    test::LinkOnKyvSim sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--chip", "QORC231"}, TargetLinkTraits{}, error)) << error;
    TargetProfile profile = Profile("QORC231");
    sim.Link().UseProfile(profile);
    // Session 1 has a key in the fuses: words 8-15.
    const uint16_t chipKey[8] = {0x1122, 0x3344, 0x5566, 0x7788, 0x99AA, 0xBBCC, 0xDDEE, 0xFF01};
    ASSERT_EQ(sim.Control().Ask("set-fuse 0 FEFF"), "ok");
    for (int i = 0; i < 8; ++i) {
        char command[40];
        // Fuse index and value are both sent in hex, so i = 2 gives "set-fuse A 5566".
        std::snprintf(command, sizeof command, "set-fuse %X %04X", 8 + i, chipKey[i]);
        ASSERT_EQ(sim.Control().Ask(command), "ok");
    }
    ProgrammerInputs inputs = Dialog::Inputs(sim.Link(), profile);
    const std::string projectHex = "0123-4567-89AB-CDEF-0F1E-2D3C-4B5A-6978";
    // The project key differs from the one in the fuses, and that difference is what leads to the
    // mismatch box.
    ASSERT_TRUE(inputs.key.Parse(projectHex));
    Dialog d(std::move(inputs));
    ProgrammerModel& model = *d;
    ScriptedProgrammerView& view = d.view;
    model.Open();
    // The 4 in word 5 is what makes this image count as encrypted; the ID in word 0 is the same as
    // for plain firmware.
    ASSERT_TRUE(model.LoadImage(WriteImage("sealed.bin", Firmware(0x4B45, 2048, 4))));
    ASSERT_EQ(model.KindText(), "Encrypted Firmware File");
    // The type comes first because it determines the destination list that index 1 refers to.
    model.ChooseMemoryType(ProgrammerMemory::Ram);
    model.ChooseDestination(1);
    ASSERT_EQ(model.Engine().Target(), ProgrammingTarget::ExternalRam);
    // The image was not sealed with the key: go on anyway, then refuse at the mismatch.
    view.Answer({PromptYes, PromptNo});
    model.Program();
    // Fatal, since the two boxes are indexed below. Their order matters too: the question about
    // the image comes before the comparison of keys.
    ASSERT_EQ(view.Boxes().size(), 2u) << ::testing::PrintToString(view.Boxes().size());
    EXPECT_EQ(view.Boxes()[0].caption, "Invalid Encryption");
    EXPECT_EQ(view.Boxes()[1].caption, "AES Key Mismatch");
    const std::string& text = view.Boxes()[1].text;
    // Each key is named by its KCV, which lets the user tell the two apart without seeing either.
    EXPECT_NE(text.find("Programmed AES Key (KCV "), std::string::npos) << text;
    EXPECT_NE(text.find("Key in Project Settings (KCV "), std::string::npos) << text;
    // Neither key's digits appear anywhere the user or a log could see them.
    std::string chipHex;
    for (uint16_t w : chipKey) {
        char part[8];
        std::snprintf(part, sizeof part, "%04X", w);
        chipHex += part;
    }
    // Without the dashes the project key is 32 digits, the same form as chipHex.
    std::string projectDigits = projectHex;
    projectDigits.erase(std::remove(projectDigits.begin(), projectDigits.end(), '-'), projectDigits.end());
    // Collects the text the run produced: box captions and texts, status, result and the notes in
    // the link capture.
    std::string seen;
    for (const auto& box : view.Boxes())
        seen += box.caption + "\n" + box.text + "\n";
    seen += model.StatusText() + "\n" + model.ResultText() + "\n";
    const test::LinkCaptureContents capture = sim.Capture();
    for (const std::string& note : capture.notes)
        seen += note + "\n";
    // Keeps just the hex digits, in upper case, so neither separators nor letter case can hide a
    // key: "1122-3344" is searched as "11223344".
    std::string squeezed;
    for (char c : seen) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Each key is searched in four pieces of eight digits, so a key printed only in part is found
    // as well.
    for (const std::string& hex : {chipHex, projectDigits}) {
        EXPECT_EQ(squeezed.find(hex.substr(0, 8)), std::string::npos) << hex;
        EXPECT_EQ(squeezed.find(hex.substr(8, 8)), std::string::npos) << hex;
        EXPECT_EQ(squeezed.find(hex.substr(16, 8)), std::string::npos) << hex;
        EXPECT_EQ(squeezed.find(hex.substr(24, 8)), std::string::npos) << hex;
    }
    // The fuse words never reach the capture either.
    const std::string targetBytes = test::HexBytes(capture.targetBytes);
    // The first two key words, 1122 and 3344, in both byte orders, because the raw traffic could
    // carry either.
    EXPECT_EQ(targetBytes.find("22 11 44 33"), std::string::npos);
    EXPECT_EQ(targetBytes.find("11 22 33 44"), std::string::npos);
    EXPECT_EQ(model.ResultText(), "") << "nothing was programmed";
}

} // namespace
} // namespace qor

namespace qor {
namespace {

// Auto Select finds the part on a QSPI port and selects it; the detection set the chip up its
// own way, so the next operation connects afresh (which starts the reconnect timer) instead of
// trusting the keep-alive.
TEST(ProgrammerModel, AutoSelectChoosesThePartAndTheNextOperationReconnects) {
    QspiBoard board;
    ASSERT_TRUE(board.ok);
    Dialog d(board.sim.Link(), board.profile, test::FixturePath("serialflash/tdf"));
    // No part is preset in the settings here, so the device checked after Auto Select does not
    // come from a stored choice.
    d->Open();
    std::vector<uint16_t> words(64, 0x1234);
    ASSERT_TRUE(d->LoadImage(WriteImage("qspi.bin", words)));
    d.view.Answer({PromptYes});
    // Only the timer matters in this run; whether the contents match is not checked. It sets the
    // baseline: an operation on the existing link leaves the reconnect timer unset.
    d->Verify();
    EXPECT_FALSE(d.timers.IsTimerSet(d.model.get(), ProgrammerModel::ReconnectTimer)) << "linked: keep-alive only";
    // The menu choice is queued before AutoSelect, which asks during the call. Exactly one menu is
    // expected.
    d.view.AnswerMenus(1);
    d->AutoSelect();
    ASSERT_EQ(d.view.Menus().size(), 1u);
    EXPECT_EQ(d->IdText(), "00EF:4018");
    // Compares just the first seven characters, so a longer list entry that starts with this part
    // name is accepted too.
    EXPECT_EQ(d->Devices()[static_cast<size_t>(d->SelectedDevice())].substr(0, 7), "W25Q128");
    d.view.Answer({PromptYes});
    d->Verify();
    // The same call as before now sets the timer, so the difference comes from the detection in
    // between.
    EXPECT_TRUE(d.timers.IsTimerSet(d.model.get(), ProgrammerModel::ReconnectTimer));
}

} // namespace
} // namespace qor

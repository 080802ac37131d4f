// The export files: golden texts of every kind for three configurations, the names an export
// takes from its configuration's path, the object file's records, saving (exact bytes, the
// dialog of each kind, the remembered folder, a folder that cannot be written) and the
// clipboard messages.
#include "portscribe/ConfigValidation.h"
#include "portscribe/DescriptorSetBuilder.h"
#include "portscribe/ExportSave.h"
#include "portscribe/UcfFile.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/portscribe/GoldenText.h"
#include "tests/portscribe/UsbDescTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::portscribe::test {
namespace {

// Checks the path from a configuration record to an exported file or clipboard text. A record is
// validated and turned into a descriptor set, the set becomes an ExportOutput for one kind, and
// that output is compared with golden text, saved through a scripted file chooser or handed on for
// the clipboard. The saving tests keep chooser, prompt and settings together, because the save
// reads from them and leaves its traces there. The extensions in this table name golden files and
// can differ from those the dialogs offer: Binary is hex here and bin there.
constexpr std::pair<ExportKind, const char*> Kinds[] = {
    {ExportKind::Assembler, "s"}, {ExportKind::Block, "blk.s"}, {ExportKind::CArray, "c"},
    {ExportKind::Binary, "hex"},  {ExportKind::Equates, "inc"}, {ExportKind::Object, "o"},
};

// Uses EXPECT_TRUE because ASSERT macros need a void function; a refused record is reported, but
// the build still runs. The prompt lives only during the call.
std::unique_ptr<DescriptorSet> BuildSet(const ConfigRecord& record) {
    MessageList messages;
    EXPECT_TRUE(ValidateConfig(record, BandwidthStatusOf(record), messages));
    ScriptedPrompt prompt;
    return BuildDescriptorSet(record, prompt);
}

// Only the name inside path matters: ExportBaseName reduces it to a base name and nothing is
// opened here. FrozenVersion keeps the version text constant, so the golden files stay valid. The
// set is destroyed on return, so the output must own its text and block.
ExportOutput Export(const ConfigRecord& record, ExportKind kind, const std::string& path) {
    auto set = BuildSet(record);
    return BuildExportText(*set, kind, ExportBaseName(path), ExportSymbolName(record.SymbolName), FrozenVersion);
}

// Three configurations times six kinds give 18 comparisons; name and extension join into the file
// name, so hs_full as Block is held against export_hs_full.blk.s.
TEST(UsbExport, EveryKindMatchesItsGoldenFile) {
    ConfigRecord rpc = PlainRecord(0xCA00);
    rpc.BulkType = 1;
    const std::vector<std::pair<std::string, ConfigRecord>> configurations = {
        {"hs_full", FixtureConfig("hs_full")}, {"midi_only", FixtureConfig("midi_only")}, {"fs_rpc_only", rpc}};
    for (const auto& [name, record] : configurations) {
        for (const auto& [kind, extension] : Kinds) {
            SCOPED_TRACE(name + " " + extension);
            const ExportOutput output = Export(record, kind, "/configs/" + name + ".ucf");
            EXPECT_FALSE(output.conversionFailed);
            ExpectGolden("export_" + name + "." + extension, output.text);
        }
    }
}

TEST(UsbExport, TheCArrayAndTheBlockHoldTheConvertedWords) {
    const ConfigRecord record = FixtureConfig("hs_full");
    const ExportOutput binary = Export(record, ExportKind::Binary, "hs_full.ucf");
    const ExportOutput c = Export(record, ExportKind::CArray, "hs_full.ucf");
    // Without this stop, two empty blocks would satisfy the equality below.
    ASSERT_FALSE(binary.block.empty());
    EXPECT_EQ(c.block, binary.block);
    const size_t words = binary.block.size() / 2;
    EXPECT_NE(
        c.text.find("const unsigned short UsbDescriptorInfo[" + std::to_string(words) + "] = {\r\n\t0x0112, 0x0008,"),
        std::string::npos);
    EXPECT_TRUE(c.text.ends_with("\r\n\t};\r\n"));
    EXPECT_EQ(binary.FileContent(), std::string(binary.block.begin(), binary.block.end()));
    // The dump shows the low byte first: the words 0x0112 and 0x0008 appear as 12 01 08 00 after
    // the offset 0000.
    EXPECT_TRUE(binary.text.starts_with("0000 12 01 08 00 "));
}

TEST(UsbExport, NamesComeFromTheConfigurationsPath) {
    EXPECT_EQ(ExportBaseName(""), "unnamed");
    EXPECT_EQ(ExportBaseName("/home/me/.ucf"), "unnamed");
    EXPECT_EQ(ExportBaseName("/home/me/My Config (v2).ucf"), "My Config (v2)");
    EXPECT_EQ(ExportBaseName("C:\\configs\\box.v1.ucf"), "box.v1");
    EXPECT_EQ(DefaultExportFileName("My Config (v2)"), "MyConfigv2");
    EXPECT_EQ(DefaultExportFileName("unnamed"), "unnamed");
    EXPECT_EQ(DefaultExportFileName("a-b_c.d"), "a-b_cd");

    const ConfigRecord record = FixtureConfig("midi_only");
    const ExportOutput unnamed = Export(record, ExportKind::Object, "");
    EXPECT_NE(unnamed.text.find("\r\nM unnamed.s\r\n"), std::string::npos);
    const ExportOutput named = Export(record, ExportKind::Object, "/x/My Config (v2).ucf");
    // Fields of an object record are separated by spaces, so the module name shows its own spaces
    // as question marks: My Config (v2) is written My?Config?(v2). The banner below keeps the name
    // unchanged.
    EXPECT_NE(named.text.find("\r\nM My?Config?(v2).s\r\n"), std::string::npos);
    const ExportOutput banner = Export(record, ExportKind::Assembler, "/x/My Config (v2).ucf");
    EXPECT_NE(banner.text.find("; Configuration: My Config (v2)\r\n"), std::string::npos);

    SettingsStore settings;
    EXPECT_EQ(ExportFileRequest(ExportKind::Object, "unnamed", settings).fileName, "unnamed");
    EXPECT_EQ(ExportFileRequest(ExportKind::CArray, "My Config (v2)", settings).fileName, "MyConfigv2");
    EXPECT_EQ(ExportFileRequest(ExportKind::Equates, "My Config (v2)", settings).fileName, "_usb_CoreDef.inc");
}

// T records carry the byte offset and then the word, high byte first, while the const size counts
// words: 0xABCD at index 2 stands at byte 4 and is written 00 04 AB CD, and three words give size
// 0003.
TEST(UsbExport, ObjectRecordsPlaceEachWordAtItsByteOffset) {
    TextBuffer three;
    const std::vector<uint16_t> words = {0x0112, 0x0008, 0xABCD};
    WriteObjectFile(three, words, "box", "UsbDescriptorInfo");
    EXPECT_EQ(three.Text(),
              "XH\r\nH 03 areas 0001 global symbols\r\nM box.s\r\nA cst size 0000 flags 00\r\n"
              "A text size 0000 flags 00\r\nA const size 0003 flags 00\r\nS _UsbDescriptorInfo Def0000\r\n"
              "T 00 00 01 12\r\nU 00 00 00 02\r\nT 00 02 00 08\r\nU 00 00 00 02\r\n"
              "T 00 04 AB CD\r\nU 00 00 00 02\r\n");
    TextBuffer many;
    WriteObjectFile(many, std::vector<uint16_t>(201, 0x1234), "box", "S");
    EXPECT_NE(many.Text().find("A const size 00C9 flags 00"), std::string::npos);
    // Word 127 lies at byte 254 (00 FE) and word 128 at byte 256 (01 00), so this pair shows the
    // carry into the offset's high byte. The last word, 200, lies at byte 400, which is 0190.
    EXPECT_NE(many.Text().find("T 00 FE 12 34\r\nU 00 00 00 02\r\nT 01 00 12 34\r\n"), std::string::npos);
    EXPECT_TRUE(many.Text().ends_with("T 01 90 12 34\r\nU 00 00 00 02\r\n")) << "word 200";
}

// The context refers to the three members above it, which is why setting chooser.answer later
// still reaches the save. They must stay declared before context, since members are constructed in
// declaration order, and a copied fixture would still refer to the original's members.
struct SaveFixture {
    ::qor::test::ScriptedFileChooser chooser;
    ScriptedPrompt prompt;
    SettingsStore settings;
    ExportSaveContext context{chooser, prompt, settings};
};

TEST(UsbExport, SavingWritesTheBlockOrTheTextAndRemembersTheFolder) {
    const std::string folder = qor::test::ScratchFolder();
    const ConfigRecord record = FixtureConfig("hs_full");
    for (const auto& [kind, extension] : Kinds) {
        SCOPED_TRACE(extension);
        SaveFixture f;
        // This folder differs from the scratch folder, so the request must show the old one and
        // the settings must show the new one afterwards.
        f.settings.SetString("Portscribe", "FilePath", "/somewhere/else");
        const ExportOutput output = Export(record, kind, "hs_full.ucf");
        const std::string path = folder + "saved." + extension;
        f.chooser.answer = path;
        const size_t written = SaveExportFile(f.context, output, "hs_full");
        const std::string saved = qor::test::ReadFileBytes(path);
        ASSERT_EQ(f.chooser.requests.size(), 1u);
        EXPECT_EQ(f.chooser.requests[0].folder, "/somewhere/else/");
        EXPECT_TRUE(f.chooser.requests[0].confirmOverwrite);
        EXPECT_EQ(f.chooser.requests[0].filters.back(), (std::pair<std::string, std::string>{"All Files", "*.*"}));
        EXPECT_EQ(written, saved.size());
        if (kind == ExportKind::Binary) {
            EXPECT_EQ(saved, std::string(output.block.begin(), output.block.end()));
        } else {
            EXPECT_EQ(saved, output.text);
            EXPECT_EQ(saved.find('\0'), std::string::npos);
            EXPECT_EQ(qor::test::SplitCrLfLines(saved).empty(), false);
        }
        // The scratch folder ends in a slash and the setting is stored without it; the request
        // puts one back, as /somewhere/else/ shows.
        EXPECT_EQ(f.settings.GetString("Portscribe", "FilePath", ""), folder.substr(0, folder.size() - 1));
        EXPECT_TRUE(f.prompt.Messages().empty());
    }
}

// Assembler and Block share one dialog. With empty settings the dialog starts in ./ because no
// folder is remembered.
TEST(UsbExport, EachKindAsksWithItsOwnDialog) {
    const SettingsStore settings;
    const std::vector<std::tuple<ExportKind, std::string, std::string, std::string>> dialogs = {
        {ExportKind::Assembler, "Save to C-Assembler File...", "*.s", "s"},
        {ExportKind::Block, "Save to C-Assembler File...", "*.s", "s"},
        {ExportKind::CArray, "Save to C-File...", "*.c", "c"},
        {ExportKind::Binary, "Save to Binary File...", "*.bin", "bin"},
        {ExportKind::Equates, "Save to Assembler Include File...", "*.inc", "inc"},
        {ExportKind::Object, "Save to Qorlan Object File...", "*.o", "o"},
    };
    for (const auto& [kind, title, pattern, extension] : dialogs) {
        const FileChooserRequest request = ExportFileRequest(kind, "box", settings);
        EXPECT_EQ(request.title, title);
        EXPECT_EQ(request.filters.front().second, pattern);
        EXPECT_EQ(request.defaultExtension, extension);
        EXPECT_EQ(request.folder, "./");
        EXPECT_EQ(request.mode, FileChooserRequest::Mode::Save);
    }
}

// No answer is scripted, so the chooser returns without a path and the save counts as cancelled.
// FilePath must then stay absent, not become empty.
TEST(UsbExport, ACancelledSaveWritesNothingAndKeepsTheFolder) {
    SaveFixture f;
    const ExportOutput output = Export(FixtureConfig("midi_only"), ExportKind::CArray, "midi_only.ucf");
    EXPECT_EQ(SaveExportFile(f.context, output, "midi_only"), 0u);
    EXPECT_FALSE(f.settings.HasValue("Portscribe", "FilePath"));
}

TEST(UsbExport, AFolderThatCannotBeWrittenGetsTheMessageAndNoFile) {
    const std::string folder = qor::test::ScratchFolder() + "readonly";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // Root writes into read-only folders; /proc takes no new files from anyone.
    const std::string target = access(folder.c_str(), W_OK) == 0 ? "/proc/usb.c" : folder + "/usb.c";
    SaveFixture f;
    f.chooser.answer = target;
    const ExportOutput output = Export(FixtureConfig("midi_only"), ExportKind::CArray, "midi_only.ucf");
    // On failure the save returns 0 and puts the path in the message text and the reason in the
    // caption.
    EXPECT_EQ(SaveExportFile(f.context, output, "midi_only"), 0u);
    ASSERT_EQ(f.prompt.Messages().size(), 1u);
    EXPECT_EQ(f.prompt.Messages()[0].text, target);
    EXPECT_EQ(f.prompt.Messages()[0].caption, "Unable to create File!");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no temporary file is left behind";
    chmod(folder.c_str(), 0755);
}

// Keeps the text even when it reports failure, so the test can see what was passed in both cases.
class FakeClipboard : public ClipboardIf {
public:
    bool SetText(std::string_view text) override {
        this->text = text;
        return works;
    }
    bool works = true;
    std::string text;
};

TEST(UsbExport, CopyingReportsWhetherTheClipboardTookTheText) {
    for (bool works : {true, false}) {
        FakeClipboard clipboard;
        clipboard.works = works;
        ScriptedPrompt prompt;
        EXPECT_EQ(CopyExportToClipboard(clipboard, prompt, "text"), works);
        EXPECT_EQ(clipboard.text, "text");
        ASSERT_EQ(prompt.Messages().size(), 1u);
        EXPECT_EQ(prompt.Messages()[0].text,
                  works ? "Descriptor successfully copied to Clipboard!" : "Unable to copy Descriptor to Clipboard!");
        EXPECT_EQ(prompt.Messages()[0].caption, works ? "Success!" : "Clipboard-Error!");
    }
}

} // namespace
} // namespace qor::portscribe::test

// The Import Binary File dialog without its window: names proposed from the chosen file, the
// checks of Import with their messages, the question before a file is replaced, and the
// project entry that only a written source gets.
#include "shell/dialogs/BinImport.h"

#include "buildsys/BinaryImport.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// A project folder with the binary file my-data.bin (three bytes) in a folder beside it.
struct Folders {
    // data has to be declared before binary, whose initializer uses it. Both folder names end in a
    // slash, so a file name can follow directly.
    std::string project = ScratchFolder("project");
    std::string data = ScratchFolder("data");
    std::string binary = data + "my-data.bin";
    Folders() { WriteFileBytes(binary, "\x01\x02\x03"); }
};

TEST(BinImportDialog, StartsWithImportDisabledAndConstUpper) {
    BinImport dialog("/p/");
    EXPECT_FALSE(dialog.ImportEnabled());
    EXPECT_EQ(BinaryImportSegments[dialog.Segment()], "CONSTUPPER");
    // 7 is not accepted as a segment, and the selection is the default one afterwards.
    dialog.SelectSegment(7);
    EXPECT_EQ(dialog.Segment(), DefaultBinaryImportSegment);
}

TEST(BinImportDialog, BrowseProposesDestinationAndSymbol) {
    BinImport dialog("/p/");
    // Before a file is chosen the request names no folder and no file.
    FileChooserRequest first = dialog.BrowseRequest();
    EXPECT_EQ(first.mode, FileChooserRequest::Mode::Open);
    EXPECT_EQ(first.folder, "");
    EXPECT_EQ(first.fileName, "");
    ASSERT_EQ(first.filters.size(), 2u);
    EXPECT_EQ(first.filters[0].first, "All Files (*.*)");
    EXPECT_EQ(first.filters[1], (std::pair<std::string, std::string>{"Binary file (*.bin)", "*.bin"}));

    dialog.OnBrowse("/home/u/my-data.bin");
    EXPECT_TRUE(dialog.ImportEnabled());
    EXPECT_EQ(dialog.SourcePath(), "/home/u/my-data.bin");
    EXPECT_EQ(dialog.Destination(), "my-data.s");
    // The symbol comes from the file name without its extension, with the hyphen turned into an
    // underscore, because "my-data" would be refused as a symbol.
    EXPECT_EQ(dialog.Symbol(), "my_data");
    // The chooser starts again from the file chosen.
    EXPECT_EQ(dialog.BrowseRequest().folder, "/home/u/");
    EXPECT_EQ(dialog.BrowseRequest().fileName, "my-data.bin");
}

TEST(BinImportDialog, ImportChecksTheNames) {
    struct Case {
        const char* destination;
        const char* symbol;
        const char* message;
        const char* destinationAfter;
    };
    // In the second row ".s" is added even though the symbol is then refused. The third keeps its
    // own extension ".inc". The last passes the checks of both names and fails on writing, as the
    // folder "missing" does not exist.
    const Case cases[] = {
        {"", "t", "Please enter an Output Filename", ""},
        {"table", "", "Please enter a Symbol Name", "table.s"},
        {"table.inc", "my-data", "Please enter a valid Symbol Name", "table.inc"},
        {"missing/table.s", "t", "Can't create missing/table.s", "missing/table.s"},
    };
    Folders folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        BinImport dialog(folders.project);
        // Browsing fills in both names, so the case's own values have to be set after it.
        dialog.OnBrowse(folders.binary);
        dialog.SetDestination(c.destination);
        dialog.SetSymbol(c.symbol);
        ScriptedPrompt prompt;
        EXPECT_FALSE(dialog.OnConvert(prompt));
        EXPECT_EQ(dialog.Message(), c.message);
        EXPECT_EQ(dialog.Destination(), c.destinationAfter);
        // The path is set only by a successful import; an empty one tells the caller that there is
        // no source to add to the project.
        EXPECT_TRUE(dialog.OutputPath().empty());
    }
}

TEST(BinImportDialog, ImportWritesIntoTheProjectFolder) {
    Folders folders;
    BinImport dialog(folders.project);
    dialog.OnBrowse(folders.binary);
    dialog.SetDestination("table");
    dialog.SelectSegment(0);
    ScriptedPrompt prompt;
    ASSERT_TRUE(dialog.OnConvert(prompt)) << dialog.Message();
    EXPECT_EQ(dialog.Destination(), "table.s");
    EXPECT_EQ(dialog.OutputPath(), folders.project + "table.s");
    // The symbol is still the one proposed from my-data.bin, although the destination was renamed
    // to "table". Segment 0 appears in the text as CONST.
    EXPECT_EQ(ReadFileBytes(folders.project + "table.s"),
              AsmDumpText(folders.binary, "CONST", "my_data", "\x01\x02\x03"));
    EXPECT_EQ(dialog.Message(), "");
}

TEST(BinImportDialog, AnExistingFileIsReplacedOnlyAfterYes) {
    Folders folders;
    const std::string output = folders.project + "my-data.s";
    WriteFileBytes(output, "keep me\r\n");
    BinImport dialog(folders.project);
    dialog.OnBrowse(folders.binary);

    ScriptedPrompt prompt;
    // The question comes up because the proposed name my-data.s is already taken in the project
    // folder.
    prompt.Answer(PromptNo);
    EXPECT_FALSE(dialog.OnConvert(prompt));
    EXPECT_EQ(ReadFileBytes(output), "keep me\r\n");
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Outputfile my-data.s already exists in directory " + folders.project +
                                             ".\r\nShould this file be updated?");
    EXPECT_EQ(prompt.Messages()[0].caption, "Project File exists");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::YesNo);

    // The same dialog can import again after No. It has kept its names and segment, so the file is
    // now written with the default CONSTUPPER.
    prompt.Answer(PromptYes);
    EXPECT_TRUE(dialog.OnConvert(prompt));
    EXPECT_EQ(ReadFileBytes(output), AsmDumpText(folders.binary, "CONSTUPPER", "my_data", "\x01\x02\x03"));
}

TEST(BinImportDialog, SourceFailures) {
    Folders folders;
    BinImport dialog(folders.project);
    // Browsing accepts a path that does not exist; the missing file is noticed only on import.
    dialog.OnBrowse(folders.data + "gone.bin");
    ScriptedPrompt prompt;
    EXPECT_FALSE(dialog.OnConvert(prompt));
    EXPECT_EQ(dialog.Message(), "Can't open " + folders.data + "gone.bin");

    // An empty file gives no table and no message; the dialog stays open.
    WriteFileBytes(folders.data + "empty.bin", "");
    dialog.OnBrowse(folders.data + "empty.bin");
    EXPECT_FALSE(dialog.OnConvert(prompt));
    // The message of the failed import before is gone, so the user does not see an old error for
    // the new file.
    EXPECT_EQ(dialog.Message(), "");
    EXPECT_EQ(ReadFileBytes(folders.project + "empty.s"), "");
}

} // namespace
} // namespace qor::test

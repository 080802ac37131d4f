// Switching between an assembler source of the project and its listing through the symbol
// directory that the last assembly left on the source's project entry.
#include "buildsys/ListingSwitch.h"
#include "buildsys/BuildFileList.h"
#include "project/ProjectFileList.h"
#include "support/RecordingDocuments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// main.s assembled: its listing starts with a header line; line 11 (no code) is listing line 1,
// line 12 (an instruction with an error) listing line 2, line 13 listing line 3. util.c is a
// C source; skip.s is left out of the configuration; empty.s has an empty directory.
class ListingSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.Insert("/p/src/main.s", false, 0);
        files.Insert("/p/src/util.c", false, 0);
        files.Insert("/p/lib/skip.s", true, 0);
        files.Insert("/p/src/empty.s", false, 0);
        ProgramSymbolDirectory& main = ResetSymbolDirectory(files[0]);
        ProgramModuleRef module = main.AddModule("/p/src/main.s", 1, 0, false, false, "", -1, -1);
        module.AddListedLine(true, 11, -1);
        module.AddListedLine(true, 12, 0x20);
        module.AddListedLine(true, 13, 0x21);
        ProgramSymbolDirectory& skip = ResetSymbolDirectory(files[2]);
        skip.AddModule("/p/lib/skip.s", 1, 0, false, false, "", -1, -1).AddListedLine(true, 1, 0x40);
        ResetSymbolDirectory(files[3]);
    }

    ProjectFileList files;
    test::RecordingDocuments documents;
    ListingSwitch listing{files, "/p/out/", documents};
};

TEST_F(ListingSwitchTest, OnlyAssembledSourcesHaveListings) {
    EXPECT_TRUE(listing.IsFileAssembled("/p/src/main.s"));
    EXPECT_FALSE(listing.IsFileAssembled("/p/src/util.c"));
    EXPECT_FALSE(listing.IsFileAssembled("/p/src/empty.s"));
    EXPECT_FALSE(listing.IsFileAssembled("/p/src/other.s"));

    std::string listingPath;
    EXPECT_EQ(listing.FindListingLine("/p/src/util.c", 12, listingPath), -1);
    EXPECT_EQ(listing.FindListingLine("/p/src/other.s", 12, listingPath), -1);
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 12, listingPath), 2);
    EXPECT_EQ(listingPath, "/p/out/main.lis");
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 11, listingPath), 1);
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 40, listingPath), -1); // a line it does not know
    EXPECT_EQ(listing.FindListingLine("/p/src/empty.s", 1, listingPath), -1);
}

TEST_F(ListingSwitchTest, FromABuildMessageTheToggleLandsOnTheMessageLine) {
    documents.Add("/p/out/main.lis").lines = {"Kyvasm listing",
                                              "             ; setup",
                                              "0020 1234    LDI R1,#LOOP",
                                              "             ;",
                                              "!E /p/src/main.s(12): undefined symbol LOOP",
                                              "",
                                              "!W later message"};
    std::string listingPath;
    listing.SetLocated("/p/src/main.s", 12);
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 12, listingPath), 4);
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 13, listingPath), 3); // another line
    // A message behind the empty line that ends the statement belongs to another one.
    listing.SetLocated("/p/src/main.s", 13);
    documents.Lookup("/p/out/main.lis")->lines[4] = ">!E wyx message";
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 13, listingPath), 4);
    documents.Lookup("/p/out/main.lis")->lines[4] = "";
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 13, listingPath), 3);
    // The message came from another file.
    listing.SetLocated("/p/src/util.c", 12);
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 12, listingPath), 2);
    listing.ForgetLocated();
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 12, listingPath), 2);
    // An unreadable listing keeps the statement's line.
    documents.CloseDocument("/p/out/main.lis");
    listing.SetLocated("/p/src/main.s", 12);
    EXPECT_EQ(listing.FindListingLine("/p/src/main.s", 12, listingPath), 2);
}

TEST_F(ListingSwitchTest, ListingLinesLeadBackToTheirSource) {
    int32_t sourceLine = -1;
    EXPECT_EQ(listing.FindSourceLine("list.txt", 2, sourceLine), "");
    EXPECT_EQ(listing.FindSourceLine(".lis", 2, sourceLine), "");
    EXPECT_EQ(listing.FindSourceLine("/p/out/main.lis", 3, sourceLine), "/p/src/main.s");
    EXPECT_EQ(sourceLine, 13);
    EXPECT_EQ(listing.FindSourceLine("\\P\\OUT\\MAIN.LIS", 2, sourceLine), "/p/src/main.s");
    EXPECT_EQ(sourceLine, 12);
    EXPECT_EQ(listing.FindSourceLine("/p/out/skip.lis", 1, sourceLine), ""); // left out of the build
    EXPECT_EQ(listing.FindSourceLine("/p/out/util.lis", 1, sourceLine), "");
    EXPECT_EQ(listing.FindSourceLine("/p/out/main.lis", 9, sourceLine), ""); // beyond its lines
}

} // namespace
} // namespace qor

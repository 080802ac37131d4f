// What one read of a folder tells: a plain file by its exact name and identity, and that no entry
// of any kind has a name in any case; a folder that cannot be read tells nothing.
#include "platform/FolderListings.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

TEST(FolderListings, PlainFilesAndNamesInAnyCase) {
    const std::string folder = ScratchFolder();
    std::ofstream(folder + "File.inc") << "x";
    fs::create_directory(folder + "sub");
    fs::create_symlink(folder + "File.inc", folder + "link.inc");
    struct stat st {};
    ASSERT_EQ(::stat((folder + "File.inc").c_str(), &st), 0);

    FolderListings listings;
    struct Case {
        const char* name;
        bool plainFile;
        bool lacking;
    };
    const Case cases[] = {
        {"File.inc", true, false}, {"FILE.INC", false, false}, {"file.inc", false, false},   {"sub", false, false},
        {"SUB", false, false},     {"link.inc", false, false}, {"missing.inc", false, true}, {"File.in", false, true},
    };
    for (const Case& c : cases) {
        FolderListings::PlainFile file;
        EXPECT_EQ(listings.FindPlainFile(folder, c.name, file), c.plainFile) << c.name;
        if (c.plainFile) {
            EXPECT_EQ(file.device, static_cast<uint64_t>(st.st_dev));
            EXPECT_EQ(file.inode, static_cast<uint64_t>(st.st_ino));
        }
        EXPECT_EQ(listings.LacksNameInAnyCase(folder, c.name), c.lacking) << c.name;
    }
    // A folder that is not there tells nothing of any name.
    FolderListings::PlainFile file;
    EXPECT_FALSE(listings.FindPlainFile(folder + "none/", "File.inc", file));
    EXPECT_FALSE(listings.LacksNameInAnyCase(folder + "none/", "missing.inc"));
}

} // namespace
} // namespace qor::test

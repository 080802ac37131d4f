#include "common/BoundedFileRead.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace qor {
namespace {

std::string Write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// The bound is on what the file holds, not on what it reports: exactly the bound is read, one
// byte more is refused with nothing kept.
TEST(BoundedFileRead, TheBoundIsInclusive) {
    const std::string dir = test::ScratchFolder();
    const std::string content(20000, 'x'); // more than one read's worth
    const std::string path = Write(dir + "f.bin", content);
    struct Case {
        size_t maxBytes;
        WholeFileRead result;
        size_t kept;
    } cases[] = {
        {content.size(), WholeFileRead::Complete, content.size()},
        {content.size() + 1, WholeFileRead::Complete, content.size()},
        {content.size() - 1, WholeFileRead::NotOpened, 0},
        {0, WholeFileRead::NotOpened, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        std::string contents = "old", error;
        EXPECT_EQ(ReadFileUpTo(path, c.maxBytes, contents, error), c.result);
        EXPECT_EQ(contents.size(), c.kept);
        EXPECT_EQ(error.empty(), c.result == WholeFileRead::Complete) << error;
    }
    std::string contents, error;
    EXPECT_TRUE(ReadWholeFile(Write(dir + "empty", ""), 0, contents, error));
    EXPECT_TRUE(contents.empty());
}

TEST(BoundedFileRead, OnlyRegularFilesAreRead) {
    const std::string dir = test::ScratchFolder();
    const std::string fifo = dir + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir + "missing", dir, fifo}) {
        SCOPED_TRACE(path);
        std::string contents, error;
        // A pipe without a writer returns at once instead of waiting.
        EXPECT_EQ(ReadFileUpTo(path, 100, contents, error), WholeFileRead::NotOpened);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_FALSE(ReadWholeFile(path, 100, contents, error));
    }
}

} // namespace
} // namespace qor

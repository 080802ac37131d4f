#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace qor {
namespace {

size_t FilesIn(const std::string& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The old file stays until the commit, and nothing is seen beside it before; a replacement that
// ends any other way leaves it and nothing else.
TEST(ReplacingFile, TheContentTakesThePlaceOfTheFileOnlyOnCommit) {
    enum class End { Commit, Discard, Destroy };
    struct Case {
        const char* name;
        std::function<void(ReplacingFile&)> write;
        End end;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"lines and bytes in order",
         [](ReplacingFile& file) {
             EXPECT_TRUE(file.WriteLine("Kyv"));
             EXPECT_TRUE(file.Write("0010\tnop\r\n"));
             EXPECT_TRUE(file.WriteLine(""));
             EXPECT_TRUE(file.WriteLine("end"));
         },
         End::Commit, "Kyv\r\n0010\tnop\r\n\r\nend\r\n"},
        {"nothing written", [](ReplacingFile&) {}, End::Commit, ""},
        {"rewound: a second run replaces the first",
         [](ReplacingFile& file) {
             file.WriteLine("first run");
             file.Write("first bytes");
             EXPECT_TRUE(file.Rewind());
             file.WriteLine("second run");
         },
         End::Commit, "second run\r\n"},
        {"discarded", [](ReplacingFile& file) { file.WriteLine("new"); }, End::Discard, "old\r\n"},
        {"destroyed without a commit", [](ReplacingFile& file) { file.WriteLine("new"); }, End::Destroy, "old\r\n"},
    };
    for (const Case& c : cases) {
        const std::string folder = test::ScratchFolder("replace");
        const std::string path = folder + "out.lis";
        test::WriteFileBytes(path, "old\r\n");
        {
            ReplacingFile file;
            ASSERT_TRUE(file.Open(path)) << c.name;
            c.write(file);
            EXPECT_EQ(test::ReadFileBytes(path), "old\r\n") << c.name;
            EXPECT_EQ(FilesIn(folder), 1u) << c.name; // the content has no name before the commit
            if (c.end == End::Commit)
                EXPECT_TRUE(file.Commit()) << c.name;
            else if (c.end == End::Discard)
                file.Discard();
            EXPECT_EQ(file.IsOpen(), c.end == End::Destroy) << c.name;
        }
        EXPECT_EQ(test::ReadFileBytes(path), c.expected) << c.name;
        EXPECT_EQ(FilesIn(folder), 1u) << c.name;
    }
}

// Lines are gathered into chunks: lines that fill several chunks, a line longer than a chunk and
// bytes written between lines come out whole and in order.
TEST(ReplacingFile, LinesAcrossChunksComeOutWholeAndInOrder) {
    const std::string path = test::ScratchFolder() + "big.lis";
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        std::string line = "\t\t; comment " + std::to_string(i);
        // Longer than the chunk of the moment, or than the largest chunk.
        if (i == 1 || i == 30000)
            line += std::string(i == 1 ? 40000 : 120000, 'y');
        if (i == 20000)
            line += std::string(300000, 'x');
        ASSERT_TRUE(file.WriteLine(line));
        expected += line + "\r\n";
        if (i % 9000 == 0) {
            ASSERT_TRUE(file.Write("raw"));
            expected += "raw";
        }
    }
    ASSERT_TRUE(file.Commit());
    const std::string written = test::ReadFileBytes(path);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected); // not EXPECT_EQ: a megabyte in a failure message
}

// Content of many megabytes goes to the disk in steps while it is written, and a large old file
// is let go of apart from the commit: the file holds exactly the new content each time, also
// after a rewind part way, and nothing is left beside it.
TEST(ReplacingFile, LargeContentReplacesALargeFile) {
    const std::string folder = test::ScratchFolder("large");
    const std::string path = folder + "big.lis";
    test::WriteFileBytes(path, std::string(20 << 20, 'o'));
    // Megabytes of one byte each, then a line.
    const auto write = [](ReplacingFile& file, std::string_view fills) {
        std::string expected;
        for (char fill : fills) {
            const std::string block(1 << 20, fill);
            EXPECT_TRUE(file.Write(block));
            expected += block;
        }
        EXPECT_TRUE(file.WriteLine("end"));
        return expected + "end\r\n";
    };
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path));
        write(file, "aaaaaaaaaaaa"); // past a step, then started again
        ASSERT_TRUE(file.Rewind());
        const std::string expected = write(file, "bcdefghijklmnopqrstu");
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(test::ReadFileBytes(path) == expected); // not EXPECT_EQ: megabytes in a failure message
    }
    EXPECT_EQ(FilesIn(folder), 1u);
    // The file just written is the large old file now.
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.WriteLine("small"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(test::ReadFileBytes(path), "small\r\n");
    EXPECT_EQ(FilesIn(folder), 1u);
}

// A write that fails part way (a full disk) fails the commit, which keeps the old file and
// leaves no temporary; rewinding starts the content again and forgets the failure.
TEST(ReplacingFile, AFailedWriteLeavesTheOldFile) {
    const std::string folder = test::ScratchFolder();
    const std::string path = folder + "out.lis";
    test::WriteFileBytes(path, "old\r\n");
    const std::string line(100, 'x');
    {
        test::FileSizeLimit limit(64 * 1024);
        ReplacingFile file;
        ASSERT_TRUE(file.Open(path));
        bool written = true;
        for (int i = 0; i < 10000 && written; ++i)
            written = file.WriteLine(line);
        EXPECT_FALSE(written);
        EXPECT_FALSE(file.WriteLine("after")); // the failure stays
        EXPECT_FALSE(file.Write("after"));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(test::ReadFileBytes(path), "old\r\n");
        EXPECT_EQ(FilesIn(folder), 1u);

        ReplacingFile again;
        ASSERT_TRUE(again.Open(path));
        for (int i = 0; i < 10000; ++i)
            again.WriteLine(line);
        EXPECT_FALSE(again.Write("more"));
        ASSERT_TRUE(again.Rewind());
        EXPECT_TRUE(again.WriteLine("short"));
        EXPECT_TRUE(again.Commit());
    }
    EXPECT_EQ(test::ReadFileBytes(path), "short\r\n");
    EXPECT_EQ(FilesIn(folder), 1u);
}

// Data goes to the end of a file that is there and nowhere else, through the file held open; a
// write that fails part way leaves the file as it was, and the next one adds to that.
TEST(AppendingFile, AddsToAnExistingFileOrLeavesItAsItWas) {
    const std::string folder = test::ScratchFolder();
    const std::string path = folder + "exports.h";
    test::WriteFileBytes(path, "#define A 1\n");
    AppendingFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.Append("#define B 2\n"));
    EXPECT_TRUE(file.Append(""));
    EXPECT_EQ(test::ReadFileBytes(path), "#define A 1\n#define B 2\n");
    {
        test::FileSizeLimit limit(64);
        EXPECT_FALSE(file.Append(std::string(100, 'x')));
    }
    EXPECT_EQ(test::ReadFileBytes(path), "#define A 1\n#define B 2\n");
    // Moved, the file stays open once; the one moved from holds nothing.
    AppendingFile moved = std::move(file);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Append("#define X 0\n"));
    EXPECT_TRUE(moved.Append("#define C 3\n"));
    EXPECT_TRUE(moved.Close());
    EXPECT_FALSE(moved.Append("#define D 4\n"));
    EXPECT_EQ(test::ReadFileBytes(path), "#define A 1\n#define B 2\n#define C 3\n");

    AppendingFile other;
    EXPECT_FALSE(other.Open(folder + "missing.h"));
    EXPECT_FALSE(fs::exists(folder + "missing.h"));
    fs::create_directory(folder + "folder.h");
    EXPECT_FALSE(other.Open(folder + "folder.h"));
    EXPECT_TRUE(other.Close());
    EXPECT_EQ(FilesIn(folder), 2u);
}

// A build's outputs are committed without waiting for the disk while the scope lives, on its
// own thread only (a user's save on another thread stays durable), and the replacement is the
// same whole-file rename.
TEST(RebuildableOutputs, ScopedToItsThreadAndNestedAndStillReplacesWhole) {
    const std::string path = test::ScratchFolder() + "out.o";
    test::WriteFileBytes(path, "old");
    EXPECT_FALSE(RebuildableOutputs::Active());
    const uint64_t diskWaits = ReplacingFile::DiskWaits();
    {
        const RebuildableOutputs outer;
        {
            const RebuildableOutputs inner;
            EXPECT_TRUE(RebuildableOutputs::Active());
        }
        EXPECT_TRUE(RebuildableOutputs::Active()); // the inner scope leaves the outer one's
        bool elsewhere = true;
        std::thread([&elsewhere] { elsewhere = RebuildableOutputs::Active(); }).join();
        EXPECT_FALSE(elsewhere);

        ReplacingFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("new object"));
        EXPECT_EQ(test::ReadFileBytes(path), "old");
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReplacingFile::DiskWaits(), diskWaits);
    EXPECT_FALSE(RebuildableOutputs::Active());
    EXPECT_EQ(test::ReadFileBytes(path), "new object");
    // A user's save outside the scope waits.
    ASSERT_TRUE(ReplaceFileContents(path, "saved"));
    EXPECT_EQ(ReplacingFile::DiskWaits(), diskWaits + 1);
}

} // namespace
} // namespace qor

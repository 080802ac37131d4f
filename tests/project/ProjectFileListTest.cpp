// The project's file list: kinds, file identity on a case-sensitive file system, reordering
// and copies.
#include "project/ProjectFileList.h"

#include "ProjectTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

// The extension decides, whatever its case, and each kind is a single bit so that kinds can be
// combined in a mask. Unknown or absent extensions give 0x8000, and in "dir.c/README" the dot
// belongs to the folder and must not count.
TEST(ProjectFileList, KindsByExtension) {
    struct Case {
        const char* path;
        int kind;
    } cases[] = {
        {"main.c", 1},         {"x.H", 2},
        {"prog.src", 16},      {"a.S", 32},
        {"x.Inc", 64},         {"dsp.wyx", 128},
        {"m.o", 256},          {"lib.A", 512},
        {"m.lst", 1024},       {"m.DBG", 2048},
        {"board.bdl", 4096},   {"Makefile", 0x8000},
        {"notes.txt", 0x8000}, {"dir.c/README", 0x8000},
        {"C:\\src\\X.C", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKindOf(c.path), c.kind) << c.path;
    // The mask of the kinds for .c, .s, .o and .a: 1 + 32 + 256 + 512 = 801.
    EXPECT_EQ(FileKind::Built, 1 | 32 | 256 | 512);
}

// Insert returns the index of the new entry, or End() when the list already has the file. Find
// uses the same End() for "not there".
TEST(ProjectFileList, InsertFindAndSameFileSpelling) {
    std::string dir = test::ScratchFolder();
    test::WriteFile(dir + "main.c", "");
    ProjectFileList list;
    EXPECT_EQ(list.Insert(dir + "main.c", false, 0), 0u);
    EXPECT_EQ(list.Insert(dir + "MAIN.C", true, 3), list.End()); // one file on disk
    EXPECT_EQ(list.Size(), 1u);
    // The refused insert asked for ignored = true; the entry that was there first must keep its
    // own flag.
    EXPECT_FALSE(list[0].ignored);
    EXPECT_EQ(list.Find(dir + "Main.c"), 0u);
    EXPECT_EQ(list.Find(dir + "./main.c"), 0u);

    // Names of files that do not exist compare ignoring case and separator.
    EXPECT_EQ(list.Insert("C:\\src\\Gone.s", false, 2), 1u);
    EXPECT_EQ(list.Insert("c:/SRC/gone.S", false, 2), list.End());
    EXPECT_EQ(list[1].kind, 32);
    EXPECT_EQ(list[1].folder, 2);
    EXPECT_EQ(list[1].GetFileName(), "Gone.s");
    EXPECT_EQ(list.Find("nothing.c"), list.End());
}

// Both files have to exist before the inserts. If they did not, the names would be compared
// without regard to case and the second insert would be refused.
TEST(ProjectFileList, FilesDifferingOnlyInCaseAreTwoEntries) {
    std::string dir = test::ScratchFolder();
    test::WriteFile(dir + "a.c", "lower");
    test::WriteFile(dir + "A.c", "upper");
    ProjectFileList list;
    EXPECT_EQ(list.Insert(dir + "a.c", false, 0), 0u);
    EXPECT_EQ(list.Insert(dir + "A.c", false, 0), 1u);
    EXPECT_EQ(list.Find(dir + "A.c"), 1u);
    // The flag is set by path, so it must reach the entry with this exact spelling and not the
    // first one that matches when case is ignored.
    list.SetIgnored(dir + "A.c", true);
    EXPECT_FALSE(list[0].ignored);
    EXPECT_TRUE(list[1].ignored);
}

TEST(ProjectFileList, MoveToRemoveAtAndCopies) {
    ProjectFileList list;
    list.Insert("/p/a.c", false, 0);
    list.Insert("/p/b.s", false, 1);
    list.Insert("/p/c.o", true, 2);
    // Kept across the moves below, so the test can show that reordering does not relocate entries.
    // Code that holds such a pointer may rely on that.
    const ProjectFileEntry* b = &list[1];

    EXPECT_TRUE(list.MoveTo(b, 1)); // to itself: nothing changes
    EXPECT_EQ(list[1].path, "/p/b.s");
    // The order a, b, c becomes a, c, b.
    EXPECT_TRUE(list.MoveTo(b, 2));
    EXPECT_EQ(list[1].path, "/p/c.o");
    EXPECT_EQ(&list[2], b); // entries keep their address

    ProjectFileEntry stranger;
    // An entry that is not in the list is refused, and so is position 3 in a list of three, where
    // the last valid index is 2.
    EXPECT_FALSE(list.MoveTo(&stranger, 0));
    EXPECT_FALSE(list.MoveTo(b, 3));
    EXPECT_EQ(list.FindEntry(&stranger), list.End());

    struct Symbols : FileSymbols {};
    // Symbols are owned through a unique_ptr, which cannot be copied. The copy below therefore
    // starts with null symbols, while path, folder and ignored flag come along.
    list[0].symbols = std::make_unique<Symbols>();
    ProjectFileList copy = list;
    ASSERT_EQ(copy.Size(), 3u);
    EXPECT_EQ(copy[2].path, "/p/b.s");
    EXPECT_EQ(copy[2].folder, 1);
    EXPECT_TRUE(copy[1].ignored);
    EXPECT_EQ(copy[0].symbols, nullptr);
    EXPECT_NE(&copy[0], &list[0]);

    // An index past the end is ignored.
    list.RemoveAt(7);
    EXPECT_EQ(list.Size(), 3u);
    list.RemoveAt(0);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list[0].path, "/p/c.o");
    list.Clear();
    EXPECT_EQ(list.Size(), 0u);
    // Removing from and clearing the original leaves the copy whole, as it owns separate entries.
    EXPECT_EQ(copy.Size(), 3u);
}

// A batch answers as the list does one look-up at a time, for every way two paths can name one
// entry (a batch knows plain files from their folder's listing, links and the rest by a look of
// their own); a file made after the batch ended is looked at anew.
TEST(ProjectFileList, BatchFindsWhatSingleLookUpsFind) {
    const std::string dir = test::ScratchFolder();
    test::WriteFile(dir + "main.c", "");
    test::WriteFile(dir + "a.c", "lower");
    test::WriteFile(dir + "A.c", "upper");
    std::filesystem::create_symlink(dir + "main.c", dir + "link.c");
    std::filesystem::create_symlink(dir + "nowhere.c", dir + "dangling.c");
    // A hard link is a second name of the same file, so it has to be found as a.c although neither
    // name is a link to the other.
    std::filesystem::create_hard_link(dir + "a.c", dir + "second-name.c");
    std::filesystem::create_directory(dir + "sub");
    test::WriteFile(dir + "sub/deep.c", "");
    // The position in this list is the index that look-ups return: a.c is 1, dangling.c is 3,
    // sub/deep.c is 6. later.c is not created, so it can be matched by spelling alone.
    const std::vector<std::string> stored = {dir + "main.c",    dir + "a.c",     dir + "A.c",       dir + "dangling.c",
                                             "C:\\src\\Gone.s", dir + "later.c", dir + "sub/deep.c"};
    // dir + "A.C" exists under neither spelling and could mean a.c or A.c; the batch must settle
    // on the same entry as a single look-up.
    const std::vector<std::string> asked = {dir + "main.c",
                                            dir + "MAIN.C",
                                            dir + "./main.c",
                                            dir + "link.c",
                                            dir + "a.c",
                                            dir + "A.c",
                                            dir + "A.C",
                                            dir + "dangling.c",
                                            dir + "DANGLING.C",
                                            "c:/SRC/gone.S",
                                            "C:\\src\\Gone.s",
                                            dir + "later.c",
                                            dir + "LATER.C",
                                            dir + "nowhere.c",
                                            "nothing.c",
                                            dir + "second-name.c",
                                            dir + "sub/deep.c",
                                            dir + "SUB/deep.c",
                                            dir + "sub/../sub/deep.c",
                                            dir + "sub",
                                            dir + "sub/"};

    // `single` works without a batch and serves as the reference for `batched`.
    ProjectFileList single, batched;
    std::vector<size_t> singleInserts, batchInserts;
    for (const std::string& path : stored)
        singleInserts.push_back(single.Insert(path, false, 0));
    {
        // The batch lasts until the closing brace. It needs a name: an unnamed temporary would end
        // at this statement, and the look-ups below would run without it.
        const ProjectFileList::Batch batch(batched);
        for (const std::string& path : stored)
            batchInserts.push_back(batched.Insert(path, false, 0));
        // Equal indexes here make the indexes compared in the loop below refer to the same files.
        EXPECT_EQ(batchInserts, singleInserts);
        for (const std::string& path : asked)
            EXPECT_EQ(batched.Find(path), single.Find(path)) << path;
        // Fixed numbers as well, so that both lists being wrong in the same way would still fail.
        EXPECT_EQ(batched.Find(dir + "second-name.c"), 1u); // a second name of a.c
        EXPECT_EQ(batched.Find(dir + "sub/../sub/deep.c"), 6u);
    }
    // The next batch looks at the files as they are then.
    test::WriteFile(dir + "made.c", "");
    // Created between the two batches, so anything remembered from the first folder listing would
    // miss these names.
    std::filesystem::create_symlink(dir + "made.c", dir + "made-link.c");
    EXPECT_EQ(single.Insert(dir + "made-link.c", false, 0), 7u);
    {
        // The link is entered as number 7, after the seven stored entries. Its target made.c then
        // counts as the same file, and so does MADE.C, which does not exist under that spelling.
        const ProjectFileList::Batch batch(batched);
        EXPECT_EQ(batched.Insert(dir + "made-link.c", false, 0), 7u);
        EXPECT_EQ(batched.Insert(dir + "MADE.C", false, 0), batched.End());
        EXPECT_EQ(batched.Find(dir + "made.c"), 7u);
    }
    EXPECT_EQ(single.Find(dir + "made.c"), 7u);
}

} // namespace
} // namespace qor

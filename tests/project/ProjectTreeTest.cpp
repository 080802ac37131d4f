// The project tree model: its readable form, the placement rules of a move, the texts of file
// items, the keys and the file list following the tree.
#include "project/ProjectTree.h"
#include "project/ProjectTreeKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using Item = CProjectTree::Item;
// Exercises a tree of folders and file items together with the separate file list whose entries
// the items point to. TreeFixture puts a file into the list first and then hangs an item for that
// entry under a folder number; its helpers read tree and list back as plain names. MoveFixture
// builds a small fixed tree on top of that, which the move, removal and key tests then change. The
// tree can be rearranged on its own, and RefreshProjectFiles brings the list into the order of the
// tree.
const std::string Dir = "/p/";

// A project folder /p/ with files added to the list and to the tree.
struct TreeFixture {
    ProjectFileList files;
    CProjectTree tree;

    Item* AddFile(const std::string& relative, int folder, bool ignored = false) {
        size_t index = files.Insert(Dir + relative, ignored, folder);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this helper
        // has to return an item.
        EXPECT_NE(index, files.End()) << relative;
        // The item holds the address of the list's entry. Tests read it after more files were
        // inserted, so an insert must not move the entries already there.
        return tree.InsertFileItem(folder, &files[index]);
    }
    std::vector<std::string> Folders() const {
        std::vector<std::string> folders, fileLines;
        // One walk fills both lists; this helper keeps the folder lines and FileLines keeps the
        // other half.
        tree.EnumerateTree(files, Dir, folders, fileLines);
        return folders;
    }
    std::vector<std::string> FileLines() const {
        std::vector<std::string> folders, fileLines;
        tree.EnumerateTree(files, Dir, folders, fileLines);
        return fileLines;
    }
    std::vector<std::string> ListOrder() const {
        std::vector<std::string> names;
        for (size_t i = 0; i < files.Size(); ++i)
            names.push_back(files[i].GetFileName());
        return names;
    }
};

// The names of the children of an item, folders as "name/".
std::vector<std::string> Children(const Item& item) {
    std::vector<std::string> names;
    for (const auto& child : item.children)
        names.push_back(child->IsFolder() ? child->name + "/" : child->entry->GetFileName());
    return names;
}

using Names = std::vector<std::string>;

TEST(ProjectTree, ReadableFormNumbersFoldersInWalkOrder) {
    TreeFixture t;
    // The arguments are name, number, parent number and expanded state; parent 0 is the root.
    ASSERT_TRUE(t.tree.AddFolder("Src", 7, 0, true));
    ASSERT_TRUE(t.tree.AddFolder("Lib", 9, 7, false));
    t.AddFile("a.c", 7);
    t.AddFile("lib/b.c", 9);
    t.AddFile("top.s", 0);
    // A folder line is name;parent;expanded. Numbers 7 and 9 are replaced by the positions 1 and 2
    // of the walk, so Lib names its parent as 1.
    EXPECT_EQ(t.Folders(), (Names{"Src;0;1", "Lib;1;0"}));
    // File items follow the folders they were loaded with.
    EXPECT_EQ(t.FileLines(), (Names{"2;lib\\b.c", "1;a.c", "0;top.s"}));
    // The stored text has no remark, even for an ignored object file.
    t.AddFile("x.o", 7, true);
    // x.o is appended to Src, behind Lib and a.c, so it comes third and pushes top.s of the root
    // to the end.
    EXPECT_EQ(t.FileLines()[2], "1;x.o");
    // A folder with an unknown parent is refused, unlike a file with an unknown folder, which is
    // still placed.
    EXPECT_FALSE(t.tree.AddFolder("Lost", 3, 42, false)) << "no parent 42";
    // A file of an unknown folder lands in the root.
    EXPECT_EQ(t.AddFile("late.c", 42)->parent, &t.tree.Root());
}

TEST(ProjectTree, AcceptanceExample) {
    TreeFixture t;
    t.tree.AddFolder("Src", 1, 0, true);
    t.tree.AddFolder("Lib", 2, 1, false);
    t.AddFile("a.c", 1);
    t.AddFile("b.c", 2);
    // The target comes first, the moved item second. Lib was added to Src before a.c; as Src is
    // expanded, Lib becomes its last child and the file lines change from b.c, a.c to a.c, b.c.
    ASSERT_TRUE(t.tree.MoveTreeItem(t.tree.FindFolder(1), t.tree.FindFolder(2))) << "Lib after a.c";
    EXPECT_EQ(t.Folders(), (Names{"Src;0;1", "Lib;1;0"}));
    EXPECT_EQ(t.FileLines(), (Names{"1;a.c", "2;b.c"}));
}

TEST(ProjectTree, FileTexts) {
    TreeFixture t;
    // Object files and libraries carry [link only] whether ignored or not, and it stands before
    // the ignore remark. Ignored .h and .wyx files read [export ignored], the other ignored kinds
    // here [ignored].
    struct Case {
        const char* path;
        bool ignored;
        const char* text;
    } cases[] = {
        {"lib/x.o", false, "lib\\x.o [link only]"}, {"lib/y.o", true, "lib\\y.o [link only] [ignored]"},
        {"m.a", true, "m.a [link only] [ignored]"}, {"a.h", true, "a.h [export ignored]"},
        {"main.c", true, "main.c [ignored]"},       {"k.s", true, "k.s [ignored]"},
        {"d.wyx", true, "d.wyx [export ignored]"},  {"main2.c", false, "main2.c"},
    };
    for (const Case& c : cases) {
        Item* item = t.AddFile(c.path, 0, c.ignored);
        EXPECT_EQ(ProjectTreeFileText(t.files, item->entry, Dir), c.text) << c.path;
    }
    // The path lies in the project folder, but the entry was not inserted into the list, and that
    // alone yields the question marks.
    ProjectFileEntry stray;
    stray.path = Dir + "gone.c";
    EXPECT_EQ(ProjectTreeFileText(t.files, &stray, Dir), "???");
}

// Src(expanded): a.c, Lib(collapsed): b.c ; Doc(collapsed, empty) ; top.c
struct MoveFixture : TreeFixture {
    // A move has to keep the item objects themselves, because the tests go on using these pointers
    // after moving them.
    Item *src, *lib, *doc, *a, *b, *top;
    MoveFixture() {
        tree.AddFolder("Src", 1, 0, true);
        tree.AddFolder("Lib", 2, 1, false);
        tree.AddFolder("Doc", 3, 0, false);
        // The folders must exist by now: a file added for an unknown folder number would land in
        // the root.
        a = AddFile("a.c", 1);
        b = AddFile("b.c", 2);
        top = AddFile("top.c", 0);
        src = tree.FindFolder(1);
        lib = tree.FindFolder(2);
        doc = tree.FindFolder(3);
        // Lib was created before a.c and so stands first in Src. Moving it onto its own expanded
        // parent puts it last, which relies on the same rule the placement test checks.
        tree.MoveTreeItem(src, lib); // Src: a.c, Lib
    }
};

TEST(ProjectTree, MovePlacementRules) {
    {
        SCOPED_TRACE("onto a collapsed folder with children: before it");
        // Each block starts from a new fixture, since a successful move changes the tree for
        // whatever follows.
        MoveFixture t;
        // Lib is collapsed and holds b.c, so top.c goes beside it into Src and not into Lib.
        ASSERT_TRUE(t.tree.MoveTreeItem(t.lib, t.top));
        EXPECT_EQ(Children(*t.src), (Names{"a.c", "top.c", "Lib/"}));
    }
    {
        SCOPED_TRACE("onto an expanded folder: its last child");
        MoveFixture t;
        ASSERT_TRUE(t.tree.MoveTreeItem(t.src, t.top));
        EXPECT_EQ(Children(*t.src), (Names{"a.c", "Lib/", "top.c"}));
    }
    {
        SCOPED_TRACE("onto a folder without children, collapsed or not: into it");
        MoveFixture t;
        ASSERT_TRUE(t.tree.MoveTreeItem(t.doc, t.a));
        EXPECT_EQ(Children(*t.doc), (Names{"a.c"}));
    }
    {
        SCOPED_TRACE("onto a file: before it, in its folder");
        MoveFixture t;
        ASSERT_TRUE(t.tree.MoveTreeItem(t.a, t.top));
        EXPECT_EQ(Children(*t.src), (Names{"top.c", "a.c", "Lib/"}));
    }
    {
        SCOPED_TRACE("no target or the root: last in the root, with its whole subtree");
        MoveFixture t;
        ASSERT_TRUE(t.tree.MoveTreeItem(nullptr, t.lib));
        // Lib leaves Src and goes behind top.c, the last child of the root until then.
        EXPECT_EQ(Children(t.tree.Root()), (Names{"Src/", "Doc/", "top.c", "Lib/"}));
        EXPECT_EQ(Children(*t.lib), (Names{"b.c"}));
        ASSERT_TRUE(t.tree.MoveTreeItem(&t.tree.Root(), t.src));
        EXPECT_EQ(Children(t.tree.Root()), (Names{"Doc/", "top.c", "Lib/", "Src/"}));
    }
}

TEST(ProjectTree, RefusedMovesChangeNothing) {
    MoveFixture t;
    const Names before = Children(t.tree.Root());
    // Lib lies inside Src and b.c inside Lib, so either move would hang Src below itself and cut
    // the subtree off from the root.
    EXPECT_FALSE(t.tree.MoveTreeItem(t.lib, t.src)) << "onto its own sub-folder";
    EXPECT_FALSE(t.tree.MoveTreeItem(t.b, t.src)) << "onto a file inside it";
    EXPECT_FALSE(t.tree.MoveTreeItem(t.src, t.src)) << "onto itself";
    EXPECT_FALSE(t.tree.MoveTreeItem(t.doc, nullptr)) << "no item";
    EXPECT_FALSE(t.tree.MoveTreeItem(t.doc, &t.tree.Root())) << "the root";
    EXPECT_EQ(Children(t.tree.Root()), before);
    EXPECT_EQ(Children(*t.src), (Names{"a.c", "Lib/"}));
}

TEST(ProjectTree, FileListFollowsTheTree) {
    MoveFixture t;
    EXPECT_EQ(t.ListOrder(), (Names{"a.c", "b.c", "top.c"}));
    // top.c goes before a.c in Src, then a.c goes to the end of the root. The walk is now top.c,
    // b.c in Lib, a.c.
    t.tree.MoveTreeItem(t.a, t.top);
    t.tree.MoveTreeItem(nullptr, t.a);
    t.tree.RefreshProjectFiles(t.files);
    EXPECT_EQ(t.ListOrder(), (Names{"top.c", "b.c", "a.c"}));
    // The lines are read through the items after the list was reordered, so each item must still
    // lead to its own file.
    EXPECT_EQ(t.FileLines(), (Names{"1;top.c", "2;b.c", "0;a.c"}));
}

TEST(ProjectTree, RemoveFolderPullsItsContentsUp) {
    {
        SCOPED_TRACE("first child: into its parent, last");
        MoveFixture t;
        // Added after top.c, so the pulled contents must go behind a folder as well to count as
        // last.
        t.tree.AddFolder("Empty", 4, 0, false);
        ASSERT_TRUE(t.tree.RemoveFolderPullContents(t.src));
        // Only the direct children of Src move up; Lib comes along with b.c still in it.
        EXPECT_EQ(Children(t.tree.Root()), (Names{"Doc/", "top.c", "Empty/", "a.c", "Lib/"}));
        EXPECT_EQ(Children(*t.lib), (Names{"b.c"}));
    }
    {
        SCOPED_TRACE("after a file: before that file, in order");
        MoveFixture t;
        ASSERT_TRUE(t.tree.MoveTreeItem(t.a, t.top)); // Src: top.c a.c Lib
        // The item before Lib is the file a.c, so b.c takes the place in front of a.c.
        ASSERT_TRUE(t.tree.RemoveFolderPullContents(t.lib));
        EXPECT_EQ(Children(*t.src), (Names{"top.c", "b.c", "a.c"}));
    }
    MoveFixture t;
    // A file item and the root are no removable folders, and both calls return false.
    EXPECT_FALSE(t.tree.RemoveFolderPullContents(t.a));
    EXPECT_FALSE(t.tree.RemoveFolderPullContents(&t.tree.Root()));
}

TEST(ProjectTree, IgnoreKeysAndHexFile) {
    MoveFixture t;
    int hexDeleted = 0;
    ProjectTreeKeyHooks hooks{[&] { ++hexDeleted; }};
    // The key '<' sets the ignored flag and '>' clears it; on a folder it reaches down through
    // sub-folders, here from Src to b.c in Lib.
    EXPECT_TRUE(ProjectTreeIgnoreKey(t.src, '<', hooks));
    EXPECT_TRUE(t.a->entry->ignored);
    EXPECT_TRUE(t.b->entry->ignored) << "every file below the folder";
    EXPECT_FALSE(t.top->entry->ignored);
    EXPECT_TRUE(ProjectTreeIgnoreKey(t.b, '>', hooks));
    EXPECT_FALSE(t.b->entry->ignored);
    EXPECT_TRUE(t.a->entry->ignored);
    // The hook runs once per handled key, not per file: the two keys changed three flags but gave
    // two calls.
    EXPECT_EQ(hexDeleted, 2);
    EXPECT_FALSE(ProjectTreeIgnoreKey(t.a, 'x', hooks));
    EXPECT_FALSE(ProjectTreeIgnoreKey(nullptr, '<', hooks));
    EXPECT_EQ(hexDeleted, 2);
}

TEST(ProjectTree, ShiftDeleteRemovesFilesAndFolders) {
    MoveFixture t;
    int hexDeleted = 0;
    ProjectTreeKeyHooks hooks{[&] { ++hexDeleted; }};
    // Set directly and not by key, so that the hook count is still 0 when the removal is tested.
    t.a->entry->ignored = true;
    ASSERT_TRUE(ProjectTreeRemoveKey(t.tree, t.files, t.a, hooks));
    EXPECT_EQ(hexDeleted, 0) << "an ignored file was not in the image";
    ASSERT_TRUE(ProjectTreeRemoveKey(t.tree, t.files, t.top, hooks));
    EXPECT_EQ(hexDeleted, 1);
    EXPECT_EQ(t.ListOrder(), (Names{"b.c"}));
    ASSERT_TRUE(ProjectTreeRemoveKey(t.tree, t.files, t.lib, hooks));
    // a.c is gone, which makes Lib the first child of Src, so its b.c goes to the end of Src.
    EXPECT_EQ(Children(*t.src), (Names{"b.c"}));
    EXPECT_EQ(hexDeleted, 1) << "pulling contents up changes no file";
}

TEST(ProjectTree, NewFilesGoIntoTheSelectedFolder) {
    MoveFixture t;
    EXPECT_EQ(CProjectTree::FolderNumberForNewFiles(t.lib), 2);
    EXPECT_EQ(CProjectTree::FolderNumberForNewFiles(t.b), 2) << "a file's folder";
    EXPECT_EQ(CProjectTree::FolderNumberForNewFiles(t.top), 0);
    EXPECT_EQ(CProjectTree::FolderNumberForNewFiles(nullptr), 0);
    // The new folder goes behind the given sibling a.c. Numbers 1 to 3 are taken, which leaves 4.
    Item* made = t.tree.InsertProjectFolderItem(t.src, t.a, "New", true);
    EXPECT_EQ(made->number, 4) << "the next free number";
    EXPECT_EQ(Children(*t.src), (Names{"a.c", "New/", "Lib/"}));
    Item* added = t.AddFile("n.c", CProjectTree::FolderNumberForNewFiles(made));
    EXPECT_EQ(added->parent, made);
    EXPECT_TRUE(CProjectTree::RenameFolder(made, "Newer"));
    // An empty name and an item that is a file are both refused, and the folder keeps the name
    // Newer.
    EXPECT_FALSE(CProjectTree::RenameFolder(made, ""));
    EXPECT_FALSE(CProjectTree::RenameFolder(added, "x"));
    EXPECT_EQ(made->name, "Newer");
    EXPECT_EQ(t.tree.FindItemOfEntry(added->entry), added);

    // The selected item is the file b.c, so the new file goes into that file's folder, Lib.
    Item* underLib = AddFileToProjectTree(t.tree, t.files, t.b, Dir + "lib2.c", false);
    ASSERT_TRUE(underLib);
    EXPECT_EQ(underLib->parent, t.lib);
    EXPECT_EQ(underLib->entry->folder, 2);
    // The path is compared ignoring case and against the whole project: Src is selected, yet the
    // file in Lib counts as a duplicate.
    EXPECT_EQ(AddFileToProjectTree(t.tree, t.files, t.src, Dir + "LIB2.C", false), nullptr) << "already there";
    EXPECT_EQ(Children(*t.lib), (Names{"b.c", "lib2.c"}));
}

} // namespace
} // namespace qor

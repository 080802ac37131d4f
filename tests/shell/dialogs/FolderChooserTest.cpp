// The folder chooser on a scratch tree: where it opens, what OK, Cancel, a root switch and
// "Create" give, and that the process's current folder never moves.
#include "shell/dialogs/FolderChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;
using Node = FolderChooser::Node;

std::vector<std::string> Names(const Node& node) {
    std::vector<std::string> names;
    for (const auto& child : node.children)
        names.push_back(child->name);
    return names;
}

// The node belongs to the chooser's tree, so the pointer returned must not be used after the
// chooser is gone. A name that is not there gives null.
const Node* Child(const Node& node, const std::string& name) {
    for (const auto& child : node.children)
        if (child->name == name)
            return child.get();
    return nullptr;
}

// root/a/b/c, root/a/x, root/z
std::string MakeTree() {
    std::string root = test::ScratchFolder();
    for (const char* folder : {"a/b/c", "a/x", "z"})
        fs::create_directories(root + folder);
    // The scratch folder's name ends in a slash. It is cut off so that the tests can write root +
    // "/a" and compare with the chooser's paths, which have none at the end.
    return root.substr(0, root.size() - 1);
}

// No value means that the folder could not be read, which differs from an empty list, a folder
// without sub folders.
struct FailingLister : FolderListerIf {
    std::optional<std::vector<std::string>> SubFolders(const std::string&) override { return std::nullopt; }
    bool CreateFolder(const std::string&) override { return false; }
};

TEST(FolderChooser, OpensDownToTheStartFolder) {
    std::string root = MakeTree();
    const fs::path before = fs::current_path();
    FileSystemFolderLister lister;
    ScriptedPrompt prompt;
    // Both roots hold the start folder, "/" as well as the scratch tree, so the choice between
    // them is tested. The slash at the end of the start path is missing from the results.
    FolderChooser chooser(lister, prompt, {"/", root}, root + "/a/b/");
    EXPECT_EQ(chooser.CurrentRoot(), 1) << "the deepest root holding the folder";
    EXPECT_EQ(Names(chooser.Top()), (std::vector<std::string>{"a", "z"}));
    const Node* a = Child(chooser.Top(), "a");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->open);
    EXPECT_EQ(a->image, FolderChooser::OpenFolder);
    EXPECT_EQ(Names(*a), (std::vector<std::string>{"b", "x"}));
    const Node* b = Child(*a, "b");
    // The start folder itself is selected and its children are read, but those children stay
    // closed.
    EXPECT_EQ(chooser.Selected(), b);
    EXPECT_EQ(Names(*b), (std::vector<std::string>{"c"}));
    EXPECT_EQ(Child(*b, "c")->image, FolderChooser::ClosedFolder);
    EXPECT_FALSE(Child(*a, "x")->filled) << "read when opened";
    EXPECT_FALSE(Child(chooser.Top(), "z")->open);
    EXPECT_EQ(chooser.CurrentFolder(), root + "/a/b");
    EXPECT_EQ(chooser.Ok(), root + "/a/b");

    chooser.Select(Child(chooser.Top(), "z"));
    EXPECT_EQ(chooser.Ok(), root + "/z");
    // Cancel gives back the start folder, even though another one has been selected since.
    EXPECT_EQ(chooser.Cancel(), root + "/a/b");
    EXPECT_EQ(fs::current_path(), before);
}

TEST(FolderChooser, OpeningReadsAFolderOnce) {
    std::string root = MakeTree();
    FileSystemFolderLister lister;
    ScriptedPrompt prompt;
    FolderChooser chooser(lister, prompt, {root}, root + "/z");
    // "a" is not on the way to the start folder "z", so nothing has been read for it yet.
    const Node* a = Child(chooser.Top(), "a");
    EXPECT_TRUE(a->children.empty());
    chooser.Expand(a);
    EXPECT_EQ(Names(*a), (std::vector<std::string>{"b", "x"}));
    // The second call must not add the children again: two are expected, not four.
    chooser.Expand(a);
    EXPECT_EQ(a->children.size(), 2u);
    chooser.Select(Child(*a, "x"));
    EXPECT_EQ(chooser.CurrentFolder(), root + "/a/x");
}

TEST(FolderChooser, RootSwitchAndBack) {
    std::string root = MakeTree();
    FileSystemFolderLister lister;
    ScriptedPrompt prompt;
    // The first root is "z", which does not hold the start folder, so index 1 is current from the
    // beginning.
    FolderChooser chooser(lister, prompt, {root + "/z", root}, root + "/a/b");
    ASSERT_EQ(chooser.CurrentRoot(), 1);
    chooser.ChooseRoot(0);
    EXPECT_EQ(chooser.CurrentFolder(), root + "/z");
    // After the switch the root itself is the current folder, and it is not a node that could be
    // selected.
    EXPECT_EQ(chooser.Selected(), nullptr);
    chooser.ChooseRoot(1);
    EXPECT_EQ(chooser.CurrentFolder(), root + "/a/b") << "the start root brings back the start folder";
    ASSERT_TRUE(chooser.Selected());
    EXPECT_EQ(chooser.Selected()->name, "b");
}

TEST(FolderChooser, CreateRow) {
    std::string root = MakeTree();
    FileSystemFolderLister lister;
    ScriptedPrompt prompt;
    FolderChooser chooser(lister, prompt, {root}, root + "/a");
    // An empty name is refused silently, while the two failures after it each bring a message.
    EXPECT_FALSE(chooser.Create(""));
    EXPECT_TRUE(prompt.Messages().empty());
    EXPECT_FALSE(chooser.Create("b")) << "exists already";
    // A name that leads out of the selected folder is refused with the same message as one that
    // exists.
    EXPECT_FALSE(chooser.Create("../escape"));
    ASSERT_EQ(prompt.Messages().size(), 2u);
    EXPECT_EQ(prompt.Messages()[0].text, "Folder creation failed");
    EXPECT_TRUE(chooser.Create("new"));
    EXPECT_TRUE(fs::is_directory(root + "/a/new"));
    // The new folder is made inside the selected one, "a", and becomes the selection, so Ok
    // returns it at once.
    EXPECT_EQ(chooser.Ok(), root + "/a/new");
}

TEST(FolderChooser, UnreadableRootAndOutsideStart) {
    FailingLister lister;
    ScriptedPrompt prompt;
    // Two conditions at once: the start lies outside the only root, and that root cannot be read.
    // The chooser still has a current folder, with an empty tree and a single message.
    FolderChooser chooser(lister, prompt, {"/r"}, "/elsewhere/x");
    EXPECT_EQ(chooser.CurrentFolder(), "/r") << "a start outside every root starts at the first";
    EXPECT_TRUE(chooser.Top().children.empty());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Drive Not Ready");
}

} // namespace
} // namespace qor

// The About box's tree over a temporary installation.
#include "shell/dialogs/AboutTree.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

using namespace qor;
namespace fs = std::filesystem;

namespace {

// Process id and test name make the folder unique, so tests running at the same time do not share
// files. The destructor removes it again.
struct Installation {
    fs::path root;
    Installation() {
        root = fs::temp_directory_path() / ("qor-about-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left behind.
        fs::remove_all(root);
        // The folders must exist before Write is called, because an ofstream does not create them.
        fs::create_directories(root / "bin");
        fs::create_directories(root / "lib");
        Write("bin/kyvbind", "program");
        Write("bin/qorlan", "program");
    }
    ~Installation() { fs::remove_all(root); }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(root / name) << text; }
    AboutTreeInputs Inputs() const {
        // The tools folder is only named here, not created. A test that wants tools makes it
        // first. The library folders start out empty.
        return {(root / "bin/kyvbind").string(), (root / "bin/qorlan").string(), (root / "tools").string(), {}};
    }
};

std::vector<std::string> Names(const AboutTreeItem& item) {
    std::vector<std::string> names;
    for (const AboutTreeItem& child : item.children)
        names.push_back(child.text.substr(0, child.text.find(' ')));
    // Cuts at the first blank, so "liba.a V2.017 (...)" becomes "liba.a". A text without a blank
    // is kept whole, as find then returns npos.
    return names;
}

// A name, an optional version, and a date with time to the minute. Only the shape is checked,
// since the files are written during the test.
const std::regex DatedItem(R"(\S+( V[0-9.]+)? \(\d{4}-\d\d-\d\d \d\d:\d\d\))");

} // namespace

TEST(AboutTree, WithoutToolsFolderBinaryFilesHoldLinkerAndProgram) {
    Installation install;
    const std::vector<AboutTreeItem> tree = BuildAboutTree(install.Inputs());
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].text, "Binary Files");
    EXPECT_EQ(Names(tree[0]), (std::vector<std::string>{"kyvbind", "qorlan"}));
    for (const AboutTreeItem& item : tree[0].children)
        EXPECT_TRUE(std::regex_match(item.text, DatedItem)) << item.text;
}

TEST(AboutTree, ToolsAreTheFolderProgramsByName) {
    Installation install;
    fs::create_directories(install.root / "tools");
    // readme.txt gets no execute permission below and so must not appear. The tools are created
    // out of order to show the sorting by name.
    for (const char* name : {"zeta", "alpha", "readme.txt"})
        install.Write(std::string("tools/") + name, "x");
    for (const char* name : {"zeta", "alpha"})
        fs::permissions(install.root / "tools" / name, fs::perms::owner_exec, fs::perm_options::add);
    const std::vector<AboutTreeItem> tree = BuildAboutTree(install.Inputs());
    // The linker and the program keep their places at the front; only the tools after them are
    // sorted.
    EXPECT_EQ(Names(tree[0]), (std::vector<std::string>{"kyvbind", "qorlan", "alpha", "zeta"}));
}

TEST(AboutTree, MissingFileAndLibraries) {
    Installation install;
    // The version number is in thousandths: 1000 reads V1.000 and 2017 reads V2.017. libC.a has no
    // version line and gets none, and other.a is left out because its name does not begin with
    // "lib".
    install.Write("lib/libb.a", ".version 1000\n");
    install.Write("lib/liba.a", ".version 2017\nmore");
    install.Write("lib/libC.a", "; no version\n");
    install.Write("lib/other.a", ".version 1000\n");
    AboutTreeInputs inputs = install.Inputs();
    inputs.linkerPath = (install.root / "bin/missing").string();
    inputs.libraryFolders = {(install.root / "lib").string(), (install.root / "nolib").string()};
    const std::vector<AboutTreeItem> tree = BuildAboutTree(inputs);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0].children[0].text, "missing (File Not Found)");
    EXPECT_EQ(tree[1].text, "Libraries (" + (install.root / "lib").string() + "/)");
    // The order ignores case. Compared byte by byte, the capital C would put libC.a first.
    EXPECT_EQ(Names(tree[1]), (std::vector<std::string>{"liba.a", "libb.a", "libC.a"}));
    EXPECT_TRUE(tree[1].children[0].text.starts_with("liba.a V2.017 (")) << tree[1].children[0].text;
    EXPECT_TRUE(tree[1].children[1].text.starts_with("libb.a V1.000 (")) << tree[1].children[1].text;
    EXPECT_TRUE(tree[1].children[2].text.starts_with("libC.a (")) << tree[1].children[2].text;
    for (const AboutTreeItem& item : tree[1].children)
        EXPECT_TRUE(std::regex_match(item.text, DatedItem)) << item.text;
    // A library folder that does not exist still has its item.
    EXPECT_TRUE(tree[2].text.starts_with("Libraries (")) << tree[2].text;
    EXPECT_TRUE(tree[2].children.empty());
}

TEST(AboutTree, VersionText) {
    EXPECT_EQ(AboutVersionText("Qorlan-C Version %s", "4.2.1"), "Qorlan-C Version 4.2.1");
}

/*
 * Checks how the installation folders are worked out from the path of the running program, on
 * small trees built in scratch folders. DiscoverInstallFolders first finds a root from that path,
 * then a machine settings file in that root may move the root or single folders, and folders
 * without an entry of their own follow the root. A CMake build tree is recognised by its cache
 * file. InstallFolderVariables turns the result into named variables. Discovered folders end in a
 * slash, while the variables have none.
 */
#include "platform/InstallFolders.h"
#include "platform/InstallFolderVariables.h"
#include "platform/SettingsStore.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qor;

namespace {

void Touch(const std::string& path) {
    // An ofstream does not create missing folders, so the parents have to exist before the file is
    // opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "";
}

} // namespace

TEST(InstallFolders, InstalledTreeFromExecutableLocation) {
    std::string root = test::ScratchFolder() + "qorlan/";
    Touch(root + "bin/qorlan");
    // Only bin/qorlan exists in this tree. The other folders are still named, so they come from
    // the root by rule and not from a look at the disk.
    InstallFolders f = DiscoverInstallFolders(root + "bin/qorlan");
    EXPECT_EQ(f.root, root);
    EXPECT_EQ(f.bin, root + "bin/");
    EXPECT_EQ(f.lib, root + "lib/");
    EXPECT_EQ(f.include, root + "include/");
    EXPECT_EQ(f.doc, root + "doc/");
    EXPECT_EQ(f.tools, root + "tools/");
    EXPECT_EQ(f.drivers, root + "drivers/");
    EXPECT_EQ(f.config, root + "config/");
    EXPECT_EQ(f.buildTree, "");
    EXPECT_EQ(f.machineSettings, "");
}

TEST(InstallFolders, MachineSettingsMoveTheFolders) {
    std::string base = test::ScratchFolder();
    std::string root = base + "qorlan/";
    Touch(root + "bin/qorlan");
    SettingsStore machine;
    machine.SetString(MachineSettingsSection, "", "/opt/qor");
    machine.SetString(MachineSettingsSection, "lib", "/srv/qorlib");
    machine.SetInt(MachineSettingsSection, "inc", 5); // not a text: ignored
    std::string error;
    // The file is saved in the root found from the executable, not in the one it points to: it has
    // to be read before the move is known.
    ASSERT_TRUE(machine.Save(root + MachineSettingsFileName, error)) << error;

    InstallFolders f = DiscoverInstallFolders(root + "bin/qorlan");
    EXPECT_EQ(f.machineSettings, root + MachineSettingsFileName);
    // The setting was given as /opt/qor; the slash is added on reading.
    EXPECT_EQ(f.root, "/opt/qor/");
    // Without "bin" the executable folder follows the moved root.
    EXPECT_EQ(f.bin, "/opt/qor/bin/");
    // A folder with its own entry leaves the root altogether, while include, whose entry was
    // ignored, falls back to the moved root.
    EXPECT_EQ(f.lib, "/srv/qorlib/");
    EXPECT_EQ(f.include, "/opt/qor/include/");
    EXPECT_EQ(f.config, "/opt/qor/config/");

    machine.SetString(MachineSettingsSection, "bin", "/usr/bin");
    machine.SetString(MachineSettingsSection, "inc", std::string(1025, 'x')); // too long: ignored
    // The same store is saved again, so the root and lib entries from before are still in the file
    // next to the new ones.
    ASSERT_TRUE(machine.Save(root + MachineSettingsFileName, error)) << error;
    f = DiscoverInstallFolders(root + "bin/qorlan");
    // With an entry of its own, bin no longer follows the root.
    EXPECT_EQ(f.bin, "/usr/bin/");
    EXPECT_EQ(f.include, "/opt/qor/include/");
}

// A build tree is laid out as an installation: its bin/ programs and its other programs (tests,
// benchmarks) find the same folders in it; a tree of another project or an installation made
// inside the build tree is not taken for it.
TEST(InstallFolders, BuildTreeIsLaidOutAsAnInstallation) {
    const std::string base = test::ScratchFolder();
    const std::string build = base + "build/";
    std::filesystem::create_directories(build + "bin");
    // The cache has a comment and a foreign entry ahead of the Qorlan_SOURCE_DIR line, so the
    // reader must go past lines that do not matter. The source folder it names is never created.
    std::ofstream(build + "CMakeCache.txt") << "# cache\nCMAKE_HOME_DIRECTORY:INTERNAL=/elsewhere\n"
                                            << "Qorlan_SOURCE_DIR:STATIC=" << base << "src\n";
    // The programs lie one or two folders below the tree, so for the deeper ones the root cannot
    // simply be the parent of the program's folder. None of them exists on disk; the path alone is
    // used.
    for (const char* program : {"bin/qorlan", "tests/platform/test_platform", "bench/bench_asm/bench_asm"}) {
        SCOPED_TRACE(program);
        const InstallFolders f = DiscoverInstallFolders(build + program);
        EXPECT_EQ(f.root, build);
        EXPECT_EQ(f.bin, build + "bin/");
        EXPECT_EQ(f.lib, build + "lib/");
        EXPECT_EQ(f.include, build + "include/");
        EXPECT_EQ(f.drivers, build + "drivers/");
        EXPECT_EQ(f.config, build + "config/");
        // buildTree names the tree for the two programs outside bin/, but not for bin/qorlan,
        // which is treated like an installed program.
        EXPECT_EQ(f.buildTree, std::string(program).starts_with("bin/") ? "" : build);
    }

    // The program's own bin/ decides here: its parent staging/ is the root, although a build tree
    // with a matching cache lies above it.
    const InstallFolders installed = DiscoverInstallFolders(build + "staging/bin/qorlan");
    EXPECT_EQ(installed.root, build + "staging/");
    EXPECT_EQ(installed.lib, build + "staging/lib/");

    const std::string other = base + "other/";
    std::filesystem::create_directories(other + "tools");
    // This cache has no Qorlan_SOURCE_DIR line, so the tree is not recognised. The plain rule
    // applies: the program's folder tools/ becomes bin and its parent the root.
    std::ofstream(other + "CMakeCache.txt") << "CMAKE_HOME_DIRECTORY:INTERNAL=/elsewhere\nOther_SOURCE_DIR:STATIC=/x\n";
    const InstallFolders foreign = DiscoverInstallFolders(other + "tools/qorlan");
    EXPECT_EQ(foreign.root, other);
    EXPECT_EQ(foreign.bin, other + "tools/");
    EXPECT_EQ(foreign.buildTree, "");
}

TEST(InstallFolders, ThisTestRunsFromTheBuildTree) {
    // Uses the real path of the test program, so this test passes only when run from where the
    // build put it, outside bin/.
    const InstallFolders f = DiscoverInstallFolders(ExecutablePath());
    ASSERT_FALSE(f.buildTree.empty());
    EXPECT_EQ(f.root, f.buildTree);
    EXPECT_TRUE(std::filesystem::is_regular_file(f.root + "CMakeCache.txt"));
    EXPECT_EQ(f.bin, f.root + "bin/");
}

TEST(InstallFolders, UnknownExecutableGivesNoFolders) {
    InstallFolders f = DiscoverInstallFolders("");
    EXPECT_EQ(f.root, "");
    EXPECT_EQ(f.bin, "");
}

// The installation folders of an installed tree, and as the IDE publishes them.
TEST(InstallFolderVariables, InstalledTreeAndMachineSettings) {
    std::string root = test::ScratchFolder() + "install/";
    std::filesystem::create_directories(root + "bin");

    InstallFolders plain = DiscoverInstallFolders(root + "bin/qorlan");
    EXPECT_EQ(plain.root, root);
    EXPECT_EQ(plain.bin, root + "bin/");
    EXPECT_EQ(plain.lib, root + "lib/");
    EXPECT_EQ(plain.include, root + "include/");
    // The order of the pairs is part of the result, as it is a vector. The root loses its final
    // slash, and folders below it are written relative to $(QorlanDir), so that they follow a
    // change of that one variable.
    EXPECT_EQ(InstallFolderVariables(plain),
              (std::vector<std::pair<std::string, std::string>>{{"QorlanDir", root.substr(0, root.size() - 1)},
                                                                {"IncDir", "$(QorlanDir)/include"},
                                                                {"LibDir", "$(QorlanDir)/lib"},
                                                                {"BinDir", "$(QorlanDir)/bin"}}));

    // The machine-wide file moves the root; without "bin" the programs are in root + "bin/".
    std::string moved = test::ScratchFolder() + "install-moved/";
    std::filesystem::create_directories(moved);
    SettingsStore machine;
    machine.SetString(MachineSettingsSection, "", moved);
    machine.SetString(MachineSettingsSection, "lib", "/usr/lib/qor");
    std::string error;
    ASSERT_TRUE(machine.Save(root + MachineSettingsFileName, error)) << error;
    InstallFolders f = DiscoverInstallFolders(root + "bin/qorlan");
    // `moved` already ends in a slash, and no second one is added.
    EXPECT_EQ(f.root, moved);
    EXPECT_EQ(f.bin, moved + "bin/");
    EXPECT_EQ(f.lib, "/usr/lib/qor/");
    EXPECT_EQ(f.include, moved + "include/");
    auto vars = InstallFolderVariables(f);
    // A folder outside the root cannot be written relative to it and is given in full. The indexes
    // rely on the order checked above: 2 is LibDir and 3 is BinDir.
    EXPECT_EQ(vars[2], (std::pair<std::string, std::string>{"LibDir", "/usr/lib/qor"}));
    EXPECT_EQ(vars[3], (std::pair<std::string, std::string>{"BinDir", "$(QorlanDir)/bin"}));
}

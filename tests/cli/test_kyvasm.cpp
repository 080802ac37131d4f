// kyvasm run as a program: its normal run and its -E view take the assembler from the one
// set-up the build's assemble step uses, so an option reaches both the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out;
};

// kyvasm with the arguments in the folder, its standard output gathered in a file beside it.
ProgramRun Kyvasm(const fs::path& folder, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), KYVASM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = folder.string() + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KYVASM_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(outPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

class KyvasmProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("QOR_TEST_TMP");
        folder = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }

    fs::path folder;
};

// The C-call policy comes from a build symbol of compiler output; -E once set up its own
// assembler and never read it.
TEST_F(KyvasmProgram, ExpandAndAssembleApplyTheSameCCallPolicy)
{
    Write("rcall.s", "\tSEGMENT\tCODE\n\t.dbfile main.c\n\t.dbline 12\n\tRCALL\tR0\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        bool refused;
    };
    const std::vector<std::string> policy{"--compiler-output", "-D", "_QORLAN_BUILD_C_DISABLE_RCALL_=2"};
    const Case cases[] = {
        {{"--compiler-output"}, 0, false},
        {policy, 1, true},
    };
    for (const Case& c : cases) {
        for (const bool expand : {false, true}) {
            std::vector<std::string> arguments = c.arguments;
            if (expand) arguments.push_back("-E");
            arguments.push_back("rcall.s");
            const ProgramRun run = Kyvasm(folder, arguments);
            const std::string shown = (expand ? "-E " : "") + std::to_string(c.arguments.size()) + " option(s)";
            EXPECT_EQ(run.status, c.status) << shown << ":\n" << run.out;
            EXPECT_EQ(run.out.find("RCALL/XRCALL not allowed in C") != std::string::npos, c.refused) << shown << ":\n"
                                                                                                  << run.out;
        }
    }
}

} // namespace

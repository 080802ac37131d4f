// kyvasm run as a program: its normal run and its -E view take the assembler from the one
// set-up the build's assemble step uses, so an option reaches both the same way.
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qor::test::ProgramResult;

// kyvasm with the arguments, run in the folder.
ProgramResult Kyvasm(const std::string& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KYVASM_PROGRAM);
    qor::test::ProgramRequest request;
    request.argv = std::move(arguments);
    request.workingFolder = folder;
    return qor::test::RunProgram(request);
}

class KyvasmProgram : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder + name, std::ios::binary) << text;
    }

    std::string folder = qor::test::ScratchFolder();
};

// The C-call policy comes from a build symbol of compiler output; -E once set up its own
// assembler and never read it.
TEST_F(KyvasmProgram, ExpandAndAssembleApplyTheSameCCallPolicy) {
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
            if (expand)
                arguments.push_back("-E");
            arguments.push_back("rcall.s");
            const ProgramResult run = Kyvasm(folder, arguments);
            const std::string shown = (expand ? "-E " : "") + std::to_string(c.arguments.size()) + " option(s)";
            EXPECT_EQ(run.exitStatus, c.status) << shown << ":\n" << run.output;
            EXPECT_EQ(run.output.find("RCALL/XRCALL not allowed in C") != std::string::npos, c.refused)
                << shown << ":\n"
                << run.output;
        }
    }
}

} // namespace

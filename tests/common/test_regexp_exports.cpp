// The shared library qorlan_exports must export the regular-expression classes and the
// expression functions, and nothing else: every other name of the common library is internal.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The test program lives in <build>/tests/common; the library in <build>/common.
fs::path exportsLibrary()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return self.parent_path().parent_path().parent_path() / "common" / "libqorlan_exports.so";
}

// Runs a program with its arguments (no shell) and gives its standard output.
bool runAndRead(const std::vector<std::string>& argv, std::string& out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(RegExpExports, OnlyTheExportedClassesAndFunctions)
{
    const fs::path library = exportsLibrary();
    ASSERT_TRUE(fs::exists(library)) << library;
    std::string listing;
    ASSERT_TRUE(runAndRead({"nm", "-D", "--defined-only", "-C", library.string()}, listing));

    const std::regex allowed(
        "(((typeinfo|typeinfo name|vtable) for )?qor::(rxString|RegExp|RegExpProgram|RegExpResult)(::.*)?)"
        "|(Ex[A-Z][A-Za-z0-9_]*)"
        "|(_init|_fini|_edata|_end|__bss_start)");
    std::istringstream lines(listing);
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        // "<address> <type> <name>"; the demangled name may hold blanks.
        size_t typeAt = line.find(' ');
        size_t nameAt = typeAt == std::string::npos ? std::string::npos : line.find(' ', typeAt + 1);
        if (nameAt == std::string::npos)
            continue;
        std::string name = line.substr(nameAt + 1);
        names.push_back(name);
        EXPECT_TRUE(std::regex_match(name, allowed)) << "unexpected export: " << line;
    }
    for (const char* expected : {"qor::RegExp::Compile(", "qor::RegExpResult::Evaluate(",
                                 "qor::rxString::FbmInstr(", "qor::RegExpProgram::setMust("}) {
        bool found = false;
        for (const std::string& name : names)
            found = found || name.rfind(expected, 0) == 0;
        EXPECT_TRUE(found) << "not exported: " << expected;
    }
}

} // namespace

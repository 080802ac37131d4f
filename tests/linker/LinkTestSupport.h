// Helpers of the linker tests: fixture paths, a scratch folder, links run inside the test
// (with standard output captured) and runs of the kyvbind program itself.
#pragma once
#include "linker/Driver.h"
#include "linker/LinkContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qor::kyvbind::test {

inline std::string Fixture(const std::string& name) { return std::string(QOR_FIXTURES_DIR) + "/" + name; }

// The current test's own folder: every file a test makes goes there, none into the folder the
// tests were started from.
inline std::filesystem::path TestFolder() {
    const char* base = std::getenv("QOR_TEST_TMP");
    std::filesystem::path dir = base != nullptr ? base : std::filesystem::temp_directory_path() / "qor_linker_tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return dir / (std::string(info->test_suite_name()) + "." + info->name());
}

// A fresh scratch folder for one test.
inline std::filesystem::path ScratchDir() {
    const std::filesystem::path dir = TestFolder();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

struct LinkRun {
    int status = -1;
    std::string out;   // standard output (with -V the log too)
};

// Runs a link inside the test on the given context, in the test's folder (a link without -o
// writes "a.link" and "a.hex"); arguments without the program's name.
inline LinkRun LinkInProcess(LinkContext& ctx, const std::vector<std::string>& arguments) {
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::create_directories(TestFolder());
    std::filesystem::current_path(TestFolder());
    std::FILE* console = std::tmpfile();
    ctx.console = console;
    std::vector<std::string> all{"kyvbind"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    LinkRun run;
    run.status = RunLink(ctx, all);
    std::fflush(console);
    std::rewind(console);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, console)) > 0)
        run.out.append(buffer, n);
    std::fclose(console);
    ctx.console = stdout;
    if (ctx.logIsConsole)
        ctx.log = nullptr;
    std::filesystem::current_path(started);
    return run;
}

// Runs the kyvbind program in a folder; standard output captured, standard error discarded.
inline LinkRun RunKyvbind(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(KYVBIND_PROGRAM)};
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(KYVBIND_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    LinkRun run;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace qor::kyvbind::test

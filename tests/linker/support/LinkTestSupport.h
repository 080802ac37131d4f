// Helpers of the linker tests: fixture paths, a scratch folder, links run inside the test
// (with standard output captured) and runs of the kyvbind program itself.
#pragma once
#include "linker/Driver.h"
#include "linker/LinkContext.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qor::kyvbind::test {

// The little-endian words of an image file's bytes.
inline std::vector<uint16_t> Words(const std::string& bytes) {
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] =
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return words;
}

inline std::string Fixture(const std::string& name) {
    return ::qor::test::FixturePath(name);
}

// The current test's own folder (made when missing, never emptied): every file a test makes goes
// there, none into the folder the tests were started from.
inline std::filesystem::path TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::qor::test::ScratchRoot()) /
           (std::string(info->test_suite_name()) + "." + info->name());
}

// A fresh scratch folder for one test.
inline std::filesystem::path ScratchDir() {
    return std::filesystem::path(::qor::test::ScratchFolder()).parent_path();
}

using ::qor::test::ReadFileBytes;

// Writes a test input and gives back its path, for calls that name the file they just wrote.
inline std::string WriteText(const std::filesystem::path& path, const std::string& text) {
    ::qor::test::WriteFileBytes(path, text);
    return path.string();
}

struct LinkRun {
    int status = -1;
    std::string out; // standard output (with -V the log too)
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

// Runs the kyvbind program in a folder; standard output captured, standard error dropped.
inline LinkRun RunKyvbind(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    ::qor::test::ProgramRequest request;
    request.argv = {KYVBIND_PROGRAM};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    request.workingFolder = folder.string();
    const ::qor::test::ProgramResult result = ::qor::test::RunProgram(request);
    return {result.exitStatus, result.output};
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace qor::kyvbind::test

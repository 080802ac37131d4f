#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

std::string Fresh(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string() + "/";
}

// "Suite.Test" of the running test; empty outside a test (in a suite's set-up).
std::string RunningTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

} // namespace

std::string ScratchRoot() {
    const char* base = std::getenv("QOR_TEST_TMP");
    fs::path root = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path() / "qor_tests";
    fs::create_directories(root);
    return root.string() + "/";
}

std::string ScratchFolder() {
    const std::string name = RunningTestName();
    return Fresh(fs::path(ScratchRoot()) / (name.empty() ? "no-test" : name));
}

std::string ScratchFolder(std::string_view name) {
    // CTest runs tests side by side, so a named folder is the running test's own: two tests
    // asking for "project" must not empty or fill each other's.
    const std::string test = RunningTestName();
    return Fresh(fs::path(ScratchRoot()) / (test.empty() ? std::string(name) : test + "-" + std::string(name)));
}

} // namespace qor::test

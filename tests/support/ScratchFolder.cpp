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

} // namespace

std::string ScratchRoot() {
    const char* base = std::getenv("QOR_TEST_TMP");
    fs::path root = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path() / "qor_tests";
    fs::create_directories(root);
    return root.string() + "/";
}

std::string ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    return Fresh(fs::path(ScratchRoot()) / name);
}

std::string ScratchFolder(std::string_view name) {
    return Fresh(fs::path(ScratchRoot()) / name);
}

} // namespace qor::test

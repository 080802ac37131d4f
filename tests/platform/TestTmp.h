// A fresh scratch folder per test under $QOR_TEST_TMP.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qor::test {

// Call it only while a test runs, as the folder takes its name from that test, such as
// SettingsStore.SaveAndLoadFile.
inline std::string ScratchFolder() {
  const char* base = std::getenv("QOR_TEST_TMP");
  std::filesystem::path root = base ? base : std::filesystem::temp_directory_path() / "qor_platform_tests";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path folder = root / (std::string(info->test_suite_name()) + "." + info->name());
  // Removes what an earlier run left; a second call within one test empties the folder again.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

} // namespace qor::test

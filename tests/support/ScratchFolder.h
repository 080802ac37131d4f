// Scratch folders for tests: every test writes below the folder CTest names in QOR_TEST_TMP (the
// suite's own tmp/ in the build tree), or below the system's temporary folder when a test
// program is run by hand. Folders come back with a final '/'.
#pragma once
#include <string>
#include <string_view>

namespace qor::test {

// The folder all scratch folders of this test program live in; created when missing.
std::string ScratchRoot();

// A fresh, empty folder for the running test, named after its suite and test.
std::string ScratchFolder();

// A fresh, empty folder of the given name below ScratchRoot(), for a test that needs several
// folders side by side; the running test's name goes in front, so tests run in parallel never
// share one. Outside a test (a suite's set-up) the name stands alone.
std::string ScratchFolder(std::string_view name);

} // namespace qor::test

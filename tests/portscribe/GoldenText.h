// Comparing generated text with a golden file under tests/portscribe/fixtures/golden/. With
// QORLAN_REGENERATE_GOLDEN set, a differing golden file is written anew (and the test fails,
// so a regenerated file is always looked at before it is committed).
#pragma once
#include "tests/support/FixturePath.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qor::portscribe::test {

inline void ExpectGolden(const std::string& name, const std::string& text) {
    const std::string path = qor::test::FixturePath("golden/" + name);
    const std::string golden = qor::test::ReadFileBytes(path);
    if (golden == text)
        return;
    if (std::getenv("QORLAN_REGENERATE_GOLDEN") != nullptr) {
        qor::test::WriteFileBytes(path, text);
        ADD_FAILURE() << "regenerated " << path;
        return;
    }
    size_t at = 0;
    while (at < golden.size() && at < text.size() && golden[at] == text[at])
        ++at;
    const size_t from = at > 80 ? at - 80 : 0;
    ADD_FAILURE() << name << " differs from its golden file at byte " << at << ":\n--- golden\n"
                  << golden.substr(from, 160) << "\n--- written\n"
                  << text.substr(from, 160);
}

} // namespace qor::portscribe::test

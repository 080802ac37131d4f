// The fixtures of a test suite live in tests/<folder>/fixtures/; the suite's build names that
// folder in QOR_FIXTURES_DIR, so this header is compiled into each suite with its own folder.
#pragma once
#include <string>
#include <string_view>

namespace qor::test {

inline std::string FixturePath(std::string_view name) {
    return std::string(QOR_FIXTURES_DIR "/") + std::string(name);
}

} // namespace qor::test

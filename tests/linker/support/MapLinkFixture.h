// The link behind the map, debug and dependency file tests: fixtures copied into a scratch
// folder with a fixed time stamp, linked by the kyvbind program in the UTC time zone, so the
// time stamps in the files are the same on every machine.
#pragma once
#include "tests/linker/support/LinkTestSupport.h"

#include <ctime>
#include <utime.h>

namespace qor::kyvbind::test {

// 2026-01-02 03:04:05 UTC
inline constexpr std::time_t FixtureTime = 1767323045;

inline std::filesystem::path CopyFixtures(const std::vector<std::string>& names) {
    const auto dir = ScratchDir();
    for (const std::string& name : names) {
        std::filesystem::copy_file(Fixture(name), dir / name);
        const struct utimbuf times { FixtureTime, FixtureTime };
        ::utime((dir / name).c_str(), &times);
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    return dir;
}

} // namespace qor::kyvbind::test

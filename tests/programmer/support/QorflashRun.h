// Runs the qorflash program of the build with `arguments` (of the test program that defines
// QORFLASH_PROGRAM).
#pragma once
#include "tests/support/RunProgram.h"

#include <chrono>
#include <string>
#include <vector>

namespace qor::test {

inline ProgramResult RunQorflash(const std::vector<std::string>& arguments) {
    ProgramRequest request;
    request.argv = {QORFLASH_PROGRAM};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    request.timeout = std::chrono::seconds(60);
    return RunProgram(request);
}

} // namespace qor::test

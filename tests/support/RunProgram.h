// Running a program from a test: an argv array (never a shell), a working folder, standard
// input from /dev/null, standard output and standard error captured apart, and a time-out
// after which the program and its children are killed.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace qor::test {

struct ProgramRequest {
    // argv[0] is the program: a path, or a name looked up in PATH.
    std::vector<std::string> argv;
    // Empty: the test's own working folder.
    std::string workingFolder;
    // "NAME=value" entries; empty: the test's own environment.
    std::vector<std::string> environment;
    std::chrono::seconds timeout{120};
};

struct ProgramResult {
    // The exit status; -1 when the program could not start, was killed by a signal or timed out.
    int exitStatus = -1;
    bool timedOut = false;
    std::string output;
    std::string errors;
};

ProgramResult RunProgram(const ProgramRequest& request);

// The test's own environment without the variables named in `drop`, followed by `add`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& add);

} // namespace qor::test

// Qorlan's command line: options begin with '-' ("--" ends them); the first other argument is
// the file to open. "-Embedding" and "-Automation" mark a start by another program, which opens
// nothing. For scripted runs (smoke tests, the run script on a machine without a display):
// "--screenshot=FILE" saves a PNG of the main window once it is shown, "--report=FILE" writes
// what the window shows (menus, tabs, status text) as lines, "--command=ID" carries out a menu
// command first (as many as given, in order), and "--quit" closes the window after that, as the
// user would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct AppCommandLine {
    std::string fileName;
    bool embedded = false;
    std::string screenshotPath;
    std::string reportPath;
    bool quitAfterStart = false;
    std::vector<uint32_t> commands;
};

// `args` without the program's own name.
AppCommandLine ParseAppCommandLine(const std::vector<std::string>& args);

} // namespace qor

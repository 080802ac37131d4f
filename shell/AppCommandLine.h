// Qorlan's command line: options begin with '-' ("--" ends them); the first other argument is
// the file to open. "-Embedding" and "-Automation" mark a start by another program, which opens
// nothing.
#pragma once
#include <string>
#include <vector>

namespace qor {

struct AppCommandLine {
  std::string fileName;
  bool embedded = false;
};

// `args` without the program's own name.
AppCommandLine ParseAppCommandLine(const std::vector<std::string>& args);

} // namespace qor

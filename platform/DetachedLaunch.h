// Starts a program that lives on its own beside the IDE: a tool of the installation, or the
// desktop's opener ("xdg-open") with a document or web location as its one argument. The program
// is started from an argv array (never through a shell), with standard input from /dev/null, in
// a session of its own so that it outlives the IDE; a thread reaps it when it ends.
#pragma once
#include <string>
#include <vector>

namespace qor {

// argv[0] holding no '/' is searched for on PATH. False when the program could not be started.
bool LaunchDetached(const std::vector<std::string>& argv);

} // namespace qor

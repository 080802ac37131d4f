// The sub-commands of qortool, each in a file of its own. A command gets its arguments
// (without the program and command names) and returns the process exit status.
#pragma once
#include <string>
#include <vector>

namespace qor::tool {

using Args = std::vector<std::string>;

int CmdValue(const Args& args);
int CmdZfed(const Args& args);
int CmdAesBlock(const Args& args);
int CmdMatch(const Args& args);
int CmdExpr(const Args& args);

// Reads a whole file; false with a message on standard error when it cannot.
bool ReadWholeFile(const std::string& path, std::string& data);
// Writes a whole file through a temporary file and a rename; false with a message when it cannot.
bool WriteWholeFile(const std::string& path, const std::string& data);

} // namespace qor::tool

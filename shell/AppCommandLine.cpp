/*
 * Sorts the arguments in one pass into options and a file name; options are still recognised after
 * the file name.
 */
#include "shell/AppCommandLine.h"

#include "common/TextHelpers.h"

namespace qor {

AppCommandLine ParseAppCommandLine(const std::vector<std::string>& args) {
  AppCommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    // A lone "-" is too short for an option and can become the file name.
    if (options && arg.size() > 1 && arg[0] == '-') {
      // One or two dashes mean the same: "-name=a=b" and "--name=a=b" both give "name" and "a=b".
      std::string_view name = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
      std::string_view value;
      size_t equals = name.find('=');
      if (equals != std::string_view::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
      if (StrEqualNoCase(name, "Embedding") || StrEqualNoCase(name, "Automation"))
        line.embedded = true;
      else if (name == "screenshot")
        line.screenshotPath = value;
      else if (name == "report")
        line.reportPath = value;
      else if (name == "quit")
        line.quitAfterStart = true;
      // Unknown options end here too, so they are never taken for the file.
      continue;
    }
    if (line.fileName.empty()) line.fileName = arg;
  }
  return line;
}

} // namespace qor

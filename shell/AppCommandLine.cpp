#include "shell/AppCommandLine.h"

#include "platform/AsciiNoCase.h"

namespace qor {

AppCommandLine ParseAppCommandLine(const std::vector<std::string>& args) {
  AppCommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && arg.size() > 1 && arg[0] == '-') {
      std::string_view name = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
      if (EqualNoCase(name, "Embedding") || EqualNoCase(name, "Automation")) line.embedded = true;
      continue;
    }
    if (line.fileName.empty()) line.fileName = arg;
  }
  return line;
}

} // namespace qor

// ucfcheck: reads a Portscribe configuration file the way Portscribe loads it and prints the
// record it holds as the file's key=value lines, or why it cannot be loaded; with --validate,
// first the problems Portscribe would list before an export.
#include "portscribe/ConfigValidation.h"
#include "portscribe/UcfFile.h"

#include "cli/StandardOutput.h"
#include "common/TextHelpers.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: ucfcheck [--validate] FILE.ucf\n"
    "Prints the configuration the file holds as key=value lines (exit status 0), or the\n"
    "import error (exit status 1). With --validate the configuration must also pass the checks\n"
    "made before an export: each problem is printed as \"Error <control id>: <text>\" instead\n"
    "(exit status 1). Exit status 2: bad usage.\n";

int Run(int argc, char** argv) {
    using namespace qor::portscribe;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        std::cout << Usage;
        return 0;
    }
    const bool validate = !arguments.empty() && arguments[0] == "--validate";
    if (arguments.size() != (validate ? 2u : 1u) || arguments.back().starts_with("-")) {
        std::cerr << Usage;
        return 2;
    }
    const std::string path = arguments.back();
    const UcfFileRead read = ReadConfigFile(path);
    switch (read.status) {
    case UcfFileStatus::Unreadable:
        std::cout << "ucfcheck: " << path << ": cannot be read or is no configuration file\n";
        return 1;
    case UcfFileStatus::ImportError:
        std::cout << "Import-Error: " << read.importError << "\n";
        return 1;
    case UcfFileStatus::NoSection:
        std::cout << "ucfcheck: " << path << ": holds no section\n";
        return 1;
    case UcfFileStatus::Loaded:
        break;
    }
    const ConfigRecord& record = read.content.record;
    MessageList messages;
    if (validate && !ValidateConfig(record, BandwidthStatusOf(record), messages)) {
        for (const Message& message : messages.Entries())
            std::cout << "Error " << message.control << ": " << message.text << "\n";
        return 1;
    }
    std::vector<std::string> lines;
    qor::SplitAtSeparator(lines, WriteUcfText(UcfSectionName(path), record), "\r\n", false);
    // The record's lines only: not the section header.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].empty())
            std::cout << lines[i] << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return qor::cli::ExitStatusAfterOutput("ucfcheck", Run(argc, argv));
}

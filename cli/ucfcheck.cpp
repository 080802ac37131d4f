// ucfcheck: reads a Portscribe configuration file the way Portscribe loads it and prints the
// record it holds as the file's key=value lines, or why it cannot be loaded.
#include "portscribe/UcfFile.h"

#include "common/TextHelpers.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage = "usage: ucfcheck FILE.ucf\n"
                              "Prints the configuration the file holds as key=value lines (exit status 0), or the\n"
                              "import error (exit status 1). Exit status 2: bad usage.\n";

} // namespace

int main(int argc, char** argv) {
    using namespace qor::portscribe;
    if (argc != 2 || std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help") {
        (argc == 2 ? std::cout : std::cerr) << Usage;
        return argc == 2 ? 0 : 2;
    }
    const std::string path = argv[1];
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
    std::vector<std::string> lines;
    qor::SplitAtSeparator(lines, WriteUcfText(UcfSectionName(path), read.content.record), "\r\n", false);
    // The record's lines only: not the section header.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].empty())
            std::cout << lines[i] << "\n";
    }
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}

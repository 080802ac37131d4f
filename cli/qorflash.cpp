// qorflash: the programmer without its dialog. "devlist" reads the flash-device descriptions of
// a driver folder and writes the device list, as the programmer's Export Device List does.
#include "programmer/DeviceListExport.h"
#include "programmer/FlashDriverSet.h"

#include <iostream>
#include <string>

namespace {

constexpr const char* Usage =
    "usage: qorflash devlist [--csv] --driver-dir DIR -o FILE\n"
    "Reads every *.TDF flash-device description in DIR and writes the list of the devices they\n"
    "describe to FILE: a text table, or CSV with --csv (CR LF lines). Problems found in the\n"
    "descriptions go to standard error; the devices of the files that could be read are listed\n"
    "all the same. Exit status: 0 written, 1 written but a description had errors, or nothing\n"
    "written (no descriptions, the file could not be written), 2 bad usage.\n"
    "\n"
    "options:\n"
    "  --csv             CSV instead of the text table\n"
    "  --driver-dir DIR  the folder of the descriptions\n"
    "  -o FILE           the list to write\n"
    "  -h, --help        this text\n";

int UsageError(const std::string& message) {
    std::cerr << "qorflash: " << message << "\n" << Usage;
    return 2;
}

// Messages of the descriptions come with CR LF line ends; the console takes LF.
void PrintMessages(const std::string& text) {
    std::string lines;
    for (char c : text) {
        if (c != '\r')
            lines += c;
    }
    std::cerr << lines;
}

int DeviceList(int argc, char** argv) {
    std::string folder, output;
    qor::DeviceListFormat format = qor::DeviceListFormat::Text;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--csv") {
            format = qor::DeviceListFormat::Csv;
        } else if (argument == "--driver-dir" || argument == "-o") {
            if (i + 1 >= argc)
                return UsageError(argument + " needs a value");
            (argument == "-o" ? output : folder) = argv[++i];
        } else {
            return UsageError("unknown argument " + argument);
        }
    }
    if (folder.empty() || output.empty())
        return UsageError("devlist needs --driver-dir and -o");
    qor::FlashDriverSet drivers;
    std::string messages;
    const bool clean = drivers.ScanTdfFolder(folder, messages);
    PrintMessages(messages);
    // Without a single description there is no list to write.
    if (!drivers.OnfiEntry())
        return 1;
    std::string error;
    if (!qor::ExportDeviceList(drivers.Catalog(), output, format, error)) {
        std::cerr << "qorflash: " << error << "\n";
        return 1;
    }
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return UsageError("a command is needed");
    const std::string command = argv[1];
    if (command == "-h" || command == "--help") {
        std::cout << Usage;
        return 0;
    }
    if (command == "devlist")
        return DeviceList(argc, argv);
    return UsageError("unknown command " + command);
}

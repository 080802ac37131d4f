// qorflash: the programmer without its dialog, over the same engine. "devlist" reads the
// flash-device descriptions of a driver folder and writes the device list, as the programmer's
// Export Device List does; "program", "verify", "erase" and "blank" run the engine's user
// operations on one programming target over the link, printing each result line; "bdl-dump"
// prints the boards of board-definition files as the programmer reads them.
#include "cli/StandardOutput.h"
#include "cli/qorflash_console.h"
#include "common/BoundedFileRead.h"
#include "common/Key128.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "platform/ComPortOpener.h"
#include "platform/ConsolePrompt.h"
#include "platform/InstallFolders.h"
#include "platform/MonotonicClock.h"
#include "programmer/BoardDevices.h"
#include "programmer/BoardList.h"
#include "programmer/DeviceListExport.h"
#include "programmer/FirmwareKeyCheck.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammingImageFile.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs flash programming jobs from the command line. Run picks the command: the device list and
// the board dump are complete in DeviceList and DumpBoards, while the four device operations share
// RunOperation. That one fills an Options record, then prepares a FlashDriverSet step by step with
// the catalogue, the device, the image and the key check, and opens no link until all of this has
// succeeded. The order matters, because device selection needs the scanned catalogue and the key
// check needs the loaded image with its final start address. Results go to standard output,
// problems and progress to standard error.
constexpr const char* Usage =
    "usage: qorflash devlist [--csv] --driver-dir DIR -o FILE\n"
    "       qorflash program|verify TARGET IMAGE --chip CHIP --port PORT [options]\n"
    "       qorflash erase|blank TARGET --chip CHIP --port PORT [options]\n"
    "       qorflash bdl-dump FILE...\n"
    "\n"
    "devlist reads every *.TDF flash-device description in DIR and writes the list of the\n"
    "devices they describe to FILE: a text table, or CSV with --csv (CR LF lines). Problems found\n"
    "in the descriptions go to standard error; the devices of the files that could be read are\n"
    "listed all the same.\n"
    "\n"
    "program, verify, erase and blank run on one programming target: embedded, embedded+parallel,\n"
    "embedded+serial, embedded+ram, parallel, serial, ram, qspi, mpqspi, nand (or its number\n"
    "1-10). IMAGE is Intel HEX (.hex) or a flat binary; a binary of an odd number of bytes is\n"
    "padded with 0xFF to a whole word, with a warning. An image that carries its own start\n"
    "address (an Intel HEX file: its first record's; a firmware image, sound bank or the other\n"
    "kinds with a header: the header's) goes there, as in the programmer dialog; --start sets\n"
    "the start of a raw binary only and is refused for the others. An image that does not fit\n"
    "the device from the start address is refused before anything is erased. Each result line\n"
    "is printed; on a terminal the progress is shown on standard error (bytes and percent, at\n"
    "most once a second). Questions go to standard error with their safe answer. Ctrl+C stops a\n"
    "running operation.\n"
    "With --board the board definition gives the chip (unless --chip does) and the target's\n"
    "device with its settings (unless --device does); boards are read from the --bdl files,\n"
    "then from the installation's configuration folder.\n"
    "\n"
    "bdl-dump prints every board of the board-definition files with its profile, its memories\n"
    "and its user defines; rejected lines go to standard error.\n"
    "\n"
    "Exit status: 0 success (devlist: written), 1 failed (devlist: written but a description had\n"
    "errors, or nothing written; bdl-dump: a line was rejected), 2 bad usage or input.\n"
    "\n"
    "options:\n"
    "  --csv                 devlist: CSV instead of the text table\n"
    "  --driver-dir DIR      the folder of the flash-device descriptions\n"
    "  -o FILE               devlist: the list to write\n"
    "  --chip CHIP           the project's target profile text (QORB720, QORC231 ...)\n"
    "  --port COMn|PATH      the COM port, or the device path, of the debug interface\n"
    "  --board NAME          the board definition (its name or legacy name)\n"
    "  --bdl FILE            a board-definition file to look for --board in (repeatable)\n"
    "  --device NAME         the device of the target from the descriptions (needs --driver-dir)\n"
    "  --pins CODE[,CODE]    serial flash: the pin codes (hex) that select the device\n"
    "  --dual                QSPI: a pair of devices on both byte lanes\n"
    "  --single-bit          QSPI: one data line\n"
    "  --start ADDR          raw binaries: the device's start address (hex words), default 0\n"
    "  --baud RATE           after the link start-up, the fast rate: RATE on the USB debug-interface\n"
    "                        boards, which take the host's rate; the serial boards' own (115200)\n"
    "  --key-file FILE       check an encrypted firmware image against this project key first\n"
    "  --nand-boot           with --key-file: the image boots from NAND flash\n"
    "  --yes                 answer Yes to questions (a QSPI configuration to write); never to a\n"
    "                        change for good: the security bit, a DataFlash's page size\n"
    "  --allow-security-bit  let an image set the chip's read-out security bit (for good)\n"
    "  -h, --help            this text\n";

// Returns 2 so that a caller can print and leave in one statement. The usage text goes to standard
// error here, but to standard output when help is asked for.
int UsageError(const std::string& message) {
    std::cerr << "qorflash: " << message << "\n" << Usage;
    return 2;
}

// Messages of the descriptions and the engine come with CR LF line ends; the console takes LF.
std::string ConsoleLines(const std::string& text) {
    // Drops each CR wherever it stands, not just before a LF: "a\r\nb\r\n" becomes "a\nb\n".
    std::string lines;
    for (char c : text) {
        if (c != '\r')
            lines += c;
    }
    return lines;
}

// Arguments may come in any order, and a repeated option overrides the earlier one. The result is
// 0 only if the scan reported no problem and the list was written.
int DeviceList(const std::vector<std::string>& arguments) {
    std::string folder, output;
    qor::DeviceListFormat format = qor::DeviceListFormat::Text;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--csv") {
            format = qor::DeviceListFormat::Csv;
        } else if (argument == "--driver-dir" || argument == "-o") {
            // Both options share this branch; the conditional picks the string that receives the
            // next argument.
            if (i + 1 >= arguments.size())
                return UsageError(argument + " needs a value");
            (argument == "-o" ? output : folder) = arguments[++i];
        } else {
            return UsageError("unknown argument " + argument);
        }
    }
    if (folder.empty() || output.empty())
        return UsageError("devlist needs --driver-dir and -o");
    qor::FlashDriverSet drivers;
    std::string messages;
    // A false result does not stop the export. It is kept until the end, where it turns the exit
    // status to 1 although the list has been written.
    const bool clean = drivers.ScanTdfFolder(folder, messages);
    std::cerr << ConsoleLines(messages);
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

// What one device operation was asked to do. RunOperation sets the command, ParseOptions fills the
// rest, and LoadImage may still replace the start address; the later steps only read it.
struct Options {
    std::string command;
    int target = 0;
    std::string image;
    std::string chip;
    std::string port;
    std::string board;
    std::vector<std::string> bdlFiles;
    std::string driverDir;
    std::string device;
    // Pin codes in the order given, each checked to fit 16 bits. A repeated --pins adds to the
    // list instead of replacing it.
    std::vector<uint16_t> pins;
    bool dual = false;
    bool singleBit = false;
    // The device's start address in words. After LoadImage it holds the address that is really
    // used, whether it came from --start, from the image or from the default.
    uint32_t start = 0;
    // Tells an explicit "--start 0" from the default 0, which the value alone cannot do. LoadImage
    // needs this to refuse the option for images with their own start.
    bool startGiven = false;
    // 0 means that --baud was not given; a given rate is at least 1200, so the two cannot be
    // confused.
    unsigned baud = 0;
    std::string keyFile;
    bool nandBoot = false;
    qor::ConsoleAnswers answers;
};

// Accepts plain hex digits that fill the whole text and fit 32 bits. "1F" gives 31; "0x1F" fails
// because parsing stops at the x, and "100000000" fails as out of range. The value may have been
// changed even when the result is false, so use it only after true.
bool ParseHex(const std::string& text, uint32_t& value) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value, 16);
    return !text.empty() && ec == std::errc() && at == end;
}

// Nothing when the arguments are fine, else the usage error.
std::optional<std::string> ParseOptions(const std::vector<std::string>& arguments, Options& o) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Names the options that take the next argument. An option whose branch reads
        // arguments[++i] must be listed here, because the check below is what keeps that read
        // inside the vector.
        const bool valued = a == "--chip" || a == "--port" || a == "--driver-dir" || a == "--device" || a == "--pins" ||
                            a == "--start" || a == "--key-file" || a == "--board" || a == "--bdl" || a == "--baud";
        if (valued && i + 1 >= arguments.size())
            return a + " needs a value";
        if (a == "--chip") {
            o.chip = arguments[++i];
        } else if (a == "--port") {
            o.port = arguments[++i];
        } else if (a == "--board") {
            o.board = arguments[++i];
        } else if (a == "--bdl") {
            o.bdlFiles.push_back(arguments[++i]);
        } else if (a == "--driver-dir") {
            o.driverDir = arguments[++i];
        } else if (a == "--device") {
            o.device = arguments[++i];
        } else if (a == "--key-file") {
            o.keyFile = arguments[++i];
        } else if (a == "--baud") {
            const std::string& text = arguments[++i];
            auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), o.baud);
            // The end pointer must reach the end of the text, so "9600x" is refused although its
            // digits parse. Both limits are themselves allowed.
            if (text.empty() || ec != std::errc() || at != text.data() + text.size() || o.baud < 1200 ||
                o.baud > 4000000)
                return "--baud takes a rate in baud (1200 to 4000000)";
        } else if (a == "--start") {
            if (!ParseHex(arguments[++i], o.start))
                return "--start takes a hex word address";
            o.startGiven = true;
        } else if (a == "--pins") {
            const std::string& list = arguments[++i];
            // The loop still runs when from equals the size, so an empty last code is seen and
            // refused. For "1A,2B" the codes start at 0 and 3, and from then becomes 6, past the
            // size of 5, which ends the loop. "1A," gives an empty code at 3 and so the error.
            for (size_t from = 0; from <= list.size();) {
                // Without a further comma find returns npos; the minimum turns that into the end
                // of the list, so that comma + 1 does not wrap round to 0 and start over.
                const size_t comma = std::min(list.find(',', from), list.size());
                const std::string code = list.substr(from, comma - from);
                from = comma + 1;
                uint32_t value = 0;
                // The range is tested before the narrowing below, which would otherwise cut 12345
                // to 2345 without notice.
                if (!ParseHex(code, value) || value > 0xFFFF)
                    return "--pins takes hex pin codes separated by commas";
                o.pins.push_back(static_cast<uint16_t>(value));
            }
        } else if (a == "--dual") {
            o.dual = true;
        } else if (a == "--single-bit") {
            o.singleBit = true;
        } else if (a == "--nand-boot") {
            o.nandBoot = true;
        } else if (a == "--yes") {
            o.answers.yes = true;
        } else if (a == "--allow-security-bit") {
            // Kept apart from the general yes, since this change to the chip cannot be undone and
            // has to be allowed by its own option.
            o.answers.securityBit = true;
        } else if (a.starts_with("-")) {
            return "unknown option " + a;
        } else {
            // TARGET and IMAGE may stand between options; just their order relative to each other
            // counts.
            positional.push_back(a);
        }
    }
    const bool needsImage = o.command == "program" || o.command == "verify";
    // The count must match exactly, so an image given to erase or blank is an error and is not
    // silently ignored.
    if (positional.size() != (needsImage ? 2u : 1u))
        return o.command + (needsImage ? " needs a TARGET and an IMAGE" : " needs a TARGET");
    o.target = qor::ParseProgrammingTarget(positional[0]);
    if (o.target == qor::ProgrammingTarget::None)
        return "unknown target " + positional[0];
    if (needsImage)
        o.image = positional[1];
    // A board can stand in for the chip, because its definition brings a profile. The port has no
    // such substitute.
    if ((o.chip.empty() && o.board.empty()) || o.port.empty())
        return o.command + " needs --chip (or --board) and --port";
    if (!o.device.empty() && o.driverDir.empty())
        return "--device needs --driver-dir";
    if (!o.bdlFiles.empty() && o.board.empty())
        return "--bdl needs --board";
    return std::nullopt;
}

// Gives the drivers the device the options name; false with the reason.
bool SelectDevice(qor::FlashDriverSet& set, const Options& o, const qor::TargetProfile& profile, std::string& error) {
    namespace T = qor::ProgrammingTarget;
    // No named device is not an error: the drivers keep the state they have, which may already
    // come from the board definition.
    if (o.device.empty())
        return true;
    // The QSPI targets have their own lookup and two separate drivers, and only they use the dual
    // and single-bit settings.
    if (o.target == T::Qspi || o.target == T::MpQspi) {
        const qor::FlashDeviceEntry* entry = set.Catalog().FindQspiDevice(o.device);
        if (!entry) {
            error = "no QSPI device " + o.device + " in " + o.driverDir;
            return false;
        }
        (o.target == T::Qspi ? set.QspiDriver() : set.MpQspiDriver()).SelectDevice(entry, o.dual, o.singleBit);
        return true;
    }
    // A matching name is not enough. An entry of another kind, or a parallel one without a
    // description, is passed over and the search goes on, so the first usable entry of that name
    // wins.
    for (const qor::FlashDeviceEntry& entry : set.Catalog().Entries()) {
        if (entry.name != o.device)
            continue;
        if (entry.kind == qor::FlashDeviceKind::Parallel && entry.parallel) {
            set.ParallelDriver().UseDescription(*entry.parallel);
            return true;
        }
        if (entry.kind == qor::FlashDeviceKind::Serial) {
            // Pin codes are asked for only once a serial entry has matched, so a parallel device
            // can be named without them.
            if (o.pins.empty()) {
                error = "a serial device needs --pins";
                return false;
            }
            return set.SerialDriver().SetDevice({o.pins, {}}, entry.serial, profile.Cpu(), error);
        }
    }
    error = "no device " + o.device + " for this target in " + o.driverDir;
    return false;
}

// The board of --board from the --bdl files, then the installation's configuration folder;
// null after saying why.
const qor::BoardDefinition* FindBoard(qor::BoardList& boards, const Options& o) {
    // Messages from the given files and from the folder gather here and are printed together, even
    // when the board is found.
    std::string messages;
    for (const std::string& file : o.bdlFiles)
        boards.ReadBdlFile(file, messages);
    // The configuration folder is scanned only if the given files lack the board, so a definition
    // named on the command line comes before an installed one.
    if (!boards.FindBoard(o.board)) {
        const std::string config = qor::DiscoverInstallFolders(qor::ExecutablePath()).config;
        if (!config.empty())
            boards.ScanFolder(config, messages);
    }
    std::cerr << ConsoleLines(messages);
    // Looked up again because the scan may have added it. The pointer comes from the caller's
    // list, so the list must stay alive as long as the board is used.
    const qor::BoardDefinition* board = boards.FindBoard(o.board);
    if (!board)
        std::cerr << "qorflash: no board definition " << o.board << "\n";
    return board;
}

// The board's device for the target; its catalogue is that of --driver-dir.
bool SelectBoardDevice(qor::FlashDriverSet& set, const qor::BoardDefinition& board, const Options& o,
                       std::string& error) {
    namespace T = qor::ProgrammingTarget;
    // Targets whose board devices are looked up in the flash-device descriptions. The others,
    // plain embedded or RAM for example, work with a board and no driver folder.
    const bool described = o.target == T::Qspi || o.target == T::MpQspi || o.target == T::EmbeddedParallel ||
                           o.target == T::Parallel || o.target == T::EmbeddedSerial || o.target == T::Serial;
    if (described && o.driverDir.empty()) {
        error = "--board needs --driver-dir for the board's devices";
        return false;
    }
    return qor::SelectBoardDevices(set, board, o.target, error);
}

// One block per board: its name and file, the profile, the memories and the user defines.
int DumpBoards(const std::vector<std::string>& files) {
    if (files.empty())
        return UsageError("bdl-dump needs a FILE");
    qor::BoardList boards;
    std::string messages;
    bool readable = true;
    for (const std::string& file : files) {
        if (file.starts_with("-"))
            return UsageError("unknown option " + file);
        // The messages of all files share one string, so the length before the read marks where
        // this file's part begins.
        const size_t before = messages.size();
        // A result of 0 alone does not make a file unreadable; its first new message must also
        // start with these 15 characters. If nothing was added, the comparison is with an empty
        // rest and does not match.
        if (boards.ReadBdlFile(file, messages) == 0 && messages.compare(before, 15, "Unable to read ") == 0)
            readable = false;
    }
    bool rejected = false;
    for (const auto& board : boards.Boards()) {
        std::cout << "[" << board->name << "] " << board->fileName;
        if (!board->legacyName.empty())
            std::cout << " legacy " << board->legacyName;
        if (board->duplicateName)
            std::cout << " (duplicate name)";
        if (board->hasErrors)
            std::cout << " (errors)";
        std::cout << "\n  Profile: " << qor::FormatTargetProfile(board->profile) << "\n";
        std::string memories = ConsoleLines(board->DescribeMemories());
        // Indents the lines after the first; the first gets its two spaces when printed. "a\nb"
        // comes out as two lines, both indented.
        qor::ReplaceAll(memories, "\n", "\n  ");
        if (!memories.empty())
            std::cout << "  " << memories << "\n";
        // Three states are kept apart: a setting that the board leaves unset prints nothing, which
        // differs from an explicit OFF.
        if (board->security != qor::BoardYesNo::Unset)
            std::cout << "  SECURITY=" << (board->security == qor::BoardYesNo::Yes ? "ON" : "OFF") << "\n";
        if (board->usbCrystal != qor::BoardYesNo::Unset)
            std::cout << "  USBCRYSTAL=" << (board->usbCrystal == qor::BoardYesNo::Yes ? "ON" : "OFF") << "\n";
        if (!board->userDefines.empty())
            std::cout << "  User defines: " << qor::JoinStrings(board->userDefines, ", ") << "\n";
        rejected = rejected || board->hasErrors;
    }
    // Sends the board blocks out ahead of the messages, so the two do not mix when both streams
    // end at the same place.
    std::cout.flush();
    std::cerr << ConsoleLines(messages);
    // An unreadable file outranks rejected lines: with both, the status is 2. The boards of the
    // other files have been printed by then.
    if (!readable)
        return 2;
    // Any message gives 1, even if no listed board is marked with errors.
    return rejected || !messages.empty() ? 1 : 0;
}

// Loads the image and takes its start as the programmer dialog does: an image that carries its
// own start goes there, and --start, which would send it elsewhere, is refused.
bool LoadImage(qor::FlashDriverSet& set, Options& o, std::string& error) {
    // Receives what the loader found out about the file, its warning and its own start. The check
    // of the key later reads the image itself from the driver set.
    qor::ProgrammingImageFile file;
    if (!qor::LoadProgrammingImage(set, o.image, file, error))
        return false;
    if (!file.warning.empty())
        std::cerr << "qorflash: " << o.image << ": " << file.warning << "\n";
    if (file.ownStart) {
        // Tests whether the option was given, not its value, so even a --start equal to the
        // image's own address is refused.
        if (o.startGiven) {
            error = "--start applies to raw binaries only: " + o.image + " carries its own start address " +
                    qor::HexToString(*file.ownStart);
            return false;
        }
        // From here on this is the start address for the key check and for the operation, so both
        // must come after loading.
        o.start = *file.ownStart;
    }
    return true;
}

// The project key from its file; the key text is never echoed, whatever is wrong with it.
bool CheckKey(qor::FlashDriverSet& set, const Options& o, std::string& error) {
    std::string text;
    // The read is limited to 4096 bytes, so a wrong file named by mistake is not taken in whole.
    if (!qor::ReadWholeFile(o.keyFile, 4096, text, error))
        return false;
    // Only the first line is parsed. Without a line end find_first_of gives npos, and substr then
    // takes the whole text.
    const size_t end = text.find_first_of("\r\n");
    qor::Key128 key;
    const bool parsed = key.Parse(std::string_view(text).substr(0, end));
    // Overwrites the text as soon as it has been parsed and before the result is tested, so this
    // happens for a bad key as well.
    std::fill(text.begin(), text.end(), '\0');
    if (!parsed) {
        error = o.keyFile + ": not a key";
        return false;
    }
    std::string message;
    // Checks against the image words held by the driver set, with the start address that LoadImage
    // settled. A mismatch leaves its reason in message.
    if (qor::CheckFirmwareAesKey(key, set.Image().Words(), o.nandBoot, message, o.start))
        return true;
    error = ConsoleLines(message);
    return false;
}

int RunOperation(const std::vector<std::string>& arguments, const std::string& command) {
    Options o;
    // Must be set before parsing, since ParseOptions decides from the command whether an image is
    // required and names the command in its errors.
    o.command = command;
    if (std::optional<std::string> problem = ParseOptions(arguments, o))
        return UsageError(*problem);
    // Declared out here because board points to a definition obtained from this list and is used
    // further down.
    qor::BoardList boards;
    const qor::BoardDefinition* board = nullptr;
    if (!o.board.empty()) {
        board = FindBoard(boards, o);
        if (!board)
            return 2;
    }
    // Starts from a copy of the board's profile, or from an empty one, and then reads --chip into
    // it. This is how the option takes precedence over the board. A value returned by
    // ParseTargetProfile means that the text was not accepted.
    qor::TargetProfile profile = board ? board->profile : qor::TargetProfile();
    if (!o.chip.empty() && qor::ParseTargetProfile(profile, o.chip).has_value())
        return UsageError("cannot read the target profile " + o.chip);
    qor::FlashDriverSet set;
    std::string error;
    if (!o.driverDir.empty()) {
        std::string messages;
        // The result is not tested: problems in some descriptions are printed, and the run goes on
        // with the devices that could be read. If the wanted one is absent, the selection below
        // fails.
        set.ScanTdfFolder(o.driverDir, messages);
        std::cerr << ConsoleLines(messages);
    }
    // A named device replaces the board's choice. Without one, the board's devices are set here
    // and SelectDevice then returns at once.
    if (board && o.device.empty() && !SelectBoardDevice(set, *board, o, error)) {
        std::cerr << "qorflash: " << error << "\n";
        return 2;
    }
    if (!SelectDevice(set, o, profile, error)) {
        std::cerr << "qorflash: " << error << "\n";
        return 2;
    }
    if (!o.image.empty() && !LoadImage(set, o, error)) {
        std::cerr << "qorflash: " << ConsoleLines(error) << "\n";
        return 2;
    }
    // Comes after loading and before the port is opened, so a wrong key ends the run before the
    // device is touched. It counts as a failed check with status 1, not as bad input with 2.
    if (!o.keyFile.empty() && !CheckKey(set, o, error)) {
        std::cerr << "qorflash: " << error << "\n";
        return 1;
    }
    set.SetTarget(o.target);

    // The link below uses this object's opener through a reference, so it has to be declared first
    // and outlive the link.
    const qor::PortChoice port = qor::ChoosePort(o.port);
    qor::ConsolePrompt prompt(std::cerr);
    qor::MonotonicClock clock;
    qor::MSComm link(*port.opener, prompt, clock);
    // Both results are declared outside the block because they are needed after the context has
    // been destroyed.
    bool started = false;
    bool succeeded = false;
    {
        // The context lives in a block of its own, so it is gone before the link that it uses is
        // closed.
        qor::ConsoleFlashIf context(link, profile, port.number, o.baud, o.answers, o.start, std::cout, std::cerr);
        // Progress is left out when standard error goes to a file or a pipe, which keeps such
        // output to messages.
        if (::isatty(STDERR_FILENO))
            context.ShowProgressOn(clock);
        // Set up before the operation starts, so that Ctrl+C is already handled during its first
        // step.
        qor::ConsoleFlashIf::CatchInterrupt();
        // The last branch stands for blank: Run lets only these four commands through. Program and
        // verify work with the loaded image and can give a reason for not starting; the other two
        // take no error string.
        if (command == "program")
            started = set.ProgramDevice(context, error);
        else if (command == "verify")
            started = set.VerifyDevice(context, error);
        else if (command == "erase")
            started = set.EraseDevice(context);
        else
            started = set.BlankCheckDevice(context);
        // Having started is not success; the outcome is in the context's status codes. They are
        // read here because the context ends with this block.
        succeeded = started && qor::IsSuccessfulFlashResult(context.StatusCode(), context.CustomStatus());
    }
    link.Close(false);
    // The reason is printed only for an operation that did not start.
    if (!started && !error.empty())
        std::cerr << "qorflash: " << ConsoleLines(error) << "\n";
    return succeeded ? 0 : 1;
}

int Run(int argc, char** argv) {
    if (argc < 2)
        return UsageError("a command is needed");
    const std::string command = argv[1];
    // The test of argc above guarantees that argv + 2 is at most argv + argc, so a command without
    // arguments gives an empty vector.
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "-h" || command == "--help") {
        std::cout << Usage;
        return 0;
    }
    if (command == "devlist")
        return DeviceList(arguments);
    if (command == "bdl-dump")
        return DumpBoards(arguments);
    if (command == "program" || command == "verify" || command == "erase" || command == "blank")
        return RunOperation(arguments, command);
    return UsageError("unknown command " + command);
}

} // namespace

// The status from Run passes through ExitStatusAfterOutput, which has the last word on what the
// process returns.
int main(int argc, char** argv) {
    return qor::cli::ExitStatusAfterOutput("qorflash", Run(argc, argv));
}

// The link step of a program build: the Kyvbind command that carries the active configuration's
// whole link set-up (objects and libraries, output formats, sealing and DFU, the words patched
// into the image header and the start-up code's configuration data, segment placements and
// definitions), the run of Kyvbind in the output folder, and the judging of what it printed.
//
// The command is a list of argv entries, one per option or file, each with its $(NAME)
// references expanded on its own: no project text (a name, a path, a user variable) can ever add
// an option of its own. The AES key never goes on the command line; it reaches Kyvbind through
// a response file only the user may read, deleted after the run.
#pragma once
#include "buildsys/FirmwareImage.h"
#include "buildsys/QspiCatalog.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class BuildHost;

// Where the link places the data the configuration does not fix.
struct LinkPlacement {
    int32_t xdataStart = -1;    // -1: "Locate XDATA after CODE"
    int32_t stackTop = 0;       // 0: the stack is given by its size
    int32_t idataStart = -1;    // -1: "Auto Locate", the chip's internal RAM start
    int32_t codeHighStart = -1; // -1: "Auto Locate"
};

// What the link needs beyond the build host and the configuration.
struct LinkStepTarget {
    TargetProfile profile;
    std::string programFolder;                // the installation's program folder, ending with '/'
    FirmwareImageInfo embeddedImage;          // what the embedded image's header said
    const BoardQspiSettings* board = nullptr; // the configuration's board definition; null: none
    QspiCatalogIf* qspiCatalog = nullptr;     // null: no device programming, no QSPI NOR words
};

struct LinkerCommand {
    std::vector<std::string> argv;
    // The index of the AES key option in argv, or npos when the image is not sealed.
    size_t keyIndex = std::string::npos;
    std::string outputFolder;
    std::string imagePath;
    // False when an argument could not be expanded; `error` says why.
    bool valid = true;
    std::string error;
};

// The command as messages show it: the key option as "-A<hidden>".
std::string LinkerCommandText(const LinkerCommand& command);

// True when the path names an entry of the build's link-first list.
bool IsLinkFirst(const BuildHost& host, const std::string& path);

// Builds the command. Information and warning lines about the set-up go to the build log,
// warnings about the QSPI set-up to `output`. In trace mode the binary files of earlier builds
// are deleted here, each one reported.
LinkerCommand BuildLinkerCommand(BuildHost& host, const LinkStepTarget& target, const LinkPlacement& placement,
                                 std::vector<std::string>& output);

// Builds the command, deletes the old image and map, runs Kyvbind in the output folder and
// judges its output, which is appended to `output`: a line beginning "!W" is a warning, every
// other line fails the link and gets "!E " in front unless it begins with "_" (the names of
// undefined symbols Kyvbind lists under its error). A run that did not end with exit status 0
// fails too. After a failure the image is deleted.
bool RunLinker(BuildHost& host, const LinkStepTarget& target, const LinkPlacement& placement,
               std::vector<std::string>& output);

} // namespace qor

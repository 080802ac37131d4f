// What a project debug session reads of the open project: the active configuration's target,
// image, stacks, key and options, its board's flash and QSPI entries, and the project's trap
// configuration.
#pragma once
#include "debug/session/DebugSessionSettings.h"

#include <string>

namespace qor {

class BoardList;
class ProjectFileList;
struct ProjectConfiguration;

// Whether the project builds C code (a C source it does not leave out); a project of assembler
// sources alone keeps no XDATA stack.
bool ProjectHasCSources(const ProjectFileList& files);

// `imagePath` is the configuration's HEX image (the map and debug file lie beside it; the map
// gives the XDATA stack's top when it names one),
// `projectFolder` the folder the debug file names its sources relative to. A key text that
// does not read leaves the key all zero, so nothing is compared with the fuses. The board is
// looked up in `boards` (null: none known) by the configuration's board name; without it the
// QSPI SRAM word takes the default timing.
DebugSessionSettings ProjectSessionSettings(const ProjectConfiguration& config, const std::string& imagePath,
                                            const std::string& projectFolder, const TrapSettings& traps,
                                            const BoardList* boards = nullptr);

} // namespace qor

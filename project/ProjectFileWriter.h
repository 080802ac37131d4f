// The order in which the project file is written: the project-wide sections, then one block per
// configuration (the current one from its sections, every other one copied line for line from
// the file as last read), then "[END]". The lines of each section come formatted from the
// project's save; this writer decides only headers, order and which sections are left out.
#pragma once
#include "project/ProjectFileText.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qor {

// The project-wide sections, each as the lines that follow its header.
struct ProjectWideSections {
    std::string currentConfig;
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> projectTree;
    std::vector<std::string> fileTree;
    std::vector<std::string> windows;
    std::vector<std::string> wyxBreakpoints;
    std::vector<std::string> breakpoints;
    std::vector<std::string> watch;                // empty expressions are left out
    std::array<std::string, 2> marker{"-1", "-1"}; // TAG A, TAG B
};

// The current configuration's block, each section as the lines that follow its header.
struct ConfigurationSections {
    std::string name;
    std::string targetDir;
    std::array<std::string, 2> target;
    std::string os{"\"\""};
    std::vector<std::string> ignored;
    std::array<std::string, 9> map;
    std::string hex;
    std::array<std::string, 2> path;       // library folder 0, include folder 0
    std::vector<std::string> includePaths; // folders 1 and on; no section when empty
    std::vector<std::string> libraryPaths; // folders 1 and on; no section when empty
    std::vector<std::string> libraries;
    std::array<std::string, 4> optimize;
    std::vector<std::string> userVars;
    std::string embed;
    std::string trace;
    std::array<std::string, 3> createLib;
    std::array<std::string, 3> binary;
    std::string aesKeyText; // written as "Key=" and the text; no section when empty
    std::optional<std::string> fuses;
    std::optional<std::string> debugOption;
    std::vector<std::string> quickWatchHistory;
    std::vector<std::string> findHistory;
    std::vector<std::string> replaceHistory;
    std::optional<std::array<std::string, 3>> trap;
};

// The whole file. `configurationNames` gives the order of the blocks; a name without a block in
// `previous` (and not current) has nothing to copy and is left out.
std::vector<std::string> ProjectFileLines(const ProjectWideSections& project, const ConfigurationSections& current,
                                          const std::vector<std::string>& configurationNames,
                                          const ProjectFileText& previous);

// The file of an exported configuration: the name, the files, empty window, breakpoint and watch
// sections, and the one configuration block, without histories and without [TRAP] when the
// block has none.
std::vector<std::string> ExportedProjectFileLines(const std::string& name, const std::vector<std::string>& files,
                                                  const ConfigurationSections& configuration);

} // namespace qor

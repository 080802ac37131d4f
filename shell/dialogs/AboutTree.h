// What the About box's tree shows: the "Binary Files" of the installation (the linker, the
// program itself and the programs of the tools folder), each with its version and date, and one
// "Libraries (folder)" item per library folder of the current configuration with its lib*.a
// files. Built without windows; the dialog only copies it into its tree control.
#pragma once
#include <string>
#include <vector>

namespace qor {

struct AboutTreeItem {
    std::string text;
    std::vector<AboutTreeItem> children;
};

struct AboutTreeInputs {
    std::string linkerPath;  // the installation's kyvbind
    std::string programPath; // the running program
    std::string toolsFolder; // may be missing
    // The configuration's library folders, absolute.
    std::vector<std::string> libraryFolders;
};

// "name Vversion (YYYY-MM-DD hh:mm)" in local time, without " V..." when the file carries no
// version block, or "name (File Not Found)" when it cannot be read.
std::string AboutFileItemText(const std::string& path);
// As a file item, the version taken from a first line ".version NNNN" as "V<N>.<NNN>".
std::string AboutLibraryItemText(const std::string& path);

// The two kinds of root items, in order. Tools and libraries are listed sorted by name (folder
// order means nothing on this system), libraries ignoring case.
std::vector<AboutTreeItem> BuildAboutTree(const AboutTreeInputs& inputs);

// "Qorlan-C Version %s" with the program's version.
std::string AboutVersionText(const std::string& format, const std::string& version);

} // namespace qor

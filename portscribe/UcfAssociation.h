// Portscribe as the program that opens .ucf files, the freedesktop way: a MIME type for
// "*.ucf" in the user's shared MIME database, a desktop entry that runs Portscribe on the file,
// and Portscribe as the type's default application. The result codes keep the program's own
// meaning, which the File menu reads: 0 complete, -1 and -2 not registered (-1 the MIME type,
// -2 another default application), lower codes registered but different (-3 no desktop entry,
// -4 a desktop entry without its Exec line, -5 an entry that runs another program or icon).
#pragma once
#include "platform/Prompt.h"

#include <string>
#include <vector>

namespace qor::portscribe {

// The desktop database tools; tests record the calls instead.
class DesktopToolsIf {
public:
    virtual ~DesktopToolsIf() = default;
    // Runs the program (an absolute path) with the arguments; true when it succeeded.
    virtual bool Run(const std::vector<std::string>& argv) = 0;
};

// Runs the tools as outside programs (argv, no shell), with the prompt's ESC poll.
class ProcessDesktopTools : public DesktopToolsIf {
public:
    explicit ProcessDesktopTools(PromptIf& prompt) : prompt_(prompt) {}
    bool Run(const std::vector<std::string>& argv) override;

private:
    PromptIf& prompt_;
};

struct UcfAssociationPlaces {
    std::string dataHome;    // $XDG_DATA_HOME, ending with '/'
    std::string configHome;  // $XDG_CONFIG_HOME, ending with '/'
    std::string programPath; // the portscribe program
    std::string iconPath;    // its icon file
};

// The places of the current user and program (the XDG defaults under $HOME where unset).
UcfAssociationPlaces CurrentUcfAssociationPlaces(const std::string& programPath, const std::string& iconPath);

inline constexpr const char* UcfMimeType = "application/x-kelvo-ucf";
inline constexpr const char* PortscribeDesktopFile = "kelvo-portscribe.desktop";

// With registerIt, writes the association and returns 0 or the code of the first failure;
// without, checks it and returns 0 when it is complete and exact.
int UcfAssociation(bool registerIt, const UcfAssociationPlaces& places, DesktopToolsIf& tools);
// Removes the MIME type, the desktop entry and the default; 0, or -1 when one of them stays.
int RemoveAssociation(const UcfAssociationPlaces& places, DesktopToolsIf& tools);

// The Exec value that runs the program on one file, quoted as desktop entries want it.
std::string DesktopExecLine(const std::string& programPath);

} // namespace qor::portscribe

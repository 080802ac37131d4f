// The update check: the maker's server holds one text list of installer versions; the check
// downloads it, picks the lines of its own installer, compares their versions with the installed
// one and offers to open the download location of the newest. A version the user chose to skip
// is not offered by the silent check at start-up, but an explicit check offers it again.
//
// List lines: "VERSION|product|version|location" (the location may hold further '|'); any other
// line is a note, and notes right after an offered version line are shown with the offer.
// Versions compare as dotted numbers, so 1.10 is newer than 1.9. Only "https://" locations are
// offered: a version line with any other location is passed over, because the offer hands the
// location to the desktop's opener and the list comes from the network.
#pragma once
#include "platform/HttpClient.h"
#include "shell/menus/FolderMenu.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class PromptIf;
class SettingsStore;

// Results of UpdateChecker::FetchVersionList.
enum UpdateResult : int {
    UpdateNotOpened = 0,     // the transfer could not be set up
    UpdateNotConfigured = 1, // server, path or product id empty: nothing was tried
    UpdateNoConnection = 2,
    UpdateNoData = 3,
    UpdateNoProduct = 4, // no version line names the product
    UpdateNotNewer = 5,  // the newest on the server is not newer than the installed one
    UpdateSkipped = 6,   // the newest equals the skipped version (silent check)
    UpdateOffer = 8,
};

// < 0, 0 or > 0 as a is older than, equal to or newer than b: dot-separated parts, each by its
// leading number, then by the text after it; a missing part is older than any; empty is oldest.
int CompareVersions(std::string_view a, std::string_view b);

// The lines of a version list: a line ends at the first CR of the remaining text, or at the first
// LF when no CR remains; CR LF is one end; the text after the last end is a last line.
std::vector<std::string> SplitVersionListLines(std::string_view text);

class UpdateChecker {
public:
    std::string userAgent;
    std::string server; // host name, or a location base with its scheme ("https://host:port")
    std::string productId;
    std::string displayPrefix;
    std::string path;
    std::string installedVersion;
    std::string skippedVersion;
    std::string newestVersion;
    std::string newestLocation;
    std::vector<std::string> offerLines;

    // The list's full location: server (with "https://" in front when it has no scheme) + path.
    std::string ListLocation() const;
    // Downloads the list through http and decides; one of UpdateResult.
    int FetchVersionList(bool interactive, HttpFetchIf& http);
    // The decision over a list already downloaded.
    int ReadVersionList(std::string_view text, bool interactive);
    // Shows the offer; true when the user chose to skip the version (No). Yes opens the newest
    // location with the desktop's opener.
    bool PromptUpdate(PromptIf& prompt, const LaunchFunction& launch) const;
    // The offer's text.
    std::string OfferText() const;
};

struct UpdateCheckParts {
    PromptIf& prompt;
    // The per-user profile: "Settings" / "InstallerSkip" is read and written here.
    SettingsStore& profile;
    HttpFetchIf& http;
    LaunchFunction launch;
    // From the installation's machine-wide settings; empty when not recorded.
    std::string installedVersion;
    std::string server;
};

// The machine-wide settings file's "InstallerVersion" and "UpdateServer" of section "Qorlan";
// both empty when the file is missing or cannot be read.
void ReadMachineUpdateValues(const std::string& machineSettingsFile, std::string& installedVersion,
                             std::string& server);

// The whole check; interactive for Help > "Check for Update now" (every outcome in a message
// box), silent for the timer at start. True when an update was offered.
bool CheckForUpdate(bool interactive, UpdateCheckParts& parts);

} // namespace qor

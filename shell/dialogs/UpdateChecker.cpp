// The update check; see UpdateChecker.h.
#include "shell/dialogs/UpdateChecker.h"

#include "platform/Prompt.h"
#include "platform/SettingsStore.h"

namespace qor {

namespace {

constexpr size_t MaxOfferLinesShown = 21;

// One dot-separated part: its leading decimal number (compared without limits of width), then the
// rest as text.
int ComparePart(std::string_view a, std::string_view b) {
    auto digits = [](std::string_view s) {
        size_t n = 0;
        while (n < s.size() && s[n] >= '0' && s[n] <= '9')
            ++n;
        return n;
    };
    const size_t da = digits(a), db = digits(b);
    std::string_view na = a.substr(0, da), nb = b.substr(0, db);
    while (na.size() > 1 && na[0] == '0')
        na.remove_prefix(1);
    while (nb.size() > 1 && nb[0] == '0')
        nb.remove_prefix(1);
    if (na.size() != nb.size())
        return na.size() < nb.size() ? -1 : 1;
    if (const int c = na.compare(nb))
        return c;
    return a.substr(da).compare(b.substr(db));
}

} // namespace

int CompareVersions(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty())
        return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    for (;;) {
        const size_t ea = a.find('.'), eb = b.find('.');
        if (const int c = ComparePart(a.substr(0, ea), b.substr(0, eb)))
            return c < 0 ? -1 : 1;
        if (ea == std::string_view::npos || eb == std::string_view::npos)
            return ea == eb ? 0 : (ea == std::string_view::npos ? -1 : 1);
        a.remove_prefix(ea + 1);
        b.remove_prefix(eb + 1);
    }
}

std::vector<std::string> SplitVersionListLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t end = text.find('\r');
        size_t skip = 1;
        if (end == std::string_view::npos)
            end = text.find('\n');
        else if (end + 1 < text.size() && text[end + 1] == '\n')
            skip = 2;
        if (end == std::string_view::npos) {
            lines.emplace_back(text);
            break;
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + skip);
    }
    return lines;
}

std::string UpdateChecker::ListLocation() const {
    if (server.find("://") != std::string::npos)
        return server + path;
    return "https://" + server + path;
}

int UpdateChecker::FetchVersionList(bool interactive, HttpFetchIf& http) {
    if (server.empty() || path.empty() || productId.empty())
        return UpdateNotConfigured;
    newestVersion.clear();
    newestLocation.clear();
    offerLines.clear();
    std::string body, error;
    switch (http.Get(ListLocation(), body, error)) {
    case HttpFetchResult::Ok:
        break;
    case HttpFetchResult::NotOpened:
        return UpdateNotOpened;
    case HttpFetchResult::NoConnection:
        return UpdateNoConnection;
    case HttpFetchResult::RequestFailed:
        return UpdateNoData;
    }
    if (body.empty())
        return UpdateNoData;
    return ReadVersionList(body, interactive);
}

int UpdateChecker::ReadVersionList(std::string_view text, bool interactive) {
    newestVersion.clear();
    newestLocation.clear();
    offerLines.clear();
    bool collectNotes = false;
    for (const std::string& line : SplitVersionListLines(text)) {
        const size_t bar1 = line.find('|');
        const size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
        const size_t bar3 = bar2 == std::string::npos ? bar2 : line.find('|', bar2 + 1);
        if (bar3 == std::string::npos || line.compare(0, bar1, "VERSION") != 0) {
            if (collectNotes && !line.empty())
                offerLines.push_back(line);
            continue;
        }
        collectNotes = false;
        const std::string product = line.substr(bar1 + 1, bar2 - bar1 - 1);
        const std::string version = line.substr(bar2 + 1, bar3 - bar2 - 1);
        const std::string location = line.substr(bar3 + 1);
        if (product != productId || location.compare(0, 8, "https://") != 0)
            continue;
        if (newestVersion.empty() || CompareVersions(newestVersion, version) < 0) {
            newestVersion = version;
            newestLocation = location;
        }
        if (CompareVersions(version, installedVersion) > 0) {
            collectNotes = true;
            offerLines.push_back((displayPrefix.empty() ? productId + " V" : displayPrefix) + version);
        }
    }
    if (!offerLines.empty()) {
        if (interactive)
            return UpdateOffer;
        if (CompareVersions(newestVersion, installedVersion) > 0 && newestVersion != skippedVersion)
            return UpdateOffer;
    }
    if (newestVersion.empty())
        return UpdateNoProduct;
    return newestVersion == skippedVersion ? UpdateSkipped : UpdateNotNewer;
}

std::string UpdateChecker::OfferText() const {
    std::string text = "An update for " + productId + " is available : \r\n\r\n";
    for (size_t i = 0; i < offerLines.size(); ++i) {
        if (i == MaxOfferLinesShown) {
            text += "...and some more\r\n";
            break;
        }
        text += offerLines[i] + "\r\n";
    }
    return text + "\r\nOpen Download Window now?\r\nPress NO to skip this version.";
}

bool UpdateChecker::PromptUpdate(PromptIf& prompt, const LaunchFunction& launch) const {
    if (offerLines.empty())
        return false;
    switch (prompt.MessageBox(OfferText(), "Update Available", PromptButtons::YesNoCancel, PromptIcon::Question)) {
    case PromptYes:
        launch({"xdg-open", newestLocation});
        return false;
    case PromptNo:
        return true;
    default:
        return false;
    }
}

void ReadMachineUpdateValues(const std::string& machineSettingsFile, std::string& installedVersion,
                             std::string& server) {
    installedVersion.clear();
    server.clear();
    if (machineSettingsFile.empty())
        return;
    SettingsStore machine;
    std::vector<std::string> problems;
    if (!machine.Load(machineSettingsFile, problems))
        return;
    if (machine.TypeOf("Qorlan", "InstallerVersion") == SettingType::String)
        installedVersion = machine.GetString("Qorlan", "InstallerVersion", "");
    server = machine.GetString("Qorlan", "UpdateServer", "");
}

bool CheckForUpdate(bool interactive, UpdateCheckParts& parts) {
    UpdateChecker checker;
    checker.userAgent = "Qorlan Updater";
    checker.productId = "QorlanInstaller";
    checker.displayPrefix = "Qorlan Installer V";
    checker.installedVersion = parts.installedVersion;
    checker.skippedVersion = parts.profile.GetString("Settings", "InstallerSkip", "");
    checker.server = parts.server;
    checker.path = "/KelvoVersionInfo.txt";

    const int result = checker.FetchVersionList(interactive, parts.http);
    std::string message;
    switch (result) {
    case UpdateNoProduct:
        message = "No Updates for Qorlan Installer found on update server\r\n";
        break;
    case UpdateNotNewer:
    case UpdateSkipped:
        message = "There is currently no newer version for Qorlan Installer available\r\nBest version on server is: V" +
                  checker.newestVersion + "\r\n";
        break;
    case UpdateOffer:
        if (checker.PromptUpdate(parts.prompt, parts.launch))
            parts.profile.SetString("Settings", "InstallerSkip", checker.newestVersion);
        break;
    default:
        message = "Unable to connect to update server " + HttpLocationHost(checker.server) + "\r\n";
        break;
    }
    if (interactive && !message.empty())
        parts.prompt.MessageBox(message, "Qorlan Updater", PromptButtons::Ok, PromptIcon::Information);
    return result == UpdateOffer;
}

} // namespace qor

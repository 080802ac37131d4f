/*
 * Registers, checks and removes one MIME type for a user by keeping three files in step: a package
 * for the shared MIME database, a desktop entry and a default line in mimeapps.list. Register
 * writes the first two from the same builder functions that Check compares with, so changing a
 * builder makes existing registrations fail the check. Both stop at the first step that fails,
 * while RemoveAssociation carries on through its steps. The folders in places must end with '/',
 * as the path helpers only append to them.
 */
#include "portscribe/UcfAssociation.h"

#include "common/BoundedFileRead.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "platform/Process.h"

#include <cstdlib>
#include <filesystem>

namespace qor::portscribe {
namespace {

constexpr size_t MaxSmallFile = 1 << 20;
constexpr const char* DefaultsGroup = "[Default Applications]";

std::string MimePackagePath(const UcfAssociationPlaces& places) {
    return places.dataHome + "mime/packages/kelvo-ucf.xml";
}

std::string DesktopEntryPath(const UcfAssociationPlaces& places) {
    return places.dataHome + "applications/" + PortscribeDesktopFile;
}

std::string MimeAppsPath(const UcfAssociationPlaces& places) {
    return places.configHome + "mimeapps.list";
}

std::string MimePackage() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           UcfMimeType +
           "\">\n"
           "    <comment>KELVO USB Configuration File</comment>\n"
           "    <glob pattern=\"*.ucf\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string DesktopEntry(const UcfAssociationPlaces& places) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Portscribe\n"
           "Comment=KELVO USB Configuration File\n"
           "Exec=" +
           DesktopExecLine(places.programPath) +
           "\n"
           "Icon=" +
           places.iconPath +
           "\n"
           "MimeType=" +
           UcfMimeType +
           ";\n"
           "Terminal=false\n";
}

// A folder that cannot be created is not reported here, because the write that follows then fails
// and its result is returned.
bool WriteMadeFile(const std::string& path, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return ReplaceFileContents(path, text);
}

bool ReadSmallFile(const std::string& path, std::string& text) {
    std::string error;
    return ReadWholeFile(path, MaxSmallFile, text, error);
}

// The value of key in the group of a desktop-style file (lines "Key=value"), or none.
bool FindKey(const std::string& text, std::string_view group, std::string_view key, std::string& value) {
    std::vector<std::string> lines;
    AppendOutputLines(text, lines);
    bool inGroup = false;
    for (const std::string& line : lines) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == group;
            continue;
        }
        // The text before the first '=' must equal key exactly, case and blanks included; the
        // first match in the group wins.
        const size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos && line.compare(0, equals, key) == 0) {
            value = line.substr(equals + 1);
            return true;
        }
    }
    return false;
}

// The default application list with ours for the MIME type (added or replacing another).
std::string MimeAppsWith(const std::string& text, bool ours) {
    std::vector<std::string> lines;
    AppendOutputLines(text, lines);
    const std::string entry = std::string(UcfMimeType) + "=" + PortscribeDesktopFile;
    std::string out;
    bool inGroup = false;
    bool written = false;
    for (const std::string& line : lines) {
        if (!line.empty() && line.front() == '[') {
            // The group ends here without our entry, so it goes in before the next header; after
            // that header it would belong to another group.
            if (inGroup && ours && !written) {
                out += entry + "\n";
                written = true;
            }
            inGroup = line == DefaultsGroup;
        } else if (inGroup && HasPrefixNoCase(line, std::string(UcfMimeType) + "=")) {
            // Lines for the type in this group are dropped whatever application they name, so
            // adding does not leave two and removing leaves none. Other groups keep theirs.
            continue;
        }
        out += line + "\n";
    }
    // The list ended before the entry was written: inside the group it is simply appended,
    // otherwise the header comes first. An empty list thus becomes the header and one entry.
    if (ours && !written) {
        if (!inGroup)
            out += std::string(DefaultsGroup) + "\n";
        out += entry + "\n";
    }
    return out;
}

// Each tool runs after the file it has to index is written, and that write also creates the folder
// the tool is given. A failure returns at once and leaves the earlier files in place.
int Register(const UcfAssociationPlaces& places, DesktopToolsIf& tools) {
    if (!WriteMadeFile(MimePackagePath(places), MimePackage()) ||
        !tools.Run({"/usr/bin/update-mime-database", places.dataHome + "mime"}))
        return -1;
    std::string apps;
    ReadSmallFile(MimeAppsPath(places), apps);
    if (!WriteMadeFile(MimeAppsPath(places), MimeAppsWith(apps, true)))
        return -2;
    if (!WriteMadeFile(DesktopEntryPath(places), DesktopEntry(places)))
        return -3;
    if (!tools.Run({"/usr/bin/update-desktop-database", places.dataHome + "applications"}))
        return -4;
    return 0;
}

int Check(const UcfAssociationPlaces& places) {
    std::string package;
    if (!ReadSmallFile(MimePackagePath(places), package) || package != MimePackage())
        return -1;
    std::string apps;
    std::string application;
    if (!ReadSmallFile(MimeAppsPath(places), apps) || !FindKey(apps, DefaultsGroup, UcfMimeType, application) ||
        application != PortscribeDesktopFile)
        return -2;
    std::string entry;
    if (!ReadSmallFile(DesktopEntryPath(places), entry))
        return -3;
    std::string exec;
    if (!FindKey(entry, "[Desktop Entry]", "Exec", exec))
        return -4;
    // Exec was looked up only to tell a missing line (-4) from a different one. The whole text is
    // compared, so a moved program, another icon or an edit by hand gives -5.
    return entry == DesktopEntry(places) ? 0 : -5;
}

// A relative value counts as unset and falls back to HOME, which must be absolute as well;
// otherwise the result is empty. HOME=/home/u with .config gives /home/u/.config/.
std::string Folder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    std::string folder;
    if (value != nullptr && value[0] == '/') {
        folder = value;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/" + fallback;
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

bool ProcessDesktopTools::Run(const std::vector<std::string>& argv) {
    std::vector<std::string> output;
    return RunToolProcess({argv, "", DefaultToolTimeLimitMilliseconds}, output, prompt_).Succeeded();
}

std::string DesktopExecLine(const std::string& programPath) {
    // Inside the quotes '"', '`', '$' and '\' take a backslash; '%' is doubled as a field code
    // would otherwise start; and the desktop file's own string escapes double every backslash.
    std::string quoted = "\"";
    // For example /opt/a$b becomes "/opt/a\\$b" %f. A backslash needs four: one more to escape it
    // within the quotes, then both doubled for the file's string escapes.
    for (char c : programPath) {
        if (c == '\\') {
            quoted += "\\\\\\\\";
            continue;
        }
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\" %f";
}

UcfAssociationPlaces CurrentUcfAssociationPlaces(const std::string& programPath, const std::string& iconPath) {
    return {Folder("XDG_DATA_HOME", ".local/share"), Folder("XDG_CONFIG_HOME", ".config"), programPath, iconPath};
}

int UcfAssociation(bool registerIt, const UcfAssociationPlaces& places, DesktopToolsIf& tools) {
    return registerIt ? Register(places, tools) : Check(places);
}

int RemoveAssociation(const UcfAssociationPlaces& places, DesktopToolsIf& tools) {
    std::error_code error;
    bool removed = true;
    for (const std::string& path : {MimePackagePath(places), DesktopEntryPath(places)}) {
        // remove sets no error for a file that was already gone, so a missing file does not count
        // as a failure.
        std::filesystem::remove(path, error);
        removed = removed && !error && !std::filesystem::exists(path);
    }
    std::string apps;
    // The calls from here on stand left of && so that they run even after an earlier failure;
    // swapped, one file that stays would skip the rest. A list that cannot be read is passed over.
    if (ReadSmallFile(MimeAppsPath(places), apps))
        removed = ReplaceFileContents(MimeAppsPath(places), MimeAppsWith(apps, false)) && removed;
    removed = tools.Run({"/usr/bin/update-mime-database", places.dataHome + "mime"}) && removed;
    removed = tools.Run({"/usr/bin/update-desktop-database", places.dataHome + "applications"}) && removed;
    return removed ? 0 : -1;
}

} // namespace qor::portscribe

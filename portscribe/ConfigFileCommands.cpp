/*
 * Wraps the reading and writing of a configuration file with the file dialog, the remembered
 * folder and the recent-files list. The two dialog commands fill a request, leave the
 * configuration untouched on a cancel, and otherwise hand the chosen path to SaveConfig or
 * LoadConfig, which do the file work and update the recent list. The folder is stored after that,
 * and the commands differ in whether a failure still stores it.
 */
#include "portscribe/ConfigFileCommands.h"

#include "portscribe/UcfFile.h"

namespace qor::portscribe {
namespace {

constexpr const char* ConfigPathValue = "ConfigPath";

// The result ends in a slash whatever was stored. RememberFolderOf stores the folder without one,
// so "/a/b.ucf" is kept as "/a" and comes back as "/a/".
std::string RememberedFolder(const SettingsStore& settings) {
    std::string folder = settings.GetString(PortscribeSettingsSection, ConfigPathValue, "./");
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

void RememberFolderOf(SettingsStore& settings, const std::string& path) {
    const size_t slash = path.rfind('/');
    settings.SetString(PortscribeSettingsSection, ConfigPathValue,
                       slash == std::string::npos ? "./" : path.substr(0, slash));
}

} // namespace

bool SaveConfig(ConfigFileContext& context, const EditedConfig& config) {
    const bool saved = SaveConfigFile(config.path, config);
    // A failed write still enters the path in the list; only the return value tells the caller.
    context.recent.AddRecentFile(config.path);
    return saved;
}

bool SaveConfigAs(ConfigFileContext& context, EditedConfig& config) {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Save;
    request.title = "Save to Config-File...";
    request.filters = {{"KELVO USB Configuration Files", "*.ucf"}, {"All Files", "*.*"}};
    request.defaultExtension = "ucf";
    request.confirmOverwrite = true;
    // A configuration that has a file proposes it; a new one its name in the remembered folder.
    if (const size_t slash = config.path.rfind('/'); slash != std::string::npos) {
        request.folder = config.path.substr(0, slash + 1);
        request.fileName = config.path.substr(slash + 1);
    } else {
        request.folder = RememberedFolder(context.settings);
        request.fileName = config.path.empty() ? "New Configuration" : config.path;
    }
    const std::optional<std::string> chosen = context.chooser.ChooseFile(request);
    if (!chosen)
        return false;
    // SaveConfig writes to config.path, so the chosen path has to be in place first.
    config.path = *chosen;
    if (!SaveConfig(context, config))
        return false;
    RememberFolderOf(context.settings, *chosen);
    return true;
}

bool LoadConfig(ConfigFileContext& context, EditedConfig& config, const std::string& path) {
    const bool loaded = LoadConfigFile(config, context.prompt, path);
    context.recent.AddRecentFile(path);
    return loaded;
}

bool OpenRecentConfig(ConfigFileContext& context, EditedConfig& config, const std::string& path) {
    if (!LoadConfig(context, config, path))
        return false;
    RememberFolderOf(context.settings, path);
    return true;
}

bool OpenConfigFile(ConfigFileContext& context, EditedConfig& config) {
    FileChooserRequest request;
    request.title = "Load Config-File...";
    request.filters = {{"USB Desc Config Files", "*.ucf"}, {"All Files", "*.*"}};
    request.defaultExtension = "ucf";
    request.folder = RememberedFolder(context.settings);
    const std::optional<std::string> chosen = context.chooser.ChooseFile(request);
    if (!chosen)
        return false;
    const bool loaded = LoadConfig(context, config, *chosen);
    // Unlike OpenRecentConfig, this keeps the folder even when the load failed, so the next dialog
    // starts where the user last chose a file.
    RememberFolderOf(context.settings, *chosen);
    return loaded;
}

} // namespace qor::portscribe

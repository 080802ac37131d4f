// Saving a configuration under a name the user chooses, and opening one: the file dialogs, the
// remembered folder ("ConfigPath") and the recent-files list around the .ucf file itself.
#pragma once
#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "platform/SettingsStore.h"
#include "portscribe/ConfigRecord.h"
#include "portscribe/RecentFiles.h"

namespace qor::portscribe {

struct ConfigFileContext {
    FileChooserIf& chooser;
    PromptIf& prompt;
    SettingsStore& settings;
    RecentFiles& recent;
};

// Asks for a file and writes the configuration; true when it was chosen and written. The
// configuration takes the chosen path even when the writing then fails.
bool SaveConfigAs(ConfigFileContext& context, EditedConfig& config);

// Writes the configuration to its own path and puts it at the head of the recent files.
bool SaveConfig(ConfigFileContext& context, const EditedConfig& config);

// Asks for a file and loads it; false when the user cancels or the loading fails.
bool OpenConfigFile(ConfigFileContext& context, EditedConfig& config);

// Loads the file and puts it at the head of the recent files, whatever the outcome.
bool LoadConfig(ConfigFileContext& context, EditedConfig& config, const std::string& path);

// Loads a file of the recent-files menu; when that succeeds its folder is remembered.
bool OpenRecentConfig(ConfigFileContext& context, EditedConfig& config, const std::string& path);

} // namespace qor::portscribe

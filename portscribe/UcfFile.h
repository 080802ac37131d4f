// Saving and loading a configuration as a .ucf file. The caller puts the path at the head of
// the recent-files list after either call, whatever its outcome.
#pragma once
#include "platform/Prompt.h"
#include "portscribe/ConfigRecord.h"
#include "portscribe/UcfText.h"

#include <string>

namespace qor::portscribe {

// Writes the record under the section the path names; false (nothing shown) when the file
// cannot be written, and then an existing file is left as it was.
bool SaveConfigFile(const std::string& path, const EditedConfig& config);

enum class UcfFileStatus {
    Unreadable, // cannot be read, or shorter than 5 bytes: not worth a message
    ImportError,
    NoSection,
    Loaded,
};

struct UcfFileRead {
    UcfFileStatus status = UcfFileStatus::Unreadable;
    UcfReadResult content;
    std::string importError; // "<path>: <error> in Line <n>" for ImportError
};

UcfFileRead ReadConfigFile(const std::string& path);

// True when the file held a section and no error; then config holds the path and the record of
// the last section. A reading error is shown in an "Import-Error" box; every other failure is
// silent. On false config is unchanged.
bool LoadConfigFile(EditedConfig& config, PromptIf& prompt, const std::string& path);

} // namespace qor::portscribe

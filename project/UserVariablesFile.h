// The user definitions of a build: the configuration's list of definitions, where an entry
// beginning with '@' names a user variables file in the project folder whose lines each hold
// one or more definitions separated by ';' ("//" starts a comment).
#pragma once
#include "platform/Prompt.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

// The build's definition encoder: brings quoted strings and operators of a definition text into
// the assemblers' internal form, ';' kept as an ordinary character.
using DefinitionEncoder = std::function<void(std::string&)>;

// Reads the file named by the entry ("@name", relative to the project folder) and appends its
// definitions to `definitions`. A file that cannot be read is reported and gives false.
bool ReadUserVariablesFile(const std::string& entry, const std::string& projectFolder, const DefinitionEncoder& encode,
                           PromptIf& prompt, std::vector<std::string>& definitions);

// The build's definitions: the entries in order (empty ones skipped, '@' entries read as files),
// then the board's definitions. False when a file could not be read; the rest is still collected.
bool CollectUserDefines(const std::vector<std::string>& userDefinitions,
                        const std::vector<std::string>& boardDefinitions, const std::string& projectFolder,
                        const DefinitionEncoder& encode, PromptIf& prompt, std::vector<std::string>& definitions);

// True at the first '@' entry whose file is missing or was modified after `timeNs` (nanoseconds
// since 1970, as the image's time is read): the build then rebuilds everything. Whole seconds
// would miss a file saved within the second after the link.
bool UserVariableFilesChanged(const std::vector<std::string>& userDefinitions, const std::string& projectFolder,
                              int64_t timeNs);

} // namespace qor

// The check a project goes through before its settings are taken over: every configuration's
// [TARGET] must name a known board or a target profile this version can read. Projects made for
// chips that are no longer supported cannot be opened at all; other problems are listed and the
// user decides whether to open the project and fix the settings.
#pragma once
#include "platform/Prompt.h"
#include "project/ProjectFileText.h"
#include "project/ProjectServices.h"

namespace qor {

// The problems of all configurations as the message lists them; empty when there are none.
// `unsupportedChip` tells whether a configuration names a chip this version does not know.
std::string ImportConflictText(const ProjectFileText& text, const BoardListIf& boards, bool& unsupportedChip);

// 1 when the project may be loaded; 2 when it names an unsupported chip (after the message) or
// the user cancelled at the list of problems.
int CheckImportConflicts(const ProjectFileText& text, const BoardListIf& boards, PromptIf& prompt);

} // namespace qor

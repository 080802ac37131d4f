// Reading the board definitions again while a project may be open (a .BDL file was saved): the
// configuration keeps its board by title when the new list still has it, and the user is told
// when it does not and what the files got wrong.
#pragma once
#include "platform/Prompt.h"
#include "project/ProjectModel.h"
#include "project/ProjectServices.h"

namespace qor {

void ReloadBoardDefinitions(BoardListIf& boards, ProjectModel& model, PromptIf& prompt);

} // namespace qor

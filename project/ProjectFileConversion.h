// The older project-file format, which had no configurations: its detection and its conversion
// into a file with the one configuration "<default>". The old file is kept, copied to
// "<name>_old.dcp" (or the first free "<name>_oldN.dcp"), and the converted file is written at
// once under the project's own name; nothing is deleted.
#pragma once
#include "platform/Prompt.h"
#include "project/ProjectFileText.h"

#include <string>

namespace qor {

// The name the old file is kept under: "<name>_old.dcp", or "<name>_oldN.dcp" with the smallest
// N from 1 that names no existing file; empty when none is free.
std::string OldFormatKeepName(const std::string& projectFile);

// The lines of an old-format file in the current format; false when a section that the
// conversion needs is missing.
bool ConvertOldFormatLines(const ProjectFileText& old, ProjectFileText& converted);

// Run on the lines just read: an empty file, or one whose name line is empty, is replaced by the
// backup copy; an old-format file is converted after the user agreed (the old file then keeps
// its content under the name the question named, and the project file holds the converted
// lines). False when the file is not usable: the user refused, or the conversion, the copy or
// the write failed; the file on disk is then unchanged.
bool PrepareProjectFileLines(const std::string& projectFile, PromptIf& prompt, ProjectFileText& text);

} // namespace qor

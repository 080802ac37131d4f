/*
 * Joins the report's lines, each ended by a newline, and replaces the file with them; no lines
 * give empty text.
 */
#include "shell/wx/app/ScriptedRun.h"

#include "common/SequentialFiles.h"

namespace qor {

bool WriteReportLines(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    if (ReplaceFileContents(path, text))
        return true;
    error = "cannot write " + path;
    return false;
}

} // namespace qor

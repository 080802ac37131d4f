// The import-conflict check over every configuration of a project file.
#include "project/ProjectImportCheck.h"

#include "project/ProjectFileText.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

namespace {

// Looks through the "[TARGET]" section of every configuration before a project is loaded and
// collects the ones that cannot be understood. ImportConflictText builds the list and reports
// through a flag whether an unsupported chip is among them; TargetProblem words each case from the
// position at which the profile parser stopped. CheckImportConflicts shows the list and turns it
// into the result 1 (load) or 2 (do not load). Only the text is examined, and neither it nor any
// project setting is changed.
constexpr const char* ImportConflictsCaption = "Project Import Conflicts";

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The problem with one configuration's target, or empty.
std::string TargetProblem(const std::string& boardText, size_t stop, bool& unsupportedChip) {
    // all_of is true for an empty string as well, so a missing line and a line of blanks give the
    // same message.
    if (stop == 0 && std::all_of(boardText.begin(), boardText.end(), IsAsciiSpace))
        return "  [Target] Section is empty!!!\r\n";
    // The parser stopped at the very first character of a text that is not blank, so no part of
    // the target was recognised.
    if (stop == 0) {
        unsupportedChip = true;
        return "  Unsupported Chip " + boardText + "\r\n";
    }
    // Shows the text from the stopping point on: "ABCDEF" with stop 3 gives "DEF". The min is
    // needed because substr throws when the position lies beyond the end.
    return "  Error at " + boardText.substr(std::min(stop, boardText.size())) + "\r\n";
}

} // namespace

std::string ImportConflictText(const ProjectFileText& text, const BoardListIf& boards, bool& unsupportedChip) {
    // Cleared once per call; after that a single unsupported target sets it for the whole project.
    unsupportedChip = false;
    std::string problems;
    for (const std::string& name : text.ConfigurationNames()) {
        size_t header = text.FindSection("TARGET", name);
        if (header == ProjectFileText::NotFound)
            continue;
        const std::vector<std::string> lines = text.SectionLines(header);
        std::string boardText = lines.empty() ? std::string() : lines[0];
        const std::string profileText = lines.size() > 1 && !IsSectionHeader(lines[1]) ? lines[1] : std::string();
        // Projects of the retired model name it by its old code.
        if (size_t at = boardText.find("C202", 1); at != std::string::npos)
            boardText.replace(at, 4, "C232");
        // A second line that differs from the first is accepted unparsed, because ReadTarget can
        // fall back on it when the board is unknown. Only a target whose first line has to stand
        // alone goes on to the parser.
        if (boards.FindBoard(boardText) || !(profileText.empty() || StrEqualNoCase(profileText, boardText)))
            continue;
        TargetProfile profile;
        const std::optional<size_t> stop = ParseTargetProfile(profile, boardText);
        // No stop position means the parser read the whole text, so the target is fine.
        if (!stop)
            continue;
        problems += "Configuration " + Quoted(name) + " (Target " + Quoted(boardText) + "):\r\n";
        problems += TargetProblem(boardText, *stop, unsupportedChip);
        problems += "\r\n";
    }
    return problems;
}

int CheckImportConflicts(const ProjectFileText& text, const BoardListIf& boards, PromptIf& prompt) {
    bool unsupportedChip = false;
    std::string message = ImportConflictText(text, boards, unsupportedChip);
    if (message.empty())
        return 1;
    // One unsupported chip is enough to refuse the project, so this message offers only OK, and
    // the answer does not matter.
    if (unsupportedChip) {
        message += "\r\nPlease remove or reconfigure QORDxxx targets before importing this project!";
        prompt.MessageBox(message, ImportConflictsCaption, PromptButtons::Ok, PromptIcon::Error);
        return 2;
    }
    message += "\r\nPlease check Configuration Settings after opening this project or cancel operation!";
    return prompt.MessageBox(message, ImportConflictsCaption, PromptButtons::OkCancel, PromptIcon::Warning) == PromptOk
               ? 1
               : 2;
}

} // namespace qor

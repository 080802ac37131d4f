/*
 * Turns a snapshot of the IDE's state into the entries of the source editor's popup menu, and
 * works out the names, files and expressions such entries act on. SourceContextMenu only reads its
 * state argument, so the include name and the qualified watch expression must be filled in before
 * the call. The helpers below it compute such values from plain arguments. Nothing is remembered
 * between calls, and only FindIncludeFile looks at the disk.
 */
#include "shell/documents/SourceContextMenu.h"

#include "shell/documents/DocumentTag.h"
#include "shell/documents/ScintillaView.h"
#include "shell/documents/ToggleSourceListing.h"

#include "common/Paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

namespace {

bool IsSteppedOver(char c) {
    return c == ' ' || c == '\t' || c == '.' || c == '/' || c == '\\';
}

} // namespace

std::vector<PopupItem> SourceContextMenu(const SourceMenuState& s) {
    using namespace SourceMenuId;
    std::vector<PopupItem> menu;
    if (s.hasSelection) {
        // A listing offers no Cut, but Copy stays because it leaves the text unchanged.
        if (!s.listing)
            menu.push_back(PopupCommand(int(cmd::EditCut), "Cu&t"));
        menu.push_back(PopupCommand(int(cmd::EditCopy), "&Copy"));
    }
    if (!s.listing && !s.sessionRunning) {
        menu.push_back(PopupCommand(int(cmd::EditPaste), "&Paste"));
        // This separator belongs to Paste: when Paste is left out, Copy is not followed by one
        // here.
        menu.push_back(PopupSeparator());
    }
    if (s.assemblerProjectLoaded) {
        menu.push_back(PopupCommand(int(cmd::ToggleSourceListing), "Toggle SRC/LST"));
        menu.push_back(PopupSeparator());
    }
    menu.push_back(PopupCommand(int(cmd::ToggleTagA), "Set/Reset Tag A"));
    menu.push_back(PopupCommand(int(cmd::ToggleTagB), "Set/Reset Tag B"));
    menu.push_back(PopupCommand(int(cmd::GotoTagA), "Goto Tag A"));
    menu.push_back(PopupCommand(int(cmd::GotoTagB), "Goto Tag B"));
    menu.push_back(PopupSeparator());
    // With the flag set the captions read "Show next Kyv statement" and "Kyv Run to cursor"; the
    // command ids stay the same.
    const std::string prefix = s.wyxFlag ? "Kyv " : "";
    menu.push_back(PopupCommand(ShowNextStatement, "Show next " + prefix + "statement"));
    menu.push_back(PopupCommand(RunToCursor, prefix + "Run to cursor"));
    menu.push_back(PopupCommand(StepOut, "Step out"));
    const std::string& word = s.word;
    // An open project takes precedence: the assembler entries appear only when no project is open,
    // even if an assembler project is loaded too.
    if (s.projectOpen) {
        menu.push_back(PopupSeparator());
        menu.push_back(PopupCommand(MemoryView, "Memory View..."));
        menu.push_back(PopupCommand(AddToWatch, "Add " + s.watchExpression + " to Watch"));
        if (s.libraryInfo) {
            menu.push_back(PopupCommand(OpenInfo, "Open Info on " + word));
            // The header entry depends on libraryInfo as well; libraryHeader alone adds nothing.
            if (s.libraryHeader)
                menu.push_back(PopupCommand(LocateInHeader, "Locate " + word + " in Header"));
        }
        if (s.definitionFound)
            menu.push_back(PopupCommand(GoToDefinition, "Go to definition of " + word));
        menu.push_back(PopupCommand(FindInAllProjectFiles, "Find " + word + " in all project files"));
        menu.push_back(PopupCommand(FindInActiveProjectFiles, "Find " + word + " in active project files"));
        menu.push_back(PopupCommand(FindInSystemIncludes, "Find " + word + " in all system includes"));
        // The dot tells a file name from a plain word: "stdio.h" gets the entry, while "count",
        // which IncludeNameAround returns when nothing encloses it, does not.
        if (s.includeName.find('.') != std::string::npos)
            menu.push_back(PopupCommand(OpenIncludeFile, "Open File " + s.includeName));
    } else if (s.assemblerProjectLoaded) {
        menu.push_back(PopupSeparator());
        menu.push_back(PopupCommand(AssemblerGoToDefinition, "Go to definition of " + word));
        menu.push_back(PopupCommand(AssemblerFindInProjectFiles, "Find " + word + " in project files"));
        // Same command id as "Memory View..." above, under another caption.
        menu.push_back(PopupCommand(MemoryView, "Quick Watch..."));
        menu.push_back(PopupCommand(AddToWatch1, "Add " + word + " to Watch1"));
        menu.push_back(PopupCommand(AddToWatch2, "Add " + word + " to Watch2"));
    }
    return menu;
}

// In "#include <sys/types.h>" the word "types" covers [14, 19). The left scan passes "/" and "sys"
// and stops at 10, just after '<'; the right scan stops at 21, on '>'. The 11 characters between
// them give "sys/types.h".
std::string IncludeNameAround(std::string_view line, size_t wordStart, size_t wordEnd, const std::string& word) {
    // Leftwards: separators one by one, other text a word at a time, up to a quote or '<'.
    size_t left = std::min(wordStart, line.size());
    while (left > 0 && line[left - 1] != '"' && line[left - 1] != '<') {
        if (IsSteppedOver(line[left - 1])) {
            --left;
            continue;
        }
        while (left > 0 && !IsSteppedOver(line[left - 1]) && line[left - 1] != '"' && line[left - 1] != '<')
            --left;
    }
    // Clamped like the left end, so a word position past the end of the line cannot index outside
    // it.
    size_t right = std::min(wordEnd, line.size());
    while (right < line.size() && line[right] != '>' && line[right] != '"')
        ++right;
    // One of the marks was not found. Returning here also keeps line[left - 1] and line[right]
    // below within the line.
    if (left == 0 || right >= line.size())
        return word;
    const char open = line[left - 1], close = line[right];
    // The marks must form a pair: text between '<' and a double quote falls back to the word.
    if ((open == '<' && close == '>') || (open == '"' && close == '"'))
        return std::string(line.substr(left, right - left));
    return word;
}

std::string FindIncludeFile(const std::string& documentFolder, const std::string& includeName,
                            const std::vector<std::string>& includeFolders) {
    if (includeName.empty())
        return {};
    // The order decides between files of the same name: the one beside the document wins, then the
    // include folders in their given order.
    std::vector<std::string> folders{documentFolder};
    folders.insert(folders.end(), includeFolders.begin(), includeFolders.end());
    for (const std::string& folder : folders) {
        const std::string path = PathMakeAbsolute(folder, includeName);
        std::error_code ec;
        // With the error code a missing or unreadable folder yields false instead of an exception,
        // and the search goes on. A directory of that name is passed over too.
        if (std::filesystem::is_regular_file(PathToFileSystem(path), ec))
            return path;
    }
    return {};
}

std::string NextWatchExpression(const std::string& previous, const std::string& word) {
    // The limit is inclusive: 49 characters replace the previous expression, 50 leave it in place.
    return word.empty() || word.size() > 49 ? previous : word;
}

std::string QualifyWatchExpression(const std::string& expression, bool wyxCode, int coreIndex,
                                   const std::string& localFunction) {
    // For "x", index 5 gives "'58:x" and a negative index "'?:x"; localFunction is ignored here.
    // In the other case "x" with the function "main" becomes "x@main".
    if (wyxCode)
        return "'" + (coreIndex < 0 ? std::string("?") : std::to_string(63 - coreIndex)) + ":" + expression;
    return localFunction.empty() ? expression : expression + "@" + localFunction;
}

} // namespace qor

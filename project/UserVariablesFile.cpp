// Reading user variables files and collecting the build's definitions.
#include "project/UserVariablesFile.h"

#include "common/OperatorBytes.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

namespace qor {

namespace {

// Drops the leading '@' and joins without adding a separator, so the folder has to end in one. The
// entry must not be empty, since substr(1) would throw.
std::string EntryPath(const std::string& entry, const std::string& projectFolder) {
    return projectFolder + entry.substr(1);
}

std::string TrimBlanks(const std::string& text) {
    // Only spaces count as blanks; tabs stay. For "  A=1 " first is 2 and last is 4, which gives
    // the three characters "A=1".
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

bool ReadUserVariablesFile(const std::string& entry, const std::string& projectFolder, const DefinitionEncoder& encode,
                           PromptIf& prompt, std::vector<std::string>& definitions) {
    std::string path = EntryPath(entry, projectFolder);
    std::string found = ResolveExistingPath(path);
    SequentialReadFile file;
    std::vector<std::string> lines;
    // The message shows the path as built from the entry, because `found` may be empty here.
    // Nothing has been appended to `definitions` at this point.
    if (found.empty() || !file.Open(found)) {
        prompt.MessageBox(path + ": Cannot open user variables file - file ignored", "Qorlan", PromptButtons::Ok,
                          PromptIcon::Warning);
        return false;
    }
    file.Read(lines);

    const DecodeOptionsBuild policy(true);
    for (std::string& line : lines) {
        size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        if (line.empty())
            continue;
        // The encoder, which may be unset, gets the whole line before it is split; decoding then
        // runs on each piece.
        if (encode)
            encode(line);
        line = TrimBlanks(line);
        // Ends the last definition like the others: "A=1;B=2" becomes "A=1;B=2;" before the split.
        if (line.empty() || line.back() != ';')
            line += ';';
        std::vector<std::string> pieces;
        SplitAtSeparator(pieces, line, ";", false);
        for (std::string& piece : pieces) {
            DecodeLineText(piece, policy);
            definitions.push_back(std::move(piece));
        }
    }
    return true;
}

// A file that fails only clears the result flag, and the loop goes on. `encode` is applied to
// lines from files alone.
bool CollectUserDefines(const std::vector<std::string>& userDefinitions,
                        const std::vector<std::string>& boardDefinitions, const std::string& projectFolder,
                        const DefinitionEncoder& encode, PromptIf& prompt, std::vector<std::string>& definitions) {
    definitions.clear();
    bool allRead = true;
    for (const std::string& entry : userDefinitions) {
        if (entry.empty())
            continue;
        if (entry[0] == '@') {
            if (!ReadUserVariablesFile(entry, projectFolder, encode, prompt, definitions))
                allRead = false;
        } else {
            // A plain entry is one definition as it stands: it is neither split at ';' nor
            // encoded.
            definitions.push_back(entry);
        }
    }
    definitions.insert(definitions.end(), boardDefinitions.begin(), boardDefinitions.end());
    return allRead;
}

bool UserVariableFilesChanged(const std::vector<std::string>& userDefinitions, const std::string& projectFolder,
                              int64_t timeNs) {
    for (const std::string& entry : userDefinitions) {
        if (entry.empty() || entry[0] != '@')
            continue;
        FileStatus status;
        if (!GetStoredPathStatus(EntryPath(entry, projectFolder), status))
            return true;
        // Strictly later: a file with exactly the image's time counts as unchanged.
        if (status.modifiedTimeNs > timeNs)
            return true;
    }
    return false;
}

} // namespace qor

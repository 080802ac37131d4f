// User definitions go through the build's own definition encoder: in its internal form a quoted
// string is a run of hex digit pairs, so neither its blanks nor its ';' can split the list.
#include "shell/settings/ProjectSettingsText.h"

#include "buildsys/DefinitionValue.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

// Converts between the values a project holds and the texts its settings fields show. Folders and
// files leave as relative texts with '\', and a typed folder comes back absolute with '/'. A typed
// definition list is encoded whole, cut at each ';' and decoded entry by entry, while joining
// works on plain entries. The functions share no state, so they can be called in any order.
std::string SettingsFolderText(const std::string& folder, const std::string& base) {
    std::string text = PathMakeRelative(folder, base);
    std::replace(text.begin(), text.end(), '/', '\\');
    // An empty relative text stays empty, because a lone '\' would name the root of the drive.
    if (!text.empty() && text.back() != '\\')
        text += '\\';
    return text;
}

std::string SettingsFileText(const std::string& path, const std::string& base) {
    if (path.empty())
        return {};
    std::string text = PathMakeRelative(path, base);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

std::string SettingsAbsoluteFolder(const std::string& text, const std::string& base) {
    std::string folder = PathMakeAbsolute(base, text);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::vector<std::string> SplitUserDefinitions(const std::string& text) {
    std::vector<std::string> definitions;
    std::string encoded = text;
    EncodeDefinitionValue(encoded);
    encoded.erase(std::remove(encoded.begin(), encoded.end(), ' '), encoded.end());
    const DecodeOptionsBuild readable(true);
    size_t start = 0;
    while (start < encoded.size()) {
        size_t end = encoded.find(';', start);
        if (end == std::string::npos)
            end = encoded.size();
        std::string entry = encoded.substr(start, end - start);
        // Moving on before the empty check keeps ";;" from looping forever; after the last entry
        // start is size() + 1, which ends the loop.
        start = end + 1;
        if (entry.empty())
            continue;
        DecodeLineText(entry, readable);
        definitions.push_back(std::move(entry));
    }
    return definitions;
}

std::string JoinUserDefinitions(const std::vector<std::string>& definitions) {
    return JoinStrings(definitions, "; ");
}

std::string HighWordText(int32_t value) {
    // The cast comes first so that the shift brings in zeros: -1 gives FFFF, where a signed shift
    // would leave all 32 bits set.
    return HexString4(static_cast<uint32_t>(value) >> 16);
}

std::string LowWordText(int32_t value) {
    return HexString4(static_cast<uint32_t>(value) & 0xFFFF);
}

} // namespace qor

// The popups rebuilt as they open; see FrameDynamicMenus.h.
#include "shell/menus/FrameDynamicMenus.h"

#include "shell/app/ProfileSettings.h"
#include "shell/styles/BuiltinStyles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

std::vector<std::string> ListStyleFiles(const std::string& configFolder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(configFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string file = it->path().filename().string();
        // The size test keeps the subtraction from wrapping. The comparison is case-sensitive, so
        // "x.SEC" is not listed.
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".sec") != 0)
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        // Cuts at the first dot: "my.dark.sec" gives "my", and so does "my.sec", so a name can
        // occur twice.
        const std::string name = file.substr(0, file.find('.'));
        if (!name.empty())
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<PopupItem> SyntaxHighlightMenu(const ProfileSettings& s, const std::vector<std::string>& styleFiles) {
    std::vector<PopupItem> items = {
        PopupCommand(7221, "Autocomplete", s.autoComplete != 0),
        PopupCommand(7222, "Autocalltip", s.autoCallTip != 0),
        PopupCommand(7223, "Auto Document Project", s.autoDoc != 0),
        PopupCommand(7224, "Highlight API", s.apiHighlight != 0),
        PopupSeparator(),
    };
    // The check mark follows from comparing the stored style with the key, not with the title
    // shown.
    for (const BuiltinStyle& style : BuiltinStyles)
        items.push_back(PopupCommand(style.command, style.title, s.editStyle == style.key));
    // Without style files this separator is left out, so that two don't stand together.
    if (!styleFiles.empty()) {
        items.push_back(PopupSeparator());
        // The index runs to 18 at most, which makes 7288 the highest id used, below LastStyleFile.
        // Names beyond that are not shown.
        for (size_t i = 0; i < styleFiles.size() && i < SyntaxHighlightStyleFiles; ++i)
            items.push_back(PopupCommand(static_cast<int>(FrameMenuCommand::FirstStyleFile + i), styleFiles[i],
                                         s.editStyle == styleFiles[i]));
    }
    items.push_back(PopupSeparator());
    items.push_back(PopupCommand(FrameMenuCommand::EditStyles, "Edit Styles"));
    return items;
}

std::vector<PopupItem> DocumentationPopup(const std::vector<PopupItem>& found) {
    // An empty result is replaced by one explanatory entry, so the popup always has something to
    // show.
    if (!found.empty())
        return found;
    return {PopupCommand(FrameMenuCommand::NoDocumentation, "(no valid documentation in doc folder)")};
}

std::vector<PopupItem> ExternalToolsItems(const std::optional<std::vector<PopupItem>>& tools) {
    // Only a missing popup is tested here; one that is present but empty would still get its
    // separator and submenu.
    if (!tools)
        return {};
    return {PopupSeparator(), PopupSubMenu("External Tools...", *tools)};
}

} // namespace qor

// Values of the active configuration derived for the build.
#include "buildsys/BuildConfigurationView.h"

#include "common/TextHelpers.h"
#include "project/ProjectFileItems.h"
#include "project/ProjectFileText.h"

#include <filesystem>
#include <system_error>

namespace qor {

std::string BuildConfigurationView::OutputFolder() const {
    return project_.Variables().Expanded(Values().TargetDir);
}

std::string BuildConfigurationView::OutputImagePath() const {
    const ProjectConfiguration& values = Values();
    return project_.Variables().Expanded(values.LibraryMode != 0 ? values.LibraryFile : values.HexFile);
}

BuildKind BuildConfigurationView::Kind() const {
    // The trace setting counts only while debugging is on; a release build ignores a value left in
    // it.
    if (Values().DebugEnabled == 0)
        return BuildKind::Release;
    return Values().TraceEnabled != 0 ? BuildKind::DebugTrace : BuildKind::DebugNoTrace;
}

bool BuildConfigurationView::Expand(std::string& text, std::string* error) const {
    return project_.Variables().Expand(text, error);
}

PathExpander BuildConfigurationView::Expander() const {
    // The expander holds a pointer to this view, so it must not be used after the view is gone. It
    // drops the result of Expand: a text that cannot be expanded comes back as it was.
    return [this](const std::string& text) {
        std::string expanded = text;
        Expand(expanded);
        return expanded;
    };
}

std::string BuildConfigurationView::EmbeddedImagePath() const {
    const std::string& text = Values().EmbeddedImage;
    // An empty setting has to stay empty, since callers read that as "no embedded image"; it must
    // not be turned into a path based on the project folder.
    return text.empty() ? std::string() : PathMakeAbsolute(ProjectFolder(), text, Expander());
}

namespace {

std::vector<std::string> AbsoluteFolders(const std::vector<std::string>& folders, const std::string& base,
                                         const PathExpander& expand) {
    // One result per entry, in the same order and with duplicates kept, so the search order of the
    // settings survives.
    std::vector<std::string> result;
    for (const std::string& folder : folders)
        result.push_back(PathMakeAbsolute(base, folder, expand));
    return result;
}

} // namespace

std::vector<std::string> BuildConfigurationView::IncludeFolders() const {
    return AbsoluteFolders(Values().IncludeFolders, ProjectFolder(), Expander());
}

std::vector<std::string> BuildConfigurationView::LibraryFolders() const {
    return AbsoluteFolders(Values().LibraryFolders, ProjectFolder(), Expander());
}

uint32_t BuildConfigurationView::XdataPage() const {
    const ProjectConfiguration& c = Values();
    // The page is the upper half of the 32-bit address: a start of 0x00128000 gives page 0x12.
    return c.XdataAfterCode != 0 ? 0 : static_cast<uint32_t>(c.Xdata) >> 16;
}

namespace {

// The folder as the file system names it, links and "." or ".." resolved as far as it exists.
std::string ResolvedFolder(const std::string& folder) {
    std::error_code error;
    // Folders are compared as text, so different spellings of one folder must come out alike. The
    // weak form also accepts a folder that does not exist yet, as before a first build; if the
    // file system reports an error, the path is tidied as text alone.
    std::filesystem::path path = std::filesystem::weakly_canonical(PathToFileSystem(folder), error);
    if (error)
        path = std::filesystem::path(PathToFileSystem(folder)).lexically_normal();
    std::string text = path.string();
    // "out/" and "out" must compare equal. The size test keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// "$(CurrentConfig)" in another configuration's text names that configuration.
std::string WithConfigurationName(std::string text, const std::string& name) {
    static const std::string reference = "$(CurrentConfig)";
    for (size_t at = 0; at + reference.size() <= text.size();) {
        if (StrEqualNoCase(text.substr(at, reference.size()), reference)) {
            text.replace(at, reference.size(), name);
            // The search goes on behind the inserted name, so a name that itself contains the
            // reference is not replaced again and the loop ends. With the name "Debug",
            // "out/$(currentconfig)/obj" becomes "out/Debug/obj" and the search moves from 4 to 9.
            at += name.size();
        } else {
            ++at;
        }
    }
    return text;
}

} // namespace

std::vector<std::string> BuildConfigurationView::ConfigurationsSharingOutputFolder() const {
    std::vector<std::string> sharing;
    // The other configurations are read from the project file's lines, because the settings record
    // holds only the active one. One without a target folder section, or with an empty section, is
    // skipped.
    const ProjectFileText text(project_.State().ProjectLines);
    const std::string own = ResolvedFolder(OutputFolder());
    for (const std::string& name : text.ConfigurationNames()) {
        if (name == ConfigurationName())
            continue;
        const size_t targetDir = text.FindSection("TARGETDIR", name);
        if (targetDir == ProjectFileText::NotFound)
            continue;
        const std::vector<std::string> lines = text.SectionLines(targetDir);
        if (lines.empty())
            continue;
        // A library configuration assembles into its library, not into objects.
        if (const size_t library = text.FindSection("CREATELIB", name); library != ProjectFileText::NotFound) {
            const std::vector<std::string> libraryLines = text.SectionLines(library);
            // A library section without lines reads as mode 0, so that configuration is still
            // compared; only modes 1 to 3 leave it out.
            const uint32_t mode = libraryLines.empty() ? 0 : static_cast<uint32_t>(ReadHexLine(libraryLines[0]));
            if (mode >= 1 && mode <= 3)
                continue;
        }
        // The other configuration's name goes in before the general expansion, which works with
        // the active configuration's values and would otherwise resolve the reference to the wrong
        // name.
        const std::string folder = PathMakeAbsolute(ProjectFolder(), WithConfigurationName(lines[0], name), Expander());
        if (ResolvedFolder(folder) == own)
            sharing.push_back(name);
    }
    return sharing;
}

} // namespace qor

// Values of the active configuration derived for the build.
#include "buildsys/BuildConfigurationView.h"

namespace qor {

std::string BuildConfigurationView::OutputFolder() const {
    return project_.Variables().Expanded(Values().TargetDir);
}

std::string BuildConfigurationView::OutputImagePath() const {
    const ProjectConfiguration& values = Values();
    return project_.Variables().Expanded(values.LibraryMode != 0 ? values.LibraryFile : values.HexFile);
}

BuildKind BuildConfigurationView::Kind() const {
    if (Values().DebugEnabled == 0)
        return BuildKind::Release;
    return Values().TraceEnabled != 0 ? BuildKind::DebugTrace : BuildKind::DebugNoTrace;
}

bool BuildConfigurationView::Expand(std::string& text, std::string* error) const {
    return project_.Variables().Expand(text, error);
}

PathExpander BuildConfigurationView::Expander() const {
    return [this](const std::string& text) {
        std::string expanded = text;
        Expand(expanded);
        return expanded;
    };
}

std::string BuildConfigurationView::EmbeddedImagePath() const {
    const std::string& text = Values().EmbeddedImage;
    return text.empty() ? std::string() : PathMakeAbsolute(ProjectFolder(), text, Expander());
}

namespace {

std::vector<std::string> AbsoluteFolders(const std::vector<std::string>& folders, const std::string& base,
                                         const PathExpander& expand) {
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
    return c.XdataAfterCode != 0 ? 0 : static_cast<uint32_t>(c.Xdata) >> 16;
}

} // namespace qor

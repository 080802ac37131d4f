// Values of the active configuration derived for the build.
#include "build/BuildConfigurationView.h"

namespace qor {

std::string BuildConfigurationView::OutputFolder() const {
    return project_.Variables().Expanded(Values().TargetDir);
}

std::string BuildConfigurationView::OutputImagePath() const {
    const ProjectConfiguration& values = Values();
    // LibraryMode picks which of the two file settings counts; its variables are expanded at each
    // call, so a changed variable shows in the next result.
    return project_.Variables().Expanded(values.LibraryMode != 0 ? values.LibraryFile : values.HexFile);
}

BuildKind BuildConfigurationView::Kind() const {
    // TraceEnabled matters only with debugging on: DebugEnabled 0 with TraceEnabled 1 is still
    // Release.
    if (Values().DebugEnabled == 0)
        return BuildKind::Release;
    return Values().TraceEnabled != 0 ? BuildKind::DebugTrace : BuildKind::DebugNoTrace;
}

bool BuildConfigurationView::Expand(std::string& text, std::string* error) const {
    return project_.Variables().Expand(text, error);
}

} // namespace qor

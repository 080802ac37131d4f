// Where the current configuration's build puts its image, read from the project file's text
// alone, for the headless programs that look at a project's build output without loading the
// whole project.
#pragma once
#include "project/ProjectFileText.h"

#include <string>

namespace qor {

// The image of the configuration that "[CURRENTCONFIG]" names: its "[HEX]" line made absolute
// against its "[TARGETDIR]" line, which is made absolute against the project folder; an empty
// "[HEX]" line stands for the project's "[NAME]" + ".hex". Empty when the text names no
// current configuration or the configuration has no "[TARGETDIR]".
std::string ActiveImagePath(const ProjectFileText& text, const std::string& projectFile);

} // namespace qor

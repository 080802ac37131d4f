// The libraries Kyvbind is given: the system library first, then the configuration's libraries,
// then the project's own library files, then the trace library when trace generation is on;
// each once, names compared ignoring case.
#include "buildsys/BuildHost.h"
#include "buildsys/CVariant.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

bool CVariant::CollectLinkLibraries() {
    std::vector<std::string> libraries{"libsys.a"};
    const auto add = [&libraries](const std::string& name) {
        const bool listed = std::any_of(libraries.begin(), libraries.end(),
                                        [&name](const std::string& known) { return StrEqualNoCase(known, name); });
        if (!listed)
            libraries.push_back(name);
    };
    for (const std::string& library : host_.Configuration().Values().Libraries)
        add(library);
    const ProjectFileList& files = host_.Configuration().Files();
    for (size_t i = 0; i < files.Size(); ++i)
        if (files[i].kind == FileKind::Library && !files[i].ignored)
            add(files[i].path);
    if (host_.flags.traceActive)
        add("libtrace.a");
    host_.linkLibraries = std::move(libraries);
    return true;
}

} // namespace qor

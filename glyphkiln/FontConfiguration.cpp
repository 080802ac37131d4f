/*
 * Loads fontconfig's configuration and fonts once, on first use, and keeps ownership, so callers
 * must not destroy the pointer they get.
 */
#include "glyphkiln/FontConfiguration.h"

#include <memory>

namespace qor::glyphkiln {

FcConfig* FontConfiguration() {
    static const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> configuration(FcInitLoadConfigAndFonts(),
                                                                                     &FcConfigDestroy);
    return configuration.get();
}

} // namespace qor::glyphkiln

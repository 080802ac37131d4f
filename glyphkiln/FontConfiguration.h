// Glyphkiln's own fontconfig configuration: the installed fonts and the private font files
// added for this run. Private fonts and matches never touch the process's current
// configuration, which a toolkit may share, and it is released at exit.
#pragma once
#include <fontconfig/fontconfig.h>

namespace qor::glyphkiln {

FcConfig* FontConfiguration();

} // namespace qor::glyphkiln

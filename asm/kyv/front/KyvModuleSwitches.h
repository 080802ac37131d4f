// What kind of module a Kyv run makes and the switches its statements set: relocatable or
// absolute (from the build), whether names keep their case, link-first placement, a $JUMPFIX
// in the source and the macro debug level. Most statements read one of them; the directives
// and the start of a run write them.
#pragma once
#include <cstdint>

namespace qor {

struct KyvModuleSwitches {
    bool relocatable = false;
    bool linkFirst = false;
    bool keepCase = false;
    // The run's source holds a $JUMPFIX: pass 2 may turn jump fixing on (or off) whatever the
    // build asked, so another run may follow.
    bool jumpFixDirective = false;
    int32_t macroDebugLevel = 0;
};

} // namespace qor

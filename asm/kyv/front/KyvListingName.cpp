/*
 * Derives a source file's listing path from the environment's output path.
 */
#include "asm/kyv/front/KyvListingName.h"

#include "asm/base/BuildEnvironment.h"
#include "common/Paths.h"

namespace qor {

std::string KyvListingName(const BuildEnvironment& environment, std::string_view fileName) {
    // Output path out/a.obj gives out/a.lis, not out/a.obj.lis.
    return PathWithoutExtension(environment.OutputPathFor(fileName)) + ".lis";
}

} // namespace qor

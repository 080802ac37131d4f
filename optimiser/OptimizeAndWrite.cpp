// The second call of the build on a loaded C file: the write phase, the text for the assembler,
// the string pool and the size line.
#include "optimiser/BuildLineIf.h"
#include "optimiser/COptim.h"
#include "optimiser/SizeReport.h"

namespace qor {

namespace {

// The C file the compiler output was made from.
std::string CSourceName(std::string path) {
    if (path.ends_with(".s"))
        path.back() = 'c';
    return path;
}

} // namespace

int COptim::OptimizeAndWrite(const std::vector<std::string>* lines, std::vector<std::string>& output) {
    if (!lines)
        return 0;
    const std::string shown = CSourceName(reports.ShownSourcePath());
    if (options.enabled && buildLines)
        buildLines->UpdateBuildLine(SizeLineBefore(shown, originalSize), false);
    RunWritePhase();
    WriteOutput(*lines, output);
    PoolConstants(output);
    int newSize = originalSize;
    if (options.enabled) {
        newSize = 0;
        for (const std::unique_ptr<Function>& function : functions)
            newSize += function->Size();
        if (originalSize != 0 && buildLines)
            buildLines->UpdateBuildLine(SizeLineAfter(shown, originalSize, newSize, options.emulateLxs != 0), true);
    }
    FreeFunctions();
    resultOriginalSize = originalSize;
    resultNewSize = newSize;
    return 1;
}

} // namespace qor

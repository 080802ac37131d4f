#include "bench/support/KyvChildAssembly.h"

#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"
#include "platform/ProcessHeap.h"

#include <iostream>
#include <system_error>

namespace qor::bench {

int AssembleKyvSource(const std::filesystem::path& source, const char* chip, bool compilerOutput) {
    // As kyvasm's process keeps its heap.
    KeepFreedMemoryForReuse();
    const std::filesystem::path folder = source.parent_path();
    HeadlessBuildEnvironment env;
    // The bar's positions are a record for tests, not part of an assembly's cost.
    env.keepProgressEvents = false;
    env.target.cpu = FindChipClass(chip);
    if (!env.target.cpu)
        return 2;
    env.outputFolder = (folder / "out").string() + "/";
    env.projectFolder = folder.string() + "/";
    std::error_code error;
    std::filesystem::create_directories(folder / "out", error);
    // As the build assembles: its outputs are written without waiting for the disk.
    const RebuildableOutputs outputs;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    AssembleRequest request;
    request.sourcePath = source.string();
    request.compilerOutput = compilerOutput;
    request.settings.target = env.target;
    DiagnosticLines log;
    bool failed = false;
    const AssembleOutcome outcome = AssembleFile(env, directory, cache, request, log, failed);
    if (!failed && outcome.errors == 0)
        return 0;
    std::cerr << "Kyv assembly: " << outcome.totalsLine << "\n";
    for (size_t i = 0; i < log.Count() && i < 10; ++i)
        std::cerr << log[i] << "\n";
    return 1;
}

} // namespace qor::bench

// The assembler run in process on compiler output, as the build's assemble step runs it.
#include "tests/optimiser/support/AssemblerCheck.h"

#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"

namespace qor::test {

std::vector<std::string> AssemblerMessages(const std::string& scratchFolder, const std::string& fileName,
                                           const std::vector<std::string>& text, const std::string& chip, bool trace) {
    HeadlessBuildEnvironment environment;
    environment.target.cpu = FindChipClass(chip);
    environment.outputFolder = scratchFolder;
    environment.projectFolder = scratchFolder;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    AssembleRequest request;
    request.sourcePath = scratchFolder + fileName;
    // The request only points at the caller's lines, so text has to stay alive until AssembleFile
    // has returned.
    request.sourceLines = &text;
    request.compilerOutput = true;
    // The target is assigned into the settings here, so the chip class has to be set on the
    // environment before this line.
    request.settings.target = environment.target;
    request.settings.trace = trace;
    DiagnosticLines log;
    bool failed = false;
    const AssembleOutcome outcome = AssembleFile(environment, directory, cache, request, log, failed);
    std::vector<std::string> messages;
    for (std::string_view line : log)
        if (line.starts_with('!'))
            messages.emplace_back(line);
    // Callers read an empty list as a clean assembly. A failure, or a count of errors or warnings
    // that left no '!' line in the log, therefore still yields one entry: the totals line, or
    // "assembly failed" when that is empty too.
    if ((failed || outcome.errors != 0 || outcome.warnings != 0) && messages.empty())
        messages.push_back(outcome.totalsLine.empty() ? "assembly failed" : outcome.totalsLine);
    return messages;
}

} // namespace qor::test

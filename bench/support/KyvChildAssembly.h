// The child process of the assembler benchmarks: one Kyv source assembled through the build's
// assemble step, as a build without a project assembles it. The source's folder is the project
// folder; the listing and object go to its "out" folder.
#pragma once
#include <filesystem>

namespace qor::bench {

// 0 when the source assembles with no errors; else the assembler's totals and first diagnostic
// lines go to standard error and the result is 1 (2 for an unknown chip).
int AssembleKyvSource(const std::filesystem::path& source, const char* chip, bool compilerOutput);

} // namespace qor::bench

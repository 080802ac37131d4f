// The C compile step: one C source through the outside preprocessor "icppw" and compiler
// "iccomkyv". Both read their options from one-line argument files that the step writes into
// the project folder ("_PreProc_", "_Compile_") and run there, so the preprocessed text
// "<base>.i" and the compiler's assembler text "<base>.s" land in the project folder whatever
// folder the source is in. The build driver reads "<base>.s" afterwards; the step removes its
// argument files, the compiler's "<base>.so" and, when nothing went wrong, "<base>.i".
//
// Everything the project can put on those command lines (symbols, folders, the source's name)
// goes in as quoted entries of the argument files: no project text adds an option or names an
// output file of its own.
#pragma once
#include "buildsys/BuildDriverSteps.h"

#include <string>
#include <vector>

namespace qor {

class BuildHost;
class BuildLog;

// The one-line texts of the two argument files.
struct CCompileArguments {
    std::string preprocessor; // "_PreProc_"
    std::string compiler;     // "_Compile_"
};

// The argument-file lines for the source: `source` as written into them (relative to the
// project folder), `definitions` the build symbols' " -D..." text, `includeFolders` expanded.
CCompileArguments MakeCCompileArguments(const std::string& source, const std::string& definitions,
                                        const std::vector<std::string>& includeFolders);

class CCompileStep : public CCompileStepIf {
public:
    // toolFolder: where icppw and iccomkyv lie (the installation's bin folder), ending with '/'.
    CCompileStep(BuildHost& host, std::string toolFolder);

    // Takes the build symbols as the host holds them: the caller fills them for the active
    // configuration (without a library variant) first.
    bool CompileCFile(const std::string& sourcePath, BuildLog& log, bool& failed) override;

private:
    // The name of the compiler output ("<base>.s", ".i" or ".so") that is a file of the project;
    // empty when none is.
    std::string OverwrittenProjectFile(const std::string& base) const;
    // The configuration's include folders, expanded, without separators at their end.
    std::vector<std::string> IncludeFolders() const;

    BuildHost& host_;
    std::string toolFolder_;
};

} // namespace qor

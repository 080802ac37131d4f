// The C compile step: one C source through the outside preprocessor "icppw" and compiler
// "iccomkyv". Both run in the project folder (source and include names mean what they mean
// there) and read their options from one-line argument files ("_PreProc_", "_Compile_"). The
// argument files, the preprocessed text "<base>.i", the assembler text "<base>.s" and the
// compiler's "<base>.so" all live in a folder of the step's own in the output folder, made
// for this one compile and removed after it: a file of the user's that shares the source's
// base name, or another build's files, are never written or removed. The step hands the
// assembler text to the build driver as lines; the preprocessed text of a compile that reported
// errors is kept as "<base>.i" in the output folder for inspection.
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
// project folder), `definitions` the build symbols' " -D..." text, `includeFolders` expanded,
// `outputs` the folder the ".i" and ".s" files go to as the tools are to name it (relative to
// the project folder, ending with '/'; empty: the project folder).
CCompileArguments MakeCCompileArguments(const std::string& source, const std::string& definitions,
                                        const std::vector<std::string>& includeFolders,
                                        const std::string& outputs = {});

class CCompileStep : public CCompileStepIf {
public:
    // toolFolder: where icppw and iccomkyv lie (the installation's bin folder), ending with '/'.
    CCompileStep(BuildHost& host, std::string toolFolder);

    // Takes the build symbols as the host holds them: the caller fills them for the active
    // configuration (without a library variant) first.
    bool CompileCFile(const std::string& sourcePath, BuildLog& log, bool& failed,
                      std::vector<std::string>* assemblerText) override;

private:
    // Keeps the preprocessed text of a compile that reported errors as "<base>.i" in the output
    // folder, unless that name is a file of the project.
    void KeepPreprocessedText(const std::string& preprocessed, const std::string& base) const;
    // The configuration's include folders, expanded, without separators at their end.
    std::vector<std::string> IncludeFolders() const;

    BuildHost& host_;
    std::string toolFolder_;
};

} // namespace qor

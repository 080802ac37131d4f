// $INCLUDE: the named file is found through the build environment's include look-up (beside
// the including file, the project folder, the include paths; a name that differs only in case
// still finds its file) or else in the main source's folder, read through the build's read
// cache, and preprocessed by a nested call in the includer's scope. A file found nowhere stops
// the assembly: nothing after it could be assembled correctly.
#include "asm/kyv/CAsm16.h"

#include "asm/BuildEnvironment.h"
#include "common/Paths.h"
#include "common/SequentialFiles.h"

namespace qor {

bool CAsm16::IncludeFile(const PreprocessStatement& statement, const AsmSourceLine& line,
                         const std::string& passThrough, PreprocessScope& scope) {
    // The name keeps its case: lex the raw line again with case kept.
    const bool savedCase = keepCase_;
    keepCase_ = true;
    std::string scanned;
    ScanLine(scanned, line.text, false, true);
    keepCase_ = savedCase;
    PreprocessStatement raw;
    SplitForDispatch(scanned, raw);
    std::string cleaned;
    for (char c : raw.operation) {
        if (c == '(' || c == ')' || c == '"' || c == '\'')
            continue;
        cleaned += c == '/' ? '\\' : c;
    }

    std::string path = cleaned;
    const SequentialReadCache::CachedFile* file = nullptr;
    if (env_.ResolveIncludeName(path, PathDirectory(ppFileName_)))
        file = readCache_.Get(PathToFileSystem(path));
    if (!file) {
        path = options.sourceFolder + cleaned;
        file = readCache_.Get(PathToFileSystem(path));
    }
    if (!file) {
        ReportError(statement.operation + ": Cannot find include file, Kyv assembly stopped");
        --ppDepth_;
        ppStopped_ = true;
        return false;
    }

    // Lines name the file as it is spelt on disk, not as the statement wrote it.
    if (std::string real = ResolveExistingPath(path); !real.empty())
        path = real;
    AsmSourcefile included;
    file->Read(included);
    const std::string includer = ppFileName_;
    std::string nested;
    PreprocessLines(nested, included, path, passThrough, std::string(), &scope, false);
    ppFileChanged_ = true;
    ppFileName_ = includer;
    currentFileName_ = includer;
    return true;
}

} // namespace qor

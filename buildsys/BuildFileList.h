// The files one program build works through, in the order it takes them: assembler sources and
// objects first, then C sources, each C source with the optimiser that holds its compiler output
// until it is written. The list and everything it holds live for one build only.
//
// A project file's program symbol directory is kept on its entry (as the entry's build symbols),
// so that the debugger and the listing queries find what the last build assembled.
#pragma once
#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/BuildDriverSteps.h"
#include "project/ProjectFileList.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

// The symbol directory the assembler fills for a project file.
class BuildFileSymbols : public FileSymbols {
public:
    ProgramSymbolDirectory directory;
};

// Replaces the entry's symbol directory with an empty one and returns it.
ProgramSymbolDirectory& ResetSymbolDirectory(ProjectFileEntry& entry);

struct BuildFileItem {
    ProjectFileEntry* file = nullptr;
    std::unique_ptr<FileOptimiserIf> optimiser;      // C sources until their optimiser is released
    std::unique_ptr<std::vector<std::string>> lines; // the text the assembler gets; made on first use
};

class BuildFileList {
public:
    BuildFileList() = default;
    BuildFileList(const BuildFileList&) = delete;
    BuildFileList& operator=(const BuildFileList&) = delete;
    ~BuildFileList() { Clear(); }

    void Add(ProjectFileEntry& file, std::unique_ptr<FileOptimiserIf> optimiser);
    size_t Size() const { return items_.size(); }
    BuildFileItem& operator[](size_t index) { return items_[index]; }
    const BuildFileItem& operator[](size_t index) const { return items_[index]; }
    std::vector<std::string>& GetLines(size_t index);
    // False when the item had no optimiser.
    bool ReleaseOptimiser(size_t index);
    // Releases lines and optimisers from the last item to the first: an optimiser may refer to
    // symbols that earlier items' optimisers loaded.
    void Clear();

private:
    std::vector<BuildFileItem> items_;
};

} // namespace qor

// The program symbol directory: the IDE's memory of the last build of a program. One module
// per source file that pass 2 met (Kyv sources, their include files, embedded Wyx programs),
// each with its symbols and two line tables: one record per listing line (source line, code
// address) and the code lines without a listing line of their own. Global line indexes number
// the listing lines of all modules consecutively, so listing line n is directory line n.
// The build empties it before an assembly; the debugger and the views query it between builds.
#pragma once
#include "asm/object/ProgramSymbolDirectoryLineTable.h"
#include "common/BlockArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qor {

struct ProgramSymbol {
    std::string name;
    int32_t value = 0;
    uint32_t flags = 0; // the assembler's symbol flag word
    int32_t extra = 0;
};

// A program includes a file thousands of times, each time a module: a module holds only what
// differs from module to module, its names are spelt once in the directory, and what most
// modules lack (symbols, code without a listing line, a Wyx program) is made by its first part.
class ProgramModule {
public:
    // Source line -> code address (-1: no code), in listing order. The fields after it fill the
    // padding at its end: a program has tens of thousands of modules.
    [[no_unique_address]] ModuleLineTable listedLines;
    bool caseSensitive = false; // false: symbols are stored and looked for upper-case
    bool wyx = false;
    int32_t firstLineIndex = 0;

    const std::string& SourceName() const { return *sourceName_; }
    int32_t ReservedWord() const { return rare_ ? rare_->reservedWord : 0; }
    // Empty for Kyv modules.
    const std::string& WyxProgramName() const { return rare_ ? *rare_->wyxProgramName : NoName; }
    int32_t WyxImageAddress() const { return rare_ ? rare_->wyxImageAddress : -1; }
    int32_t WyxImageSize() const { return rare_ ? rare_->wyxImageSize : -1; }
    const std::vector<ProgramSymbol>& Symbols() const { return rare_ ? rare_->symbols : NoSymbols; }
    // Code address -> source line.
    const ModuleLineTable& UnlistedLines() const { return rare_ ? rare_->unlistedLines : NoLines; }
    // Whether the global line index falls on one of the module's listing lines.
    bool HoldsLine(int32_t lineIndex) const;

private:
    friend class ProgramModuleRef;
    friend class ProgramSymbolDirectory;
    static const std::string NoName;
    static const std::vector<ProgramSymbol> NoSymbols;
    static const ModuleLineTable NoLines;

    // Without it, the module is that of a Kyv file with no symbols and every line listed.
    struct Rare {
        const std::string* wyxProgramName = &NoName;
        int32_t reservedWord = 0;
        int32_t wyxImageAddress = -1;
        int32_t wyxImageSize = -1;
        std::vector<ProgramSymbol> symbols;
        ModuleLineTable unlistedLines;
    };
    Rare& MadeRare() {
        if (!rare_)
            rare_ = std::make_unique<Rare>();
        return *rare_;
    }

    const std::string* sourceName_ = &NoName;
    std::unique_ptr<Rare> rare_;
};

// A module and its index in the directory; the empty reference stands for no module and
// makes every operation on it do nothing and give false.
class ProgramModuleRef {
public:
    ProgramModuleRef() = default;
    ProgramModuleRef(ProgramModule* module, int32_t index) : module_(module), index_(index) {}

    explicit operator bool() const { return module_ != nullptr; }
    ProgramModule* Module() const { return module_; }
    int32_t Index() const { return index_; }

    bool AddListedLine(bool allowDuplicate, int32_t sourceLine, int32_t address) {
        return module_ && module_->listedLines.Add(allowDuplicate, sourceLine, address);
    }
    bool AddAddressLine(bool allowDuplicate, int32_t address, int32_t sourceLine);
    // The first listed record of the source line takes the address.
    bool SetLineAddress(int32_t sourceLine, int32_t address);
    bool AddSymbol(std::string_view name, int32_t value, uint32_t flags, int32_t extra);
    bool SetWyxImage(int32_t address, int32_t size);

private:
    ProgramModule* module_ = nullptr;
    int32_t index_ = 0;
};

class ProgramSymbolDirectory {
public:
    // Modules come in blocks of this many at first, and of at most the largest block: a
    // program that includes a file thousands of times has two modules per include, and a
    // block holds many of them without an allocation each.
    static constexpr size_t FirstModuleCapacity = 8;
    static constexpr size_t LargestModuleBlock = 1024;

    // An empty source name gives the empty reference.
    ProgramModuleRef AddModule(std::string_view sourceName, int32_t firstLineIndex, int32_t reservedWord,
                               bool caseSensitive, bool isWyx, std::string_view wyxProgramName, int32_t wyxImageAddress,
                               int32_t wyxImageSize);
    // Forgets every module, last first.
    void Clear();
    // Counts the clears, so that a caller can tell whether the directory was emptied.
    unsigned Generation() const { return generation_; }

    int32_t GetModuleCount() const { return static_cast<int32_t>(modules_.size()); }
    bool HasModules() const { return !modules_.empty(); }
    std::string GetSourceName(int32_t index) const;
    // Empty for Kyv modules and indexes out of range.
    std::string GetWyxProgramName(int32_t index) const;
    ProgramModuleRef ModuleAt(int32_t index) const;
    ProgramModuleRef NextModule(const ProgramModuleRef& module) const;

    // A symbol as "name", ":name" (Kyv modules) or "program:name" (that Wyx program). kind: 1
    // code, 2 internal RAM, 3 XDATA, 6 a Wyx symbol, else 0; "$SIGNATURE" gives its raw flags.
    bool FindSymbol(std::string_view text, int32_t& value, uint32_t& kind, std::string& sourceName, int32_t& extra,
                    bool allowSignature) const;
    // The global line index of the source line's listing line (with needCode, the first one
    // that has code), or -1; a later module of the same file wins.
    int32_t LineIndexOf(std::string_view sourceName, int32_t sourceLine, bool needCode) const;
    // The source file and line of a global line index; with onlyFirstWithCode nothing for a
    // line whose source line was listed with code before.
    void SourceLineAt(std::string& sourceName, int32_t lineIndex, int32_t& sourceLine, bool onlyFirstWithCode) const;
    // The listing line (or, with -1, only the source) of a code address in the Kyv program
    // (empty programName) or a Wyx program.
    int32_t FindSourceOfAddress(int32_t address, std::string& sourceName, int32_t& sourceLine,
                                std::string_view programName) const;
    // The code address at a listing line; a line without code moves on to the next listing
    // line of the same source line.
    int32_t AddressAtLine(int32_t& lineIndex, bool& isWyx) const;
    bool FindWyxImage(std::string_view programName, int32_t& address, int32_t& size) const;
    // The Wyx program name of the module holding the line (a source line when sourceName is given).
    bool WyxProgramAtLine(std::string& name, int32_t lineIndex, std::string_view sourceName) const;

private:
    const ProgramModule* ModuleHoldingLine(int32_t lineIndex) const;

    // The name spelt once for every module that bears it; an empty one is NoName.
    const std::string* SharedName(std::string_view name);
    // The last module, complete once the next is added, reads the listed lines of the module
    // of its file before it when they are the same.
    void ShareListedLines();

    // The records of every module's listed lines, side by side in the order they were listed.
    ModuleLineTable::RecordStore listedRecords_;
    BlockArray<ProgramModule, FirstModuleCapacity, LargestModuleBlock> modules_; // modules keep their address
    // The source and program names of the modules: a set's elements keep their address.
    std::unordered_set<std::string> names_;
    // The last complete module of each source name.
    std::unordered_map<const std::string*, const ProgramModule*> lastOfName_;
    unsigned generation_ = 0;
};

} // namespace qor

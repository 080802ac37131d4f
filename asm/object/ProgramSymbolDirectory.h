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
// A guarded file met again lists the same lines as the time before: such modules read one body,
// and only where their listing lines begin is their own (ProgramModuleRef::FirstLineIndex). The
// module of a file resumed after an include lists a few lines and nothing else: such modules of
// a file read one body too, and their listed lines are a window on the directory's records.
class ProgramModule {
private:
    // Source line -> code address (-1: no code), in listing order; a module's are read through
    // its reference (ProgramModuleRef::ListedLines), as the body may not hold them. The fields
    // after it fill the padding at its end: a program has tens of thousands of modules.
    [[no_unique_address]] ModuleLineTable listedLines;

public:
    bool caseSensitive = false; // false: symbols are stored and looked for upper-case
    bool wyx = false;

    const std::string& SourceName() const { return *sourceName_; }
    int32_t ReservedWord() const { return rare_ ? rare_->reservedWord : 0; }
    // Empty for Kyv modules.
    const std::string& WyxProgramName() const { return rare_ ? *rare_->wyxProgramName : NoName; }
    int32_t WyxImageAddress() const { return rare_ ? rare_->wyxImageAddress : -1; }
    int32_t WyxImageSize() const { return rare_ ? rare_->wyxImageSize : -1; }
    const std::vector<ProgramSymbol>& Symbols() const { return rare_ ? rare_->symbols : NoSymbols; }
    // Code address -> source line.
    const ModuleLineTable& UnlistedLines() const { return rare_ ? rare_->unlistedLines : NoLines; }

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

    // Read by more than one module: a module that changes takes a copy first.
    bool shared_ = false;
    const std::string* sourceName_ = &NoName;
    std::unique_ptr<Rare> rare_;
};

class ProgramSymbolDirectory;

// A module's listed lines as a query reads them: its body's table, or one reading the records
// of its window. Keep it while reading what it gives.
class ModuleListedLines {
public:
    ModuleListedLines(const ModuleListedLines&) = delete;
    ModuleListedLines& operator=(const ModuleListedLines&) = delete;

    const ModuleLineTable& operator*() const { return *table_; }
    const ModuleLineTable* operator->() const { return table_; }

private:
    friend class ProgramSymbolDirectory;
    friend class ProgramModuleRef;
    explicit ModuleListedLines(const ModuleLineTable& table) : table_(&table) {}
    ModuleListedLines(ModuleLineTable::RecordStore& store, ModuleLineTable::Window window) : table_(&window_) {
        window_.ReadWindow(store, window);
    }

    ModuleLineTable window_;
    const ModuleLineTable* table_;
};

// A module of a directory by its index; the empty reference stands for no module and makes
// every operation on it do nothing and give false, as does a reference from before the
// directory was emptied. A module that shares its body with others takes a copy of its own
// when it changes, so a reference holds its module's body only until the directory says that
// bodies were shared.
class ProgramModuleRef {
public:
    ProgramModuleRef() = default;

    // False for the empty reference and one from before the directory was emptied.
    explicit inline operator bool() const;
    // What the module holds, for reading; null for the empty reference and a stale one.
    const ProgramModule* Module() const;
    int32_t Index() const { return index_; }
    // The global line index of the module's first listing line.
    int32_t FirstLineIndex() const;
    // Whether the global line index falls on one of the module's listing lines.
    bool HoldsLine(int32_t lineIndex) const;
    // Source line -> code address (-1: no code), in listing order; none for the empty reference
    // and a stale one.
    ModuleListedLines ListedLines() const;

    bool AddListedLine(bool allowDuplicate, int32_t sourceLine, int32_t address) {
        ProgramModule* module = Own();
        return module && module->listedLines.Add(allowDuplicate, sourceLine, address);
    }
    bool AddAddressLine(bool allowDuplicate, int32_t address, int32_t sourceLine);
    // The first listed record of the source line takes the address.
    bool SetLineAddress(int32_t sourceLine, int32_t address);
    bool AddSymbol(std::string_view name, int32_t value, uint32_t flags, int32_t extra);
    bool SetWyxImage(int32_t address, int32_t size);

private:
    friend class ProgramSymbolDirectory;
    ProgramModuleRef(ProgramSymbolDirectory* directory, int32_t index, unsigned generation)
        : directory_(directory), index_(index), generation_(generation) {}

    // The module's own body, to change; a listing adds its lines through one reference, which
    // finds the body again only after bodies were shared.
    inline ProgramModule* Own();
    ProgramModule* FindOwn();

    ProgramSymbolDirectory* directory_ = nullptr;
    ProgramModule* own_ = nullptr;
    int32_t index_ = 0;
    unsigned generation_ = 0;
    unsigned sharings_ = 0; // the directory's count when own_ was found
};

class ProgramSymbolDirectory {
public:
    // Modules (and their bodies) come in blocks of this many at first, and of at most the
    // largest block: a program that includes a file thousands of times has two modules per
    // include, and a block holds many of them without an allocation each.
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
    // How many bodies the modules read: fewer than modules where a file met again listed the
    // same lines, or a file resumed only listed a few.
    int32_t GetBodyCount() const { return static_cast<int32_t>(bodies_.size()); }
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
    friend class ProgramModuleRef;

    // What a module reads: a body, or with WindowBit a window.
    static constexpr uint32_t WindowBit = uint32_t{1} << 31;
    static constexpr uint32_t NoBody = ~uint32_t{0};
    // A module: where its listing lines begin and what it reads.
    struct Module {
        int32_t firstLineIndex = 0;
        uint32_t reads = 0;
    };
    // A window's listed lines are records of the directory's store; the rest of its module is
    // the bare body of its file (no lines, no rare part), which every window of the file reads.
    // The windows of a file mostly follow one another (a main file resumed include after
    // include): each run of them names the body once.
    struct WindowRun {
        uint32_t firstWindow = 0;
        uint32_t body = 0;
    };
    // A module of a file resumed between two includes costs its entry, its window and its records.
    static_assert(sizeof(ModuleLineTable::Window) == 2 * sizeof(uint32_t));
    // The body holding the names and flags of what a module reads.
    const ProgramModule& BodyRead(uint32_t reads) const {
        return bodies_[(reads & WindowBit) != 0 ? BareOf(reads & ~WindowBit) : reads];
    }
    uint32_t BareOf(uint32_t window) const;
    const ProgramModule& BodyOf(const Module& module) const { return BodyRead(module.reads); }
    ModuleListedLines ListedRead(uint32_t reads) const;
    ModuleListedLines ListedOf(const Module& module) const { return ListedRead(module.reads); }
    uint32_t ListedCount(const Module& module) const {
        return (module.reads & WindowBit) != 0 ? windows_[module.reads & ~WindowBit].count
                                               : bodies_[module.reads].listedLines.Count();
    }
    bool Holds(const Module& module, int32_t lineIndex) const;
    // The index of the module holding the line, -1 for none.
    int32_t ModuleHoldingLine(int32_t lineIndex) const;
    // The body the module reads, made its own first when others read it too.
    ProgramModule& OwnBody(int32_t index);

    // The name spelt once for every module that bears it; an empty one is NoName.
    const std::string* SharedName(std::string_view name);
    // The last module, complete once the next is added, reads the listed lines of the module
    // of its file before it when they are the same, and what that module reads when nothing
    // else tells them apart; else, when it is only listed lines of its own, a window on them.
    void ShareListedLines();
    // When the last module is nothing but listed lines of its own, it reads a window on them:
    // its body goes, or becomes the bare body of its file.
    void ReadWindowOfLast(Module& last, uint32_t& bare);

    // The records of every module's listed lines, side by side in the order they were listed.
    ModuleLineTable::RecordStore listedRecords_;
    BlockArray<Module, FirstModuleCapacity, LargestModuleBlock> modules_;
    BlockArray<ProgramModule, FirstModuleCapacity, LargestModuleBlock> bodies_; // bodies keep their address
    BlockArray<ModuleLineTable::Window, FirstModuleCapacity, LargestModuleBlock> windows_;
    std::vector<WindowRun> windowRuns_;
    // The source and program names of the modules: a set's elements keep their address.
    std::unordered_set<std::string> names_;
    // Of each source name: what the last complete module reads, and the bare body of its windows.
    struct OfName {
        uint32_t last = 0;
        uint32_t bare = NoBody;
    };
    std::unordered_map<const std::string*, OfName> ofName_;
    unsigned generation_ = 0;
    // Counts the times a body came to be read by another module (or went), so that a reference
    // knows when to find its module's body again.
    unsigned sharings_ = 0;
};

ProgramModuleRef::operator bool() const {
    return directory_ && generation_ == directory_->generation_;
}

ProgramModule* ProgramModuleRef::Own() {
    if (own_ && sharings_ == directory_->sharings_) [[likely]]
        return own_;
    return FindOwn();
}

} // namespace qor

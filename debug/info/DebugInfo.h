// The debugger's model of the Kyv program: types, source files and their scopes, functions and
// Wyx programs with their locals, globals, structure tags, trace statements, and the trees
// that map code addresses to source lines and lines to addresses. The debug-file reader fills
// it record by record; run control, the call stack, the views and the expression evaluator
// read it. Everything it hands out stays valid until Clear (the next load).
#pragma once
#include "common/NamePool.h"
#include "debug/info/DebugRecords.h"
#include "debug/info/DebugTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class DebugRecord;

class DebugInfo {
public:
    using BaseType = dbginfo::BaseType;
    using VoidType = dbginfo::VoidType;
    using AddressType = dbginfo::AddressType;
    using ConstType = dbginfo::ConstType;
    using PointerType = dbginfo::PointerType;
    using FarPointerType = dbginfo::FarPointerType;
    using FunctionType = dbginfo::FunctionType;
    using ScalarType = dbginfo::ScalarType;
    using BitfieldType = dbginfo::BitfieldType;
    using ArrayType = dbginfo::ArrayType;
    using StructUnionType = dbginfo::StructUnionType;
    using TypeKind = dbginfo::TypeKind;
    using ScalarKind = dbginfo::ScalarKind;
    using Tag = dbginfo::Tag;
    using Member = dbginfo::Member;
    using SourceFile = dbginfo::SourceFile;
    using Scope = dbginfo::Scope;
    using Function = dbginfo::Function;
    using Symbol = dbginfo::Symbol;
    using AnnotatedGlobal = dbginfo::AnnotatedGlobal;
    using AddressNode = dbginfo::AddressNode;
    using LineScope = dbginfo::LineScope;

    // Type texts nest at most this deep; a deeper one has no type.
    static constexpr int MaxTypeNesting = 64;

    enum class SymbolKind : uint8_t {
        Memory = 0, // data in memory
        InternalRam = 1,
        Constant = 2, // the value itself is meant
        Function = 3, // value: its lowest code address
        Local = 4,    // local of a C function; value: frame offset
        WyxLocal = 5,
        StructureTag = 6,
    };

    struct SymbolLookupResult {
        Function* function = nullptr;
        const Tag* tag = nullptr;
        const char* name = nullptr;
        int32_t value = 0;
        SymbolKind kind = SymbolKind::Memory;
        BaseType* type = nullptr;
        bool global = false;
        void Clear() { *this = SymbolLookupResult(); }
    };

    struct LineLookupEntry {
        Scope* scope;
        LineScope* line;
    };
    struct LineLookupResult {
        std::vector<LineLookupEntry> entries;
        void Clear() { entries.clear(); }
    };

    // The name of a location kind of the debugger's values: 0 "invalid", 1 "literal", 2 and 3
    // "const", 4 "data", 5 "scope", 6 "port", 7 "iram", 8 "WYX", 11 "address", others "???".
    static const char* SymbolKindName(int kind);

    DebugInfo();
    ~DebugInfo();
    DebugInfo(const DebugInfo&) = delete;
    DebugInfo& operator=(const DebugInfo&) = delete;

    // Frees everything and resets the building state and the Wyx flag.
    void Clear();

    // Diagnostics of the type parser ("Unknown Type Spec ...") and of the record grammar
    // ("Unexpected Token ..."), one line each; discarded unless a sink is set.
    void SetMessageSink(std::function<void(const std::string&)> sink) { messageSink_ = std::move(sink); }

    // ---- Types ------------------------------------------------------------------------------

    // Clears iram, then parses; iram is set by a 'w' prefix. Null for no type.
    BaseType* ParseTypeSpec(bool& iram, std::string_view typeText, bool dropConst);
    // The one scalar of that kind and flag.
    ScalarType* GetScalar(ScalarKind kind, bool assembler);
    // Derived types, reused when made before; null when type is not one of this database.
    BaseType* GetConstOf(BaseType* type);
    BaseType* GetPointerTo(BaseType* type, bool far);

    // Structure records: words is the size in 16-bit words.
    void OpenTag(std::string_view name, uint32_t words, bool isUnion);
    void AddMember(std::string_view name, uint32_t offset, BaseType* type);
    void CloseTag();
    // After the last record: structures go to the root list, segment markers become far pointers.
    void FinishTypes();
    const Tag* FindTag(std::string_view name) const;
    // The structure type whose tag is name, "tag" + name or "_tag" + name; null when none.
    StructUnionType* FindStructure(std::string_view name) const;

    // ---- Reading the debug file --------------------------------------------------------------

    // Splits one line of the debug file into a record and applies it.
    void ParseLine(std::string_view text);
    // Applies one record in the current parser state. A record the state does not expect is
    // reported to the message sink, drops the current function and returns to the top level.
    void ParseRecord(const DebugRecord& record);
    // 0 top level, 1 / 2 structure / union, 3 Wyx program, 4 function, 5 block of a function,
    // 6 / 7 structure / union inside a function.
    int ParserState() const { return parserState_; }

    // ---- Building (called by the debug-file reader) ----------------------------------------

    // Makes the named file current with its file-level scope. Names without a folder separator
    // ('|', '\\' or '/') are refused (false).
    bool SelectFile(std::string_view name);
    // A file record inside a function: back to the including scope, or into the scope of that
    // file keyed by the current one. wyx marks a new file as holding Wyx code and gives a new
    // scope the current function as its owner.
    bool SwitchFile(std::string_view name, bool wyx);
    // nameText is name[@qualifier[@...]]; null when a function of that name exists.
    Function* AddFunction(std::string_view nameText, uint32_t start, BaseType* type);
    // A Wyx program loaded at base; null when one of that name exists (compared with or without
    // case). The current file scope becomes its owner and the file is marked as holding Wyx code.
    Function* AddWyxProgram(std::string_view name, uint32_t base, BaseType* type, bool nameCaseSensitive);
    // FUNCEND: the current function ends at endAddress and is current no more.
    void EndFunction(uint32_t endAddress);
    // Names "_2A..." and "_20..." become annotated globals; others are added unless present.
    void AddGlobal(std::string_view name, int32_t address, BaseType* type, bool iram, bool caseSensitive);
    // A leading '%' marks a register variable and is dropped; false when the name is present.
    bool AddLocal(Function& function, std::string_view name, bool local, int32_t value, BaseType* type, bool iram);
    // A LINE record; line is 1-based as in the file.
    void AddLine(uint32_t address, int32_t line);

    Function* CurrentFunction() const { return currentFunction_; }
    Scope* CurrentScope() const { return currentScope_; }
    bool WyxFlag() const { return wyxFlag_; }

    // ---- Reading ------------------------------------------------------------------------------

    SourceFile* FindFile(std::string_view name) const;
    // The first function named text, or text followed by '$' and more.
    Function* FindFunction(std::string_view text) const;
    Function* FindFunctionAtLine(std::string_view fileName, int32_t line) const;
    // The Wyx program of that name, without case; null for an empty name.
    Function* FindModule(std::string_view name) const;
    // Without an exact match and with neighbour: the node where the search ended.
    AddressNode* FindAddressNode(uint32_t address, bool neighbour) const;
    LineScope* LookupFileLine(std::string_view fileName, int32_t line, bool neighbour) const;
    bool CollectFileLine(LineLookupResult& result, std::string_view fileName, int32_t line, bool neighbour) const;
    bool ResolveSymbol(SymbolLookupResult& result, std::string_view fileName, int32_t line,
                       std::string_view text) const;

    const std::vector<std::unique_ptr<SourceFile>>& Files() const { return files_; }
    const std::vector<std::unique_ptr<Function>>& Functions() const { return functions_; }
    const std::vector<std::unique_ptr<Function>>& WyxPrograms() const { return wyxPrograms_; }
    const std::vector<Symbol>& Globals() const { return globals_; }
    const std::vector<AnnotatedGlobal>& AnnotatedGlobals() const { return annotated_; }
    const std::map<std::string, std::unique_ptr<Tag>, std::less<>>& Tags() const { return tags_; }
    const dbginfo::AddressTree& AddressTree() const { return addresses_; }
    BaseType* RootTypes() const { return rootTypes_; }

private:
    BaseType* RecordType(const DebugRecord& record, std::string_view typeText, bool dropConst, bool& iram);
    bool ParseTopLevelRecord(const DebugRecord& record);
    bool ParseFunctionRecord(const DebugRecord& record);
    bool ParseTagRecord(const DebugRecord& record);
    bool ParseAnyStateRecord(const DebugRecord& record);
    void AddGlobalRecord(const DebugRecord& record);

    BaseType* ParseTypeText(bool& iram, std::string_view typeText, bool dropConst, int depth);
    BaseType* ParseArrayType(bool& iram, std::string_view typeText, bool dropConst, int depth);
    BaseType* ParseStructureType(std::string_view typeText);
    // A derived node of that kind (a near pointer for Pointer), made when none exists.
    BaseType* DerivedOf(BaseType* type, TypeKind kind);
    BaseType* SingleRoot(BaseType*& slot, TypeKind kind);
    void AddRoot(BaseType* type);
    bool Owns(const BaseType* type) const;
    Tag& TagNamed(std::string_view name);
    void Message(const std::string& text) const;

    SourceFile* FindOrAddFile(std::string_view name);
    Scope* ScopeOf(SourceFile& file, Scope* enclosing, Function* owner);
    const Symbol* FindGlobal(std::string_view name) const;
    void AddAnnotatedGlobal(std::string_view name, int32_t address, BaseType* type);
    const char* Intern(std::string_view text);

    NamePool names_;
    dbginfo::AddressTree addresses_{true};

    BaseType* allTypes_ = nullptr;
    BaseType* rootTypes_ = nullptr;
    std::vector<StructUnionType*> loadingStructures_;
    std::vector<StructUnionType*> structures_; // every structure type, in creation order
    ScalarType* scalars_[4][2] = {};
    BaseType* voidType_ = nullptr;
    BaseType* addressType_ = nullptr;
    std::map<std::string, std::unique_ptr<Tag>, std::less<>> tags_;
    Tag* openTag_ = nullptr;

    std::vector<std::unique_ptr<SourceFile>> files_;            // decoded name order, no case
    std::vector<std::unique_ptr<Function>> functions_;          // name order
    std::vector<std::unique_ptr<Function>> wyxPrograms_;        // name order
    std::vector<Symbol> globals_;                               // record order
    std::unordered_map<std::string_view, size_t> globalIndex_;  // exact name -> first global
    std::unordered_map<std::string, size_t> foldedGlobalIndex_; // lower-case name -> first global without case
    std::vector<AnnotatedGlobal> annotated_;

    Function* currentFunction_ = nullptr;
    Scope* currentScope_ = nullptr;
    bool wyxFlag_ = false;
    int parserState_ = 0;
    std::function<void(const std::string&)> messageSink_;
};

} // namespace qor

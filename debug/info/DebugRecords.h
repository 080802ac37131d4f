// The records of the debug-information database besides types: source files and the scopes in
// which their lines appear, functions and Wyx programs with their locals, symbols and the
// annotated globals that describe trace statements. The two tree kinds map code addresses to
// lines (one tree for the program) and lines to code addresses (one tree per scope).
#pragma once
#include "common/BalancedTree.h"
#include "debug/info/DebugTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor::dbginfo {

struct Scope;
struct SourceFile;
struct Function;

// Lines are 0-based everywhere in the database.
struct AddressKey {
    uint32_t address;
    int32_t line;
};
struct AddressKeyLess {
    bool operator()(const AddressKey& a, const AddressKey& b) const {
        return a.address != b.address ? a.address < b.address : a.line < b.line;
    }
};
struct AddressPlace {
    Scope* scope;
    Function* function; // none outside functions
};
using AddressTree = BalancedTree<AddressKey, AddressPlace, AddressKeyLess>;
using AddressNode = AddressTree::TNode;

struct LineKey {
    int32_t line;
    uint32_t address;
};
struct LineKeyLess {
    bool operator()(const LineKey& a, const LineKey& b) const {
        return a.line != b.line ? a.line < b.line : a.address < b.address;
    }
};
using LineTree = BalancedTree<LineKey, Function*, LineKeyLess>;
using LineScope = LineTree::TNode;

struct Scope {
    Scope(Scope* enclosingScope, SourceFile* sourceFile, Function* ownerFunction)
        : enclosing(enclosingScope), file(sourceFile), owner(ownerFunction) {}
    // The key under which the scope was made: the scope that included this file; none for the
    // file's own top level.
    Scope* enclosing;
    SourceFile* file;
    // A Wyx program, or (while Wyx programs are present) the function that included the file.
    Function* owner;
    LineTree lines{true};
};

struct SourceFile {
    std::string rawName; // as written in the record, '|' for '\'
    std::string name;    // decoded: '*' -> ':', '|' -> '\', '?' -> blank
    bool holdsWyx = false;
    std::vector<std::unique_ptr<Scope>> scopes; // in creation order
};

// Globals, statics and locals.
struct Symbol {
    const char* name = nullptr;
    int32_t value = 0; // address, or frame offset of a local
    bool iram = false;
    bool registerVariable = false; // the local's name began with '%'
    bool local = false;            // a DEFLOCAL; clear for statics and globals
    bool caseSensitive = true;
    BaseType* type = nullptr;
};

// Whether two names of symbols or Wyx programs are the same, with or without regard to case.
bool SameName(std::string_view a, std::string_view b, bool caseSensitive);

// C functions and Wyx programs.
struct Function {
    const char* name = nullptr;      // the text before the first '@'
    const char* qualifier = nullptr; // between the first and a second '@', or none
    uint32_t base = 0;               // load address of a Wyx program; 0 for a C function
    Scope* fileScope = nullptr;
    BaseType* type = nullptr;
    uint32_t start = 0;
    uint32_t end = 0;
    // Widened by every line recorded in the function's own file while it is current.
    uint32_t lowAddress = 0;
    uint32_t highAddress = 0;
    int32_t lowLine = 0;
    int32_t highLine = 0;
    bool hasLines = false;
    // Set for Wyx programs, whatever their load address (0 is a valid one).
    bool wyxProgram = false;
    std::vector<Symbol> locals; // in name order
};

// A trace statement, described by a global named "_2A..." or "_20..." whose '_xx' escapes
// spell the statement's file, line, variable, byte count and format.
struct AnnotatedGlobal {
    std::string fileName;
    int32_t line = 0; // 0-based
    std::string text;
    int32_t count = -1; // "_2A" names only
    std::string format;
    int32_t address = 0;
    BaseType* type = nullptr;
    bool shortForm = false; // a "_20" name
};

} // namespace qor::dbginfo

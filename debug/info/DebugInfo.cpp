// Filling the debug-information database: files and scopes, functions and Wyx programs,
// globals and locals, and the line records that feed both tree kinds.
#include "debug/info/DebugInfo.h"

#include "common/TextHelpers.h"
#include "debug/info/DebugRecord.h"

#include <algorithm>
#include <new>

namespace qor {

using namespace dbginfo;

bool dbginfo::SameName(std::string_view a, std::string_view b, bool caseSensitive) {
    return caseSensitive ? a == b : StrEqualNoCase(a, b);
}

namespace {

std::string LowerCopy(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = AsciiToLower(c);
    return lower;
}

} // namespace

DebugInfo::DebugInfo() = default;

// The type nodes hang on a raw pointer chain that no member's destructor frees, so destruction
// goes through Clear.
DebugInfo::~DebugInfo() {
    Clear();
}

// The message sink is the one setting left in place, so diagnostics keep flowing through the next
// load.
void DebugInfo::Clear() {
    addresses_.DeleteSubtree(addresses_.Root());
    files_.clear();
    functions_.clear();
    wyxPrograms_.clear();
    globals_.clear();
    globalIndex_.clear();
    foldedGlobalIndex_.clear();
    annotated_.clear();
    tags_.clear();
    openTag_ = nullptr;
    while (allTypes_ != nullptr) {
        // The link lives inside the node, so it has to be read before the delete.
        BaseType* next = allTypes_->nextOfAll_;
        delete allTypes_;
        allTypes_ = next;
    }
    // The root list, structure lists, scalar table and single void and address types only refer to
    // nodes freed by the loop above, so they are reset without deleting anything.
    rootTypes_ = nullptr;
    loadingStructures_.clear();
    structures_.clear();
    for (auto& pair : scalars_)
        pair[0] = pair[1] = nullptr;
    voidType_ = nullptr;
    addressType_ = nullptr;
    currentFunction_ = nullptr;
    currentScope_ = nullptr;
    wyxFlag_ = false;
    parserState_ = 0;
    // The pool goes last because functions, symbols and the exact-name index refer to text stored
    // in it.
    names_.Reset();
}

void DebugInfo::Message(const std::string& text) const {
    if (messageSink_)
        messageSink_(text);
}

const char* DebugInfo::Intern(std::string_view text) {
    const char* stored = names_.Intern(text, true);
    // Turning a null into an exception means callers can store the result without checking it.
    if (stored == nullptr)
        throw std::bad_alloc();
    return stored;
}

// ---- Files and scopes -------------------------------------------------------------------------

SourceFile* DebugInfo::FindFile(std::string_view name) const {
    for (const auto& file : files_) {
        if (StrEqualNoCase(file->name, name))
            return file.get();
    }
    return nullptr;
}

SourceFile* DebugInfo::FindOrAddFile(std::string_view name) {
    // Refusing a bare name happens before the search, so it fails even when a file of that name is
    // already listed.
    if (name.find_first_of("|\\/") == std::string_view::npos)
        return nullptr;
    // A name containing '|' is compared with the raw record name, any other with the decoded one,
    // so either spelling can find an existing entry.
    bool raw = name.find('|') != std::string_view::npos;
    for (const auto& file : files_) {
        if (StrEqualNoCase(raw ? file->rawName : file->name, name))
            return file.get();
    }
    auto file = std::make_unique<SourceFile>();
    file->rawName = std::string(name);
    file->name = DecodeFileRecordName(name);
    // The insertion keeps files_ in caseless order of the decoded name; a file whose decoded name
    // equals an existing one lands after it.
    auto at = std::upper_bound(files_.begin(), files_.end(), file->name, [](const std::string& key, const auto& f) {
        return StrCompareNoCase(key, f->name) < 0;
    });
    return files_.insert(at, std::move(file))->get();
}

// A file has one scope per enclosing scope, so including it again from the same place reuses that
// scope. The owner counts only when the scope is created; a scope that is found keeps the owner it
// has.
Scope* DebugInfo::ScopeOf(SourceFile& file, Scope* enclosing, Function* owner) {
    for (const auto& scope : file.scopes) {
        if (scope->enclosing == enclosing)
            return scope.get();
    }
    file.scopes.push_back(std::make_unique<Scope>(enclosing, &file, owner));
    return file.scopes.back().get();
}

bool DebugInfo::SelectFile(std::string_view name) {
    SourceFile* file = FindOrAddFile(name);
    if (file == nullptr)
        return false;
    currentScope_ = ScopeOf(*file, nullptr, nullptr);
    return true;
}

bool DebugInfo::SwitchFile(std::string_view name, bool wyx) {
    // This must be asked before FindOrAddFile, which would add the file and make every name look
    // known.
    bool known = FindFile(DecodeFileRecordName(name)) != nullptr;
    SourceFile* file = FindOrAddFile(name);
    if (file == nullptr)
        return false;
    if (wyx && !known)
        file->holdsWyx = true;
    // Example: with A's file-level scope current, a record for B opens a B scope enclosed by A's.
    // A following record for A matches that enclosing scope and returns to it, while one for C
    // nests a further level.
    Scope* enclosing = currentScope_ != nullptr ? currentScope_->enclosing : nullptr;
    if (enclosing != nullptr && enclosing->file == file) {
        currentScope_ = enclosing; // back from an included file
        return true;
    }
    currentScope_ = ScopeOf(*file, currentScope_, wyx ? currentFunction_ : nullptr);
    return true;
}

// ---- Functions and Wyx programs ---------------------------------------------------------------

namespace {

// Case-sensitive order on the name. Lookup and insertion must share it, since the binary searches
// rely on the lists being sorted this way.
auto NameOrder() {
    return [](const std::unique_ptr<Function>& f, std::string_view name) { return std::string_view(f->name) < name; };
}

} // namespace

// A refused duplicate returns before currentFunction_ is touched, so the previously current
// function stays current.
Function* DebugInfo::AddFunction(std::string_view nameText, uint32_t start, BaseType* type) {
    size_t at = nameText.find('@');
    // For "main@mod@x" the name is "main" and the qualifier "mod"; the rest is dropped. Without
    // '@' the whole text is the name.
    std::string_view name = nameText.substr(0, at);
    auto position = std::lower_bound(functions_.begin(), functions_.end(), name, NameOrder());
    if (position != functions_.end() && std::string_view((*position)->name) == name)
        return nullptr;
    auto function = std::make_unique<Function>();
    function->name = Intern(name);
    if (at != std::string_view::npos) {
        std::string_view qualifier = nameText.substr(at + 1);
        function->qualifier = Intern(qualifier.substr(0, qualifier.find('@')));
    }
    function->fileScope = currentScope_;
    function->type = type;
    // The range is empty until EndFunction supplies the real end.
    function->start = function->end = start;
    currentFunction_ = functions_.insert(position, std::move(function))->get();
    return currentFunction_;
}

Function* DebugInfo::AddWyxProgram(std::string_view name, uint32_t base, BaseType* type, bool nameCaseSensitive) {
    // A caseless match can sit anywhere in the case-sensitive order, so duplicates need a full
    // scan rather than a binary search.
    for (const auto& program : wyxPrograms_) {
        if (SameName(program->name, name, nameCaseSensitive))
            return nullptr;
    }
    auto program = std::make_unique<Function>();
    program->name = Intern(name);
    program->base = program->start = program->end = base;
    program->wyxProgram = true;
    program->fileScope = currentScope_;
    program->type = type;
    auto position = std::lower_bound(wyxPrograms_.begin(), wyxPrograms_.end(), name, NameOrder());
    currentFunction_ = wyxPrograms_.insert(position, std::move(program))->get();
    if (currentScope_ != nullptr) {
        // This replaces any owner the scope had, so a second program added in the same scope takes
        // it over.
        currentScope_->owner = currentFunction_;
        currentScope_->file->holdsWyx = true;
    }
    wyxFlag_ = true;
    return currentFunction_;
}

void DebugInfo::EndFunction(uint32_t endAddress) {
    if (currentFunction_ != nullptr)
        currentFunction_->end = endAddress;
    // Line records that follow are stored without a function until another one is added.
    currentFunction_ = nullptr;
}

// ---- Symbols ----------------------------------------------------------------------------------

const Symbol* DebugInfo::FindGlobal(std::string_view name) const {
    // The first global in record order that matches under its own case rule.
    size_t best = globals_.size();
    // Example: case-sensitive "Foo" at index 0 and caseless "foo" at index 1. Looking up "Foo"
    // finds both and returns 0; "FOO" finds only the folded entry and returns 1. The initial best,
    // globals_.size(), means nothing was found.
    if (auto exact = globalIndex_.find(name); exact != globalIndex_.end())
        best = exact->second;
    if (auto folded = foldedGlobalIndex_.find(LowerCopy(name)); folded != foldedGlobalIndex_.end())
        best = std::min(best, folded->second);
    return best < globals_.size() ? &globals_[best] : nullptr;
}

void DebugInfo::AddGlobal(std::string_view name, int32_t address, BaseType* type, bool iram, bool caseSensitive) {
    if (name.substr(0, 3) == "_2A" || name.substr(0, 3) == "_20") {
        AddAnnotatedGlobal(name, address, type);
        return;
    }
    // Whether a name is taken depends on the case rule of the globals already there, not on
    // caseSensitive of the new one.
    if (FindGlobal(name) != nullptr)
        return;
    Symbol symbol;
    symbol.name = Intern(name);
    symbol.value = address;
    symbol.iram = iram;
    symbol.caseSensitive = caseSensitive;
    symbol.type = type;
    size_t index = globals_.size();
    globals_.push_back(symbol);
    // The exact index keys on the interned text, not the caller's view, which may not outlive the
    // call. Both maps hold positions because growing globals_ can move the symbols.
    if (caseSensitive)
        globalIndex_.emplace(std::string_view(symbol.name), index);
    else
        foldedGlobalIndex_.emplace(LowerCopy(name), index);
}

bool DebugInfo::AddLocal(Function& function, std::string_view name, bool local, int32_t value, BaseType* type,
                         bool iram) {
    // The mark is removed before the duplicate check, so "%r1" and "r1" count as the same local.
    bool isRegister = !name.empty() && name.front() == '%';
    if (isRegister)
        name.remove_prefix(1);
    for (const Symbol& existing : function.locals) {
        if (SameName(existing.name, name, existing.caseSensitive))
            return false;
    }
    Symbol symbol;
    symbol.name = Intern(name);
    symbol.value = value;
    symbol.iram = iram;
    symbol.registerVariable = isRegister;
    symbol.local = local;
    symbol.type = type;
    auto at = std::lower_bound(function.locals.begin(), function.locals.end(), name,
                               [](const Symbol& s, std::string_view n) { return std::string_view(s.name) < n; });
    function.locals.insert(at, symbol);
    return true;
}

// ---- Lines ------------------------------------------------------------------------------------

void DebugInfo::AddLine(uint32_t address, int32_t line) {
    if (line > 0)
        --line;
    // The address entry is made even without a current scope; the line entry below needs one,
    // since its tree belongs to the scope.
    addresses_.Insert(AddressKey{address, line}, AddressPlace{currentScope_, currentFunction_});
    if (currentScope_ == nullptr)
        return;
    currentScope_->lines.Insert(LineKey{line, address}, currentFunction_);
    Function* function = currentFunction_;
    // Lines from another file, such as an included one, are in both trees by now but must not
    // widen the function's range, whose line numbers refer to its own file.
    if (function == nullptr || function->fileScope == nullptr || function->fileScope->file != currentScope_->file)
        return;
    if (!function->hasLines) {
        function->hasLines = true;
        function->lowAddress = function->highAddress = address;
        function->lowLine = function->highLine = line;
        return;
    }
    function->lowAddress = std::min(function->lowAddress, address);
    function->highAddress = std::max(function->highAddress, address);
    function->lowLine = std::min(function->lowLine, line);
    function->highLine = std::max(function->highLine, line);
}

} // namespace qor

// Source lines and code addresses through the debug information: the code of a source or
// listing line, the source of an address, and the lines with code that stepping moves between.
#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"

namespace qor {

using namespace dbginfo;

namespace {

// The file of the scope, then the files of the scopes that included it.
std::vector<std::string> ScopeFileNames(const Scope* scope) {
    std::vector<std::string> names;
    for (const Scope* at = scope; at != nullptr; at = at->enclosing) {
        // A scope without a file is passed over rather than ending the walk, so the list can be
        // shorter than the chain of scopes. A null scope gives an empty list.
        if (at->file != nullptr)
            names.push_back(at->file->name);
    }
    return names;
}

bool IsWyxProgram(const Function* function) {
    return function != nullptr && function->wyxProgram;
}

} // namespace

// Adds at most one location, and relies on ResolveSourceLine having emptied the list before. The
// listing gives the address; the debug information is then asked for the scope, whose files name
// the location.
bool CBuild::ResolveListingLine(SourceLocationList& locations, int32_t line) {
    if (services_.listing == nullptr)
        return false;
    bool isWyx = false;
    std::string program;
    const int32_t address = services_.listing->AddressOfListingLine(line, isWyx, program);
    if (address < 0)
        return false;
    // For a Wyx program the listing's address is relative, while the debug information is searched
    // by base plus address. With base 0x200, address 0x10 is looked up as 0x210, but 0x10 is what
    // goes into the location.
    uint32_t lookup = static_cast<uint32_t>(address);
    if (isWyx) {
        const Function* module = info_.FindModule(program);
        if (module == nullptr)
            return false;
        lookup += module->base;
    }
    const AddressNode* node = info_.FindAddressNode(lookup, true);
    if (node == nullptr)
        return false;
    locations.Append(static_cast<uint32_t>(address), isWyx, isWyx ? program : std::string(),
                     ScopeFileNames(node->value.scope));
    return true;
}

bool CBuild::ResolveSourceLine(SourceLocationList& locations, const std::string& file, int32_t line, bool listing) {
    // Cleared before anything can fail: the override without a result drops the false, and its
    // callers can tell a miss only by the empty list.
    locations.Clear();
    if (listing)
        return ResolveListingLine(locations, line);
    DebugInfo::LineLookupResult found;
    if (!info_.CollectFileLine(found, file, line, false))
        return false;
    for (const DebugInfo::LineLookupEntry& entry : found.entries) {
        const Function* function = entry.line->value;
        const std::vector<std::string> files = ScopeFileNames(entry.scope);
        // A Wyx program at base 0 is still one: the flag, not the base, tells.
        if (IsWyxProgram(function))
            locations.Append(entry.line->key.address - function->base, true, function->name, files);
        else
            locations.Append(entry.line->key.address, false, std::string(), files);
    }
    return true;
}

std::string CBuild::SourceFileOfAddress(int32_t address, int32_t& sourceLine, bool addressTable,
                                        const std::string& moduleName) {
    if (!moduleName.empty()) {
        const Function* module = info_.FindModule(moduleName);
        if (module == nullptr || address < 0)
            return {};
        const AddressNode* node = info_.FindAddressNode(module->base + static_cast<uint32_t>(address), !addressTable);
        // The node must belong to the module asked for. Otherwise an address outside the program
        // could be answered with the source of other code.
        if (node == nullptr || node->value.function != module || node->value.scope == nullptr)
            return {};
        sourceLine = node->key.line;
        return node->value.scope->file->name;
    }
    if (addressTable) {
        const LineDatabase::Entry* entry = lines_.EntryAt(address);
        if (entry == nullptr)
            return {};
        // Written before the checks below, so sourceLine can change even when the result is empty.
        // Callers must go by the returned name.
        sourceLine = entry->sourceLine;
        if (entry->sourceLine == 0 || entry->file == nullptr)
            return {};
        // The line database counts source lines from 1 and keeps 0 for none, so a stored 12 is
        // answered as 11.
        sourceLine = entry->sourceLine - 1;
        return entry->file->Name();
    }
    // A negative address would turn into a huge unsigned one in the cast below.
    if (address < 0)
        return {};
    const AddressNode* node = info_.FindAddressNode(static_cast<uint32_t>(address), true);
    if (node == nullptr || node->value.scope == nullptr)
        return {};
    sourceLine = node->key.line;
    return node->value.scope->file->name;
}

int32_t CBuild::LastCodeLineOfFile(const std::string& file) const {
    const SourceFile* source = info_.FindFile(file);
    if (source == nullptr || source->scopes.empty())
        return 0;
    const LineScope* last = source->scopes.front()->lines.Last();
    return last != nullptr ? last->key.line : 0;
}

int32_t CBuild::GetLineAddressRange(const std::string& file, int32_t line, uint32_t& address) const {
    LineScope* node = info_.LookupFileLine(file, line, false);
    if (node == nullptr)
        return -1;
    for (node = LineTree::Next(node); node != nullptr; node = LineTree::Next(node)) {
        if (node->key.line > line) {
            address = node->key.address;
            return node->key.line;
        }
    }
    return -1;
}

} // namespace qor

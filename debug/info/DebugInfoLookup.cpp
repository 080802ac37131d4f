// Questions the debugger asks the database: which function holds a line, which line an
// address belongs to (exactly or the nearest one recorded), and where a source line's code is
// in every scope that holds the line.
#include "debug/info/DebugInfo.h"

#include "common/TextHelpers.h"

namespace qor {

using namespace dbginfo;

namespace {

// Descends by the first key only; without a node of that key, the last node visited (one of
// its two neighbours in key order) when neighbour is set.
template <typename Node, typename KeyOf, typename Value>
Node* Search(Node* root, Value wanted, bool neighbour, KeyOf keyOf) {
    Node* last = nullptr;
    for (Node* at = root; at != nullptr;) {
        last = at;
        Value key = keyOf(at);
        if (key == wanted)
            return at;
        at = static_cast<Node*>(wanted < key ? at->left : at->right);
    }
    return neighbour ? last : nullptr;
}

LineScope* SearchLine(const Scope& scope, int32_t line, bool neighbour) {
    return Search(static_cast<LineScope*>(scope.lines.Root()), line, neighbour,
                  [](const LineScope* node) { return node->key.line; });
}

} // namespace

Function* DebugInfo::FindFunction(std::string_view text) const {
    for (const auto& function : functions_) {
        std::string_view name(function->name);
        if (name == text ||
            (name.size() > text.size() + 1 && name.substr(0, text.size()) == text && name[text.size()] == '$'))
            return function.get();
    }
    return nullptr;
}

Function* DebugInfo::FindFunctionAtLine(std::string_view fileName, int32_t line) const {
    for (const auto& function : functions_) {
        const Scope* scope = function->fileScope;
        // A function without lines holds none (its range is still 0-0).
        if (scope != nullptr && function->hasLines && StrEqualNoCase(scope->file->name, fileName) &&
            function->lowLine <= line && line <= function->highLine)
            return function.get();
    }
    return nullptr;
}

Function* DebugInfo::FindModule(std::string_view name) const {
    if (name.empty())
        return nullptr;
    for (const auto& program : wyxPrograms_) {
        if (StrEqualNoCase(program->name, name))
            return program.get();
    }
    return nullptr;
}

AddressNode* DebugInfo::FindAddressNode(uint32_t address, bool neighbour) const {
    return Search(static_cast<AddressNode*>(addresses_.Root()), address, neighbour,
                  [](const AddressNode* node) { return node->key.address; });
}

// An exact line in any scope wins over a neighbour: a breakpoint on a line that one scope
// holds must not land on another line because an earlier scope lacks it.
LineScope* DebugInfo::LookupFileLine(std::string_view fileName, int32_t line, bool neighbour) const {
    const SourceFile* file = FindFile(fileName);
    if (file == nullptr)
        return nullptr;
    for (bool nearest : {false, true}) {
        if (nearest && !neighbour)
            break;
        for (const auto& scope : file->scopes) {
            if (LineScope* node = SearchLine(*scope, line, nearest))
                return node;
        }
    }
    return nullptr;
}

bool DebugInfo::CollectFileLine(LineLookupResult& result, std::string_view fileName, int32_t line,
                                bool neighbour) const {
    result.Clear();
    const SourceFile* file = FindFile(fileName);
    if (file == nullptr)
        return false;
    for (bool nearest : {false, true}) {
        if (!result.entries.empty() || (nearest && !neighbour))
            break;
        for (const auto& scope : file->scopes) {
            if (LineScope* node = SearchLine(*scope, line, nearest))
                result.entries.push_back(LineLookupEntry{scope.get(), node});
        }
    }
    return !result.entries.empty();
}

} // namespace qor

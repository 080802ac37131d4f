// What a name typed by the user (a watch item, the word under the mouse) means at a source
// position: a static named with '@', a local of the function that holds the position (it
// shadows a global of the same name), a global (also by its assembler label), or a structure tag.
#include "debug/info/DebugInfo.h"

#include "common/TextHelpers.h"

namespace qor {

using namespace dbginfo;

namespace {

bool EndsWithWyxExtension(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string_view extension = fileName.substr(dot + 1);
    return extension.find_first_of("/\\") == std::string_view::npos && StrEqualNoCase(extension, "wyx");
}

} // namespace

bool DebugInfo::ResolveSymbol(SymbolLookupResult& result, std::string_view fileName, int32_t line,
                              std::string_view text) const {
    result.Clear();

    if (size_t at = text.find('@'); at != std::string_view::npos) {
        Function* function = FindFunction(text.substr(at + 1));
        if (function == nullptr)
            return false;
        std::string_view name = text.substr(0, at);
        for (const Symbol& symbol : function->locals) {
            if (!symbol.local && SameName(symbol.name, name, symbol.caseSensitive)) {
                result.function = function;
                result.name = symbol.name;
                result.value = symbol.value;
                result.type = symbol.type;
                return symbol.type != nullptr;
            }
        }
        return false;
    }

    Function* function = nullptr;
    if (!fileName.empty()) {
        if (EndsWithWyxExtension(fileName)) {
            for (const auto& program : wyxPrograms_) {
                if (program->fileScope != nullptr && StrEqualNoCase(program->fileScope->file->name, fileName)) {
                    function = program.get();
                    break;
                }
            }
        } else {
            function = FindFunctionAtLine(fileName, line);
        }
    }

    const Symbol* found = nullptr;
    if (function != nullptr) {
        if (text == function->name) {
            result.function = function;
            result.name = function->name;
            result.kind = SymbolKind::Function;
            result.value = static_cast<int32_t>(function->lowAddress);
            result.type = function->type;
            return true;
        }
        for (const Symbol& symbol : function->locals) {
            if (function->wyxProgram ? StrEqualNoCase(symbol.name, text)
                                     : SameName(symbol.name, text, symbol.caseSensitive)) {
                found = &symbol;
                result.function = function;
                result.kind = function->wyxProgram ? SymbolKind::WyxLocal
                                                   : (symbol.local ? SymbolKind::Local : SymbolKind::Memory);
                break;
            }
        }
    }
    if (found == nullptr) {
        found = FindGlobal(text);
        // The debug records name a global without the '_' its assembler label carries; a name
        // typed or pointed at as written in an assembler source finds it too.
        if (found == nullptr && text.size() > 1 && text[0] == '_')
            found = FindGlobal(text.substr(1));
        if (found == nullptr) {
            const Tag* tag = FindTag(text);
            if (tag == nullptr)
                return false;
            result.kind = SymbolKind::StructureTag;
            result.tag = tag;
            result.name = tag->name;
            result.global = true;
            return true;
        }
        result.global = true;
    }

    result.name = found->name;
    result.value = found->value;
    result.type = found->type;
    if (found->type == nullptr)
        return false;
    if (result.kind == SymbolKind::Memory) {
        const BaseType* type = found->type;
        bool constScalar =
            type->Kind() == TypeKind::Const && (type->Base() == nullptr || type->Base()->Kind() == TypeKind::Scalar);
        if (found->iram)
            result.kind = SymbolKind::InternalRam;
        if (found->registerVariable || constScalar)
            result.kind = SymbolKind::Constant;
    }
    return true;
}

} // namespace qor

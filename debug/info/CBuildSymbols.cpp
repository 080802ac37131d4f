// Symbols through the debug information: where a function is defined and what its stack
// parameters take, the value of a symbol seen from a source line, and the editor's Go To
// Definition.
#include "common/UnknownValue.h"
#include "debug/info/CBuild.h"
#include "debug/views/SourceViewIf.h"

namespace qor {

using namespace dbginfo;

namespace {

// Scalar parameters lie on the stack in whole words, a byte-sized one in a word of its own.
int32_t StackParameterWords(const Function& function) {
    int32_t words = 0;
    for (const Symbol& symbol : function.locals) {
        if (symbol.local && symbol.value > 0 && symbol.type != nullptr && symbol.type->Kind() == TypeKind::Scalar)
            words += static_cast<int32_t>((symbol.type->SizeInBytes() + 1) / 2);
    }
    return words;
}

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::string CBuild::FindSymbolDefinition(const std::string& name, int32_t& line, uint32_t& address,
                                         uint32_t* startAddress, int32_t* parameterWords) const {
    const Function* function = info_.FindFunction(name);
    if (function == nullptr || function->fileScope == nullptr || function->fileScope->file == nullptr)
        return {};
    line = function->lowLine;
    address = function->lowAddress;
    if (startAddress != nullptr)
        *startAddress = function->start;
    if (parameterWords != nullptr)
        *parameterWords = StackParameterWords(*function);
    return function->fileScope->file->name;
}

uint32_t CBuild::LookupSymbolAddress(const std::string& file, int32_t line, const std::string& text,
                                     std::string& typeCode) const {
    DebugInfo::SymbolLookupResult symbol;
    if (!info_.ResolveSymbol(symbol, file, line, text))
        return UnknownValue;
    FormatTypeCode(typeCode, symbol.type);
    return static_cast<uint32_t>(symbol.value);
}

void CBuild::GotoSymbolDefinition(const std::string& name) {
    int32_t line = 0;
    uint32_t address = 0;
    const std::string file = FindSymbolDefinition(std::string(TrimBlanks(name)), line, address);
    if (file.empty() || services_.views == nullptr || !services_.views->OpenDocumentFile(file))
        return;
    // The line above the first line with code holds the function's head; a function whose
    // code starts on the first line has none above it.
    const int32_t head = line > 0 ? line - 1 : 0;
    services_.views->ShowLocatedLine(head);
    services_.views->SelectLine(head);
}

} // namespace qor

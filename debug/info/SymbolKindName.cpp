// The short names of location kinds that the debugger's messages and value texts show.
#include "debug/info/DebugInfo.h"

namespace qor {

const char* DebugInfo::SymbolKindName(int kind) {
    switch (kind) {
    case 0:
        return "invalid";
    case 1:
        return "literal";
    case 2:
    case 3:
        return "const";
    case 4:
        return "data";
    case 5:
        return "scope";
    case 6:
        return "port";
    case 7:
        return "iram";
    case 8:
        return "WYX";
    case 11:
        return "address";
    default:
        return "???";
    }
}

} // namespace qor

// What the items of a watch or symbol list evaluate and read in: the debug information, the
// target (none while no session holds one), the map for pointed-to symbols, the source position
// that scopes expressions and the Wyx program base of the locals a symbol list shows.
#pragma once
#include "debug/info/DebugInfo.h"
#include "debug/target/ITargetAccess.h"

#include <cstdint>
#include <string>

namespace qor {

class MapFileReader;

struct WatchEnvironment {
    explicit WatchEnvironment(DebugInfo& debugInfo) : info(debugInfo) {}

    DebugInfo& info;
    ITargetAccess* target = nullptr;
    const MapFileReader* map = nullptr;
    std::string scopeFile;
    int32_t scopeLine = -1;
    // Where the Wyx program whose locals are listed is loaded; 0: none, and such locals have no
    // location.
    uint32_t wyxBase = 0;

    // A session holds a halted target: values can be read and written.
    bool TargetHalted() const { return target != nullptr && target->RunState() >= ITargetAccess::RunStateHalted; }
};

} // namespace qor

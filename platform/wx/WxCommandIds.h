// wx accepts menu and tool ids only below 0x7FFF, while the programs' command ids reach 0xE141
// (the framework's File and Edit commands, 57600 and up) and 0x80xx (32774 and up). Ids below
// 24576 pass unchanged; 32768-36863 and 57344-61438 move into the free window 24576-32766.
// Other ids have no wx form.
#pragma once
#include "platform/CommandRouter.h"

namespace qor {

inline constexpr int WxNoCommandId = -1;

constexpr int ToWxId(CommandId id) {
    if (id >= 1 && id < 24576)
        return static_cast<int>(id);
    if (id >= 32768 && id < 36864)
        return static_cast<int>(24576 + (id - 32768));
    if (id >= 57344 && id < 61439)
        return static_cast<int>(28672 + (id - 57344));
    return WxNoCommandId;
}

constexpr CommandId FromWxId(int wxId) {
    if (wxId >= 1 && wxId < 24576)
        return static_cast<CommandId>(wxId);
    if (wxId >= 24576 && wxId < 28672)
        return static_cast<CommandId>(32768 + (wxId - 24576));
    if (wxId >= 28672 && wxId < 32767)
        return static_cast<CommandId>(57344 + (wxId - 28672));
    return 0;
}

} // namespace qor

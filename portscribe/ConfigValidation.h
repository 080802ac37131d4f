// Whether a configuration can be built, and why not: the audio bandwidth status the main window
// keeps while the audio pages change, and the rules run before every export, each naming the
// control of the value to correct.
#pragma once
#include "portscribe/ConfigRecord.h"
#include "portscribe/MessageList.h"

#include <cstdint>

namespace qor::portscribe {

// The four conditions of the bandwidth status.
enum BandwidthFlag : uint32_t {
    FullSpeedBandwidthExceeded = 0x1,
    FullSpeedWithoutRate = 0x2,
    HighSpeedLimitsExceeded = 0x4,
    HighSpeedWithoutRate = 0x8,
};

// Bytes per frame the full-speed channels need at the highest full-speed rate; 99999 when
// channels are set but no rate is.
uint32_t FullSpeedBandwidth(const ConfigRecord& record);
// The full-speed flags (FullSpeedBandwidthExceeded, FullSpeedWithoutRate).
uint32_t FullSpeedStatus(const ConfigRecord& record);
// The high-speed flags (HighSpeedLimitsExceeded, HighSpeedWithoutRate).
uint32_t HighSpeedStatus(const ConfigRecord& record);

inline uint32_t BandwidthStatusOf(const ConfigRecord& record) {
    return FullSpeedStatus(record) | HighSpeedStatus(record);
}

// Empties the list, then adds one message per problem, in the rules' order, and of the bandwidth
// conditions only the first that holds. True when nothing was added.
bool ValidateConfig(const ConfigRecord& record, uint32_t bandwidthStatus, MessageList& messages);

} // namespace qor::portscribe

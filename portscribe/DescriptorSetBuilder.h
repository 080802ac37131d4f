// Turns one configuration record into the descriptor set a device sends: the device parameters,
// the high-speed configuration (for a high-speed controller) and the full-speed one, each with
// the DFU, RPC, audio and MIDI interfaces the record asks for, in that order of interface
// numbers. The record is validated first (ConfigValidation.h); the builders never change it.
#pragma once
#include "platform/Prompt.h"
#include "portscribe/ConfigRecord.h"
#include "portscribe/DescriptorSet.h"

#include <cstdint>
#include <memory>

namespace qor::portscribe {

// bmAttributes and bMaxPower of the record's configurations.
struct ConfigurationPower {
    uint8_t attributes = 0;
    uint8_t maxPower = 0; // in units of 2 mA
};

ConfigurationPower PowerOf(const ConfigRecord& record);

// What the set is created from: a full-speed controller without DFU and RPC is a plain USB 1.1
// device; anything else is a USB 2.0 composite device whose functions may be associated.
DescriptorSetRequest DeviceParametersOf(const ConfigRecord& record, const ChipDescription& chip);

// The whole set, its devices made and configured; null when the record's ChipID names no
// controller. The prompt only ever shows a builder's own fault (an interface association that
// cannot be placed).
std::unique_ptr<DescriptorSet> BuildDescriptorSet(const ConfigRecord& record, PromptIf& prompt);

} // namespace qor::portscribe

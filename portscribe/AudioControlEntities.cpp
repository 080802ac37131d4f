/*
 * Lays down the leading bytes that terminals and units share and answers channel questions by
 * following source ids. Each constructor in the chain appends its own fields, so the order of the
 * bases fixes the byte offsets the accessors read. Output terminals and feature units hold no
 * channel data here; they look up their source in the configuration and pass the question on.
 */
#include "portscribe/AudioControlEntities.h"

namespace qor::portscribe {
namespace {

const DESCACENTITY* SourceOf(const DESCACENTITY& entity, uint8_t sourceId) {
    return entity.Config().FindEntity(sourceId);
}

} // namespace

DESCACENTITY::DESCACENTITY(DESCCONFIG& config, uint8_t subtype)
    : USBDESC(UsbDescriptorClassInterface), config_(config) {
    // The entity is still under construction when it registers, so its virtual functions must not
    // be called from there.
    AppendBlock(FieldBytes().U8(subtype).U8(config.RegisterEntity(this)));
}

DESCACTERMINAL::DESCACTERMINAL(DESCCONFIG& config, uint8_t subtype, uint16_t terminalType)
    : DESCACTERMUNIT(config, subtype) {
    AppendBlock(FieldBytes().U16(terminalType).U8(0));
}

DESCACOUTPUTTERMINAL::DESCACOUTPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType)
    : DESCACTERMINAL(config, AudioOutputTerminal, terminalType) {
    AppendBlock(FieldBytes().U8(0)); // bSourceID, set when the path is connected
}

// With a feature unit in between, the speaker asks the unit, which asks the streaming input. An id
// that finds no entity gives 0.
uint32_t DESCACOUTPUTTERMINAL::ChannelConfig() const {
    const DESCACENTITY* source = SourceOf(*this, SourceId());
    return source != nullptr ? source->ChannelConfig() : 0;
}

uint32_t DESCACOUTPUTTERMINAL::ChannelCount() const {
    const DESCACENTITY* source = SourceOf(*this, SourceId());
    return source != nullptr ? source->ChannelCount() : 0;
}

DESCFEATUREUNIT::DESCFEATUREUNIT(DESCCONFIG& config, const DESCACENTITY& source, bool outputSide)
    : DESCACTERMUNIT(config, AudioFeatureUnit), outputSide_(outputSide) {
    AppendBlock(FieldBytes().U8(source.EntityId()));
}

uint32_t DESCFEATUREUNIT::ChannelConfig() const {
    const DESCACENTITY* source = SourceOf(*this, SourceId());
    return source != nullptr ? source->ChannelConfig() : 0;
}

uint32_t DESCFEATUREUNIT::ChannelCount() const {
    const DESCACENTITY* source = SourceOf(*this, SourceId());
    return source != nullptr ? source->ChannelCount() : 0;
}

} // namespace qor::portscribe

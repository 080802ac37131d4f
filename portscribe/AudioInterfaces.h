// Interface and format nodes both audio classes build on: the audio control interface with its
// class-specific header, the streaming interface that carries a format, and the format itself.
#pragma once
#include "portscribe/StandardDescriptors.h"

#include <cstdint>

namespace qor::portscribe {

class DESCASFORMAT : public USBDESC {
public:
    DESCASFORMAT() : USBDESC(UsbDescriptorClassInterface) {}

    // wFormatTag of the streaming interface that carries the format.
    virtual uint16_t FormatTag() const = 0;
};

class DESCACINTERFACE : public DESCINTERFACE {
public:
    using DESCINTERFACE::DESCINTERFACE;

    // The class-specific header, the interface's first child.
    USBDESC* Header() const { return header_; }

protected:
    // Adds the header as the first child once the interface is in its configuration, so that
    // the configuration counts it; later additions below the interface go to the header's total.
    void AttachHeader(USBDESC* header);

private:
    USBDESC* header_ = nullptr;
};

class DESCASINTERFACE : public DESCINTERFACE {
public:
    DESCASINTERFACE(uint8_t alternateSetting, uint8_t protocol, UsbInterfaceType type, const DESCASFORMAT* format)
        : DESCINTERFACE(alternateSetting, 1, 2, protocol, 0, type), format_(format) {}

    const DESCASFORMAT* Format() const { return format_; }

private:
    const DESCASFORMAT* format_;
};

} // namespace qor::portscribe

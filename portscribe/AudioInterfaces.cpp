/*
 * Hangs the class-specific header below the control interface and remembers it.
 */
#include "portscribe/AudioInterfaces.h"

namespace qor::portscribe {

void DESCACINTERFACE::AttachHeader(USBDESC* header) {
    AddChild(header);
    header_ = header;
}

} // namespace qor::portscribe

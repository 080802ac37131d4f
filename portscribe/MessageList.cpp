/*
 * Finds a control's first message by scanning in insertion order; later ones stay hidden behind
 * it.
 */
#include "portscribe/MessageList.h"

namespace qor::portscribe {

const Message* MessageList::Find(uint32_t control) const {
    for (const Message& message : messages_) {
        if (message.control == control)
            return &message;
    }
    return nullptr;
}

} // namespace qor::portscribe

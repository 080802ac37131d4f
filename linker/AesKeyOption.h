// The -A option: the AES key of the sealed image with its base address, window size and mode.
#pragma once
#include "linker/LinkContext.h"

#include <string_view>

namespace qor::kyvbind {

// "<key>[,<AesBaseAddress>[,<AesWindowSize>[,BYTE]]]" where the key is the 26-character brace
// text or "0x" and eight groups of four hex digits (each optionally after one of ' ', '-',
// '.'). Messages never show the key: it stands as "<hidden>" in them. Returns false after
// printing the message.
bool ParseAesKeyOption(LinkContext& ctx, std::string_view text);

} // namespace qor::kyvbind

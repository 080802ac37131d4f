// The AES key check of a secured QORCxxx debug session: the key of the chip's first free
// session (its fuses) against the project's key, and the box that tells a mismatch. Keys are
// named there by their check values only, never by their words.
#pragma once
#include "debug/link/MonitorProtocol.h"

#include <array>
#include <cstdint>
#include <string>

namespace qor {

using SessionKey = std::array<uint16_t, monitor::SessionKeyWords>;

// " (KCV 1A2B3C4D)": the check value of a key held as the fuses hold it (word i: key bytes
// 14 - 2i and 15 - 2i).
std::string SessionKeyFingerprint(const SessionKey& key);

// The project key's words from its 16 bytes, in the fuses' order.
SessionKey SessionKeyFromBytes(const std::array<uint8_t, 16>& bytes);

// The mismatch box. With a secured binary only the programmed key is named and the box only
// tells; otherwise both are named and Yes takes the project key for the session.
std::string SessionKeyMismatchText(const SessionKey& fuses, const SessionKey& project, bool securedBinary);
inline constexpr const char* SessionKeyMismatchCaption = "AES Key Mismatch";

} // namespace qor

/*
 * Turns session keys into check value texts and builds the mismatch message from them. Both
 * conversions use the same word order, in which word 0 holds the last two key bytes, high byte
 * first, so SessionKeyFromBytes undoes the layout that SessionKeyFingerprint builds.
 */
#include "debug/session/SessionKeyCheck.h"

#include "common/KeyCheckValue.h"

namespace qor {

std::string SessionKeyFingerprint(const SessionKey& key) {
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < key.size(); ++i) {
        // A first word of 0x1234 puts 0x12 in byte 14 and 0x34 in byte 15. The index reaches 0 at
        // word 7, so a key may have at most eight words.
        bytes[14 - 2 * i] = static_cast<uint8_t>(key[i] >> 8);
        bytes[15 - 2 * i] = static_cast<uint8_t>(key[i]);
    }
    std::string text = " (" + KeyCheckValueText(bytes) + ")";
    bytes.fill(0);
    return text;
}

SessionKey SessionKeyFromBytes(const std::array<uint8_t, 16>& bytes) {
    SessionKey key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint16_t>(bytes[14 - 2 * i] << 8 | bytes[15 - 2 * i]);
    return key;
}

std::string SessionKeyMismatchText(const SessionKey& fuses, const SessionKey& project, bool securedBinary) {
    const char* wontRun = "Secured binary will not run until keys match (use ProgQor to program AES fuses).\r\n";
    std::string text =
        "Programmed AES Key" + SessionKeyFingerprint(fuses) + "\r\ndoes not match\r\nKey in Project Settings";
    if (securedBinary)
        return text + "\r\n" + wontRun;
    return text + SessionKeyFingerprint(project) + "\r\n" + wontRun +
           "Press YES to use the Project Key or NO to use the Programmed Key for this Debug Session.\r\n";
}

} // namespace qor

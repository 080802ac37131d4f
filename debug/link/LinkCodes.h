// The words every part of the link and its callers share: the debug-interface board kinds, the
// results of the start-up operations with their texts, the messages of a download that needed a
// recovery, and the shape of a download piece.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace qor {

struct LinkCodes {
    // Interface kinds (the debug-interface board between the PC and the chip), set by the link
    // start-up; 0 is a closed port.
    static constexpr int InterfaceClosed = 0;
    static constexpr int InterfaceLegacySerial = 1;
    static constexpr int InterfaceModemLines = 2;
    static constexpr int InterfaceUsb2 = 3;
    static constexpr int InterfaceUsb3 = 4;
    static constexpr int InterfaceAdapter = 5;
    static constexpr int InterfaceQorcBoard = 6;
    static constexpr int LastInterfaceKind = 6;

    // Results of the start-up operations; ErrorText gives their texts.
    enum LinkError : int {
        LinkOk = 0,
        ErrorOpenPort = 1,
        ErrorNoTarget = 2,
        ErrorNoAck = 3,
        ErrorHighBaud = 4,
        ErrorNoLink = 5,
        ErrorInvalidResponse = 6,
        ErrorSecured = 7,
        ErrorNoSessions = 8,
    };
    static const char* ErrorText(int code);
    // "LNK-BX3", "USB-LNK-BX.2", ...; empty for kind 0.
    static const char* InterfaceName(int kind);

    // Shown when a download needed a recovery and still ended with every word right.
    static constexpr const char* RecoveredDownloadText =
        "Line faults during the download were recovered and every word was read back again;\n"
        "target state may be disturbed: reset recommended";
    // The advice of an alert that ends a download: the monitor may have read data as commands.
    static constexpr const char* StrayCommandsText = "the target may have executed stray commands; reset it";
    // The status line of a load that succeeded so.
    static constexpr const char* RecoveredLoadStatus =
        "Loaded after line faults: target state may be disturbed: reset recommended";

    // One piece of a download: `count` words (at most MaxWriteBlockWords) for `address`.
    struct DownloadPiece {
        uint32_t address = 0;
        const uint16_t* words = nullptr;
        size_t count = 0;
    };
    // Called with how many leading pieces are written and verified.
    using DownloadProgress = std::function<void(size_t verified)>;

    // Link options: the QORA43x debug RAM at CDPG.
    static constexpr unsigned LinkOption32kCdpg = 1;
    static constexpr unsigned LinkOption64kCdpg = 2;
    // A target image by its resource id (the cache set-up program is 11006); nothing when the
    // program carries none.
    using TargetImageLookup = std::function<std::optional<std::span<const uint8_t>>(uint32_t id)>;
    static constexpr uint32_t CacheSetupResource = 11006;
};

} // namespace qor

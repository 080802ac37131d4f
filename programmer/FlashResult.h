// The outcome of a flash operation as the user reads it: a status code (0-19), the kind of
// memory it ran on (1-7) and the result line composed from both, with the failing address and
// the expected and read words where the code names them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

namespace FlashStatus {
inline constexpr int Ready = 0;
inline constexpr int ProgramVerified = 1;
inline constexpr int ProgramNotVerified = 2;
inline constexpr int ProgramQuickVerified = 3;
inline constexpr int VerifySuccess = 4;
inline constexpr int EraseSuccess = 5;
inline constexpr int ChipEraseSuccess = 6;
inline constexpr int DeviceEmpty = 7;
inline constexpr int ProgramFailed = 8;
inline constexpr int QuickVerifyFailed = 9;
inline constexpr int VerifyFailed = 10;
inline constexpr int SectorEraseFailed = 11;
inline constexpr int ChipEraseFailed = 12;
inline constexpr int NotBlank = 13;
inline constexpr int Aborted = 14;
inline constexpr int Programming = 15;
inline constexpr int BlankChecking = 16;
inline constexpr int Verifying = 17;
inline constexpr int Erasing = 18;
inline constexpr int Custom = 19;
inline constexpr int Last = Custom;
} // namespace FlashStatus

namespace FlashMemory {
inline constexpr int Embedded = 1;
inline constexpr int Parallel = 2;
inline constexpr int Serial = 3;
inline constexpr int ExternalRam = 4;
inline constexpr int Qspi = 5;
inline constexpr int DualQspi = 6;
inline constexpr int Nand = 7;
} // namespace FlashMemory

// "Parallel Flash: " and so on; empty for NAND flash and any other kind.
std::string_view FlashMemoryPrefix(int kind);

// What the line needs besides the codes.
struct FlashResultDetail {
    uint32_t errorAddress = 0;
    int32_t expected = 0;
    int32_t read = 0; // negative: not known, shown as "????"
    std::string_view custom;
};

// The result line: "Ready" alone for code 0, else the memory prefix and the status text. A code
// outside 0-19 gives the prefix and the number, so a wrong code still shows.
std::string ComposeFlashResult(int kind, int code, const FlashResultDetail& detail);

// The line a programming that set the read-out security bit ends with (code 19).
inline constexpr std::string_view SecurityBitOnText = "Programming completed, security bit ON";

// Whether a final status reports success: codes 1-7, or the security-bit line.
bool IsSuccessfulFlashResult(int code, std::string_view custom);

} // namespace qor

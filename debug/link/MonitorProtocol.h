// The byte values of the protocol between the host and the monitor in the chip's ROM: opcodes,
// the acknowledge, block limits, the cache tag layout, the fuse key layout and the chip families
// whose command layouts differ; a read that fails gives UnknownValue. The host's link and the
// simulated target used by the tests share this header and nothing else, so each side reads the
// command layouts on its own.
#pragma once
#include "common/UnknownValue.h"

#include <cstddef>
#include <cstdint>

namespace qor::monitor {

enum Opcode : uint8_t {
    RdIram = 0,
    WrIram = 1,
    RdXtMem = 2,
    WrXtMem = 3,
    RdIo = 4,
    WrIo = 5,
    RDsp = 6,
    SetDspBrk = 7,
    WDsp = 8,
    Go = 9,
    Gr = 10,
    RdBlock = 11,
    WrBlock = 12,
    WaitDspBk = 13,
    RDspBkData = 14,
    FuseOrFlash = 15, // RdFuse on QORCxxx chips, the internal-flash write on the others
    BlowEnter = 16,
    BlowFuse = 17,
    BlowExit = 18,
    RdIramBlock = 19,
    RdIoBlock = 20,
};
inline constexpr uint8_t LastOpcode = RdIoBlock;

// The names the link test shows and the transcripts use, by opcode.
inline constexpr const char* OpcodeNames[] = {
    "RdIram",     "WrIram", "RdXtMem",   "WrXtMem",  "RdIo",     "WrIo",        "RDsp",
    "SetDspBrk",  "WDsp",   "GO",        "GR",       "RdBlock",  "WrBlock",     "WaitDspBk",
    "RDspBkData", "RdFuse", "BlowEnter", "BlowFuse", "BlowExit", "RdIramBlock", "RdIoBlock",
};
inline constexpr const char* FlashWriteName = "WrFlash";

inline constexpr uint8_t Acknowledge = 0xAC;
// Sent by the host to find the command boundary again after a lost reply.
inline constexpr uint8_t ResyncFirst = 0x00;
inline constexpr uint8_t ResyncSecond = 0x55;
// Sent while a QORCxxx Kyv core runs: asks its monitor to stop.
inline constexpr uint8_t StopRequest = 0xFF;
// The monitor's answer when a secured chip has erased itself.
inline constexpr uint8_t EraseDone = 0xEE;

// Bytes addressed to the debug-interface board itself (sent with the interface select on). The
// board answers an identification with IdentifyStart, interface type, protocol version, status
// bits and BoardEnd; the acknowledges and closes are answered with BoardEnd.
inline constexpr uint8_t BoardIdentify = 0xBC;
inline constexpr uint8_t BoardIdentifyStart = 0xCB;
inline constexpr uint8_t BoardEnd = 0xCA;
inline constexpr uint8_t BoardAcknowledgeSerial = 0xB2; // boards behind the modem-line protocol
inline constexpr uint8_t BoardAcknowledgeUsb = 0xB3;
inline constexpr uint8_t BoardHighBaud = 0xB7; // the adapter board switches to 115200 baud
inline constexpr uint8_t BoardClose = 0xB0;
inline constexpr uint8_t BoardCloseExtended = 0xB4;

// What a read-protected QORCxxx sends at start-up instead of the acknowledge: SecuredFirst + n
// offers debug session n + 2 of SecuredSessions; SecuredUsedUp says every session is used.
inline constexpr uint8_t SecuredFirst = 84;
inline constexpr uint8_t SecuredLast = 89;
inline constexpr uint8_t SecuredUsedUp = 90;
inline constexpr int SecuredSessionOffset = 82;
inline constexpr int SecuredSessions = 7;
// Placeholders until checked against a chip: the two one-byte unlock requests (the chip answers
// the first with the acknowledge, then starts again unlocked) and the two-byte erase request of a
// secured chip (answered with EraseDone). None of them is an opcode or a board byte.
inline constexpr uint8_t UnlockRequest = 0xD1;
inline constexpr uint8_t UnlockConfirm = 0xD2;
inline constexpr uint8_t EraseRequest[2] = {0xE5, 0x5E};

// The QORCxxx cache set-up program: loaded at CacheSetupLoad, its code word 2 holds the family
// id, word 3 its start address; it reports with CacheSetupDone when the cache is set up.
inline constexpr uint32_t CacheSetupLoad = 0x400;
inline constexpr size_t CacheSetupFamilyWord = 2;
inline constexpr size_t CacheSetupStartWord = 3;
inline constexpr uint8_t CacheSetupDone = 0xBB;

inline constexpr size_t MaxReadBlockWords = 512;
inline constexpr size_t MaxWriteBlockWords = 128;
// A block command on the line: its opcode, the address's low and high words and the word count.
inline constexpr size_t BlockCommandBytes = 7;
// The monitor reads the line only between its replies: from the moment a command is complete
// until the last byte of its reply has gone out, what the host sends waits in its receive
// buffer, and a byte that finds it full is lost as in a UART overrun. Nothing the chip's
// documentation says gives the buffer's size: 256 bytes (what one byte indexes) are assumed. A
// reply may stall for any time, so a host never has more bytes sent after a command whose reply
// is not all in than the buffer holds (LinkDownload.cpp).
inline constexpr size_t MonitorReceiveBytes = 256;
inline constexpr size_t FlashPageWords = 64;
// A QORCxxx internal-RAM address travels with this bit set.
inline constexpr uint16_t QorcIramAddressFlag = 0x8000;

// QORCxxx code cache: 1024 lines of 8 words; line n of way w has its tag word at
// tag base + n + 1024 * w. Writing a tag word drops the line from the cache.
inline constexpr uint32_t CacheLineWords = 8;
inline constexpr uint32_t CacheLines = 1024;
inline constexpr uint32_t CacheWayStride = 1024;
inline constexpr int MaxCacheWays = 4;

// QORCxxx fuses: fuse 0 holds the session mask (bit 7 + n set once session n is used up), fuses
// 8n to 8n + 7 the key of session n; a debug session's key is loaded into I/O registers 80-87.
inline constexpr uint8_t SessionMaskFuse = 0;
inline constexpr int FirstKeySession = 1;
inline constexpr int LastKeySession = 6;
inline constexpr int SessionKeyWords = 8;
inline constexpr uint8_t SessionKeyFirstIo = 80;

// Family ids of the chip classes.
inline constexpr uint16_t FamilyQorA42x = 0xA42F; // no acknowledge, modem-line board
inline constexpr uint16_t FamilyQorA43x = 0xA43F;
inline constexpr uint16_t FamilyQorB6xx = 0xB600;
inline constexpr uint16_t FamilyQorB7x0 = 0xB7F0;
inline constexpr uint16_t FamilyQorCxxx = 0xCFFF;

} // namespace qor::monitor

// The layout the host and the target drivers agree on: the image header, the parameter block in
// internal RAM, the words a routine call passes and answers through, and the answer byte. The
// simulated target reads the same constants, so each side follows the layout on its own.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qor::targetdriver {

// Resource ids of the two drivers the programmer carries.
inline constexpr uint32_t DataFlashImage = 11001;
inline constexpr uint32_t BlockImage = 11002; // QSPI verify, quick verify, parallel and NAND flash

// Image header words.
inline constexpr size_t SignatureWord = 0;
inline constexpr size_t LengthWord = 1;
inline constexpr size_t CompatibilityWord = 2;
inline constexpr size_t FirstEntryWord = 3;
inline constexpr size_t LastEntryWord = 15;
inline constexpr size_t BufferWord = 8; // inside the entry table: the exchange buffer's address
inline constexpr size_t HeaderWords = 16;
inline constexpr uint16_t Signature = 0x4B45;
inline constexpr uint16_t Compatibility = 0x2DCB;

// Routines, numbered by their entry word.
inline constexpr int ProgramPage = 3;   // DataFlash: buffer -> page
inline constexpr int ReadPage = 4;      // DataFlash: page -> buffer
inline constexpr int BlankCheck = 5;    // DataFlash page or block
inline constexpr int ProgramBlock = 10; // block image: buffer -> flash
inline constexpr int Checksum = 11;     // both images
// Block image, NAND flash: a run of whole pages from the buffer into the part (each page's
// wrapping sums behind the pages in the buffer), and the quick-verify sums of a run of pages read
// from it. The call address is the first page's row; the page a routine stopped at (failed, or
// refused with BufferWrong) leaves its row there.
inline constexpr int NandProgram = 12;
inline constexpr int NandChecksum = 13;

// The image is loaded from word address 0 upward, in verified pieces of this size.
inline constexpr uint32_t LoadAddress = 0;
inline constexpr size_t UploadPieceWords = 128;

// Parameter block in internal RAM: the tag the image's start-up code checks, the two monitor ROM
// routines it calls, then the driver's own parameters.
inline constexpr uint16_t ParameterBlock = 64;
inline constexpr uint16_t TagWord = 64;
inline constexpr uint16_t DebugReturnWord = 65;
inline constexpr uint16_t SendByteWord = 66;
inline constexpr uint16_t FirstParameterWord = 67;
inline constexpr uint16_t DataFlashTag = 0xDF01;
inline constexpr uint16_t BlockTag = 0xB102;
inline constexpr size_t DataFlashBlockWords = 76;
inline constexpr size_t BlockBlockWords = 48;

// Call words (internal RAM).
inline constexpr uint16_t AddressLowWord = 56;
inline constexpr uint16_t AddressHighWord = 57;
inline constexpr uint16_t CountWord = 58;      // 0 stands for 0x10000
inline constexpr uint16_t ReadValueWord = 59;  // DataFlash blank check: the word read
inline constexpr uint16_t SumLowWord = 61;     // A
inline constexpr uint16_t SumHighWord = 62;    // B
inline constexpr uint16_t WrapLowWord = 59;    // C (checksum only)
inline constexpr uint16_t WrapHighWord = 60;   // D
inline constexpr uint16_t SumCountWord = 63;   // DataFlash checksum: words to sum
inline constexpr uint16_t FailOffsetWord = 24; // block image: first failing word of the block
// DataFlash blank check answers the offset inside the page in CountWord.
// NandProgram's failed page: the controller's result of its program operation (low half with the
// error bits, high half), both 0 when the part did not show the page programmed.
inline constexpr uint16_t NandResultLowWord = 59;
inline constexpr uint16_t NandResultHighWord = 60;
// The NAND routines' parameters (from FirstParameterWord on): the data window's address, low and
// high half, and the count register's value for a status read.
inline constexpr size_t NandParameterWords = 3;

// The last byte a routine sends; any other value is success.
inline constexpr uint8_t Failed = 0xEE;
// The program routines: the buffer did not sum to the wrapping sums (C, then D) the host put in
// the buffer behind the words (a word lost or changed on the line); nothing was programmed. The
// NAND routine checks page by page against each page's sums behind the pages: the pages before
// the refused one are programmed.
inline constexpr uint8_t BufferWrong = 0xEB;

// The checksum: A and B over the 16-bit words, each modulo this prime; C and D the same sums
// modulo 0x10000, which tell apart the words that are equal modulo the prime (0000-000E and
// FFF1-FFFF: an erased word and a small value).
inline constexpr uint32_t ChecksumModulus = 65521;

} // namespace qor::targetdriver

// Running a target driver: its image written to the chip, its parameter block, and one routine
// started with GO and waited for until it answers.
#pragma once
#include "programmer/FlashDriverIf.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qor {

class MSComm;

// Writes the context's image from word address 0 upward in verified pieces of 128 words,
// advancing the total progress over the image; false as soon as a piece fails. An empty image
// succeeds at once.
bool UploadDriverImage(FlashDriverIf& context);

// Writes the parameter block to internal RAM from word 64 on: `tag`, the addresses of the
// chip's ROM routines "ROM$DBGRETURN" and "ST$SENDBYTE", then `parameters`. False when a word
// was not acknowledged.
bool WriteDriverParameters(FlashDriverIf& context, uint16_t tag, std::span<const uint16_t> parameters);

// How long routine `routine` may take over a block of `words` words before it counts as failed.
uint64_t DriverRoutineTimeLimitMs(int routine, uint32_t words);

// Starts routine `routine` of the uploaded image and waits for its answer: at least one byte
// within the routine's time limit, then until the line is quiet; the last byte is the answer,
// earlier ones are what the routine let slip and are thrown away. True unless the answer is
// 0xEE. An image without that routine, a lost link, an abort (the answer is not read) and a
// routine that never answers are failures.
// `answer`, when given, receives the answer byte of a routine that answered.
bool CallDriverRoutine(FlashDriverIf& context, int routine, uint32_t words, uint8_t* answer = nullptr);

// `words` and their wrapping sums (C, then D) behind them: a program routine's buffer, which the
// routine sums before it programs anything.
std::vector<uint16_t> WithWrapSums(std::span<const uint16_t> words);

// `load` into the driver's buffer (image word 8) from its start: in one batch without read-back,
// which the routine's check of the sums stands in for, or with every word read back when that
// batch did not go through or `readBack` asks for it (a load the routine refused). False when a
// word did not read back.
bool WriteDriverBuffer(FlashDriverIf& context, std::span<const uint16_t> load, bool readBack);

// The running sums of the checksum routine in internal RAM: written before a run of calls, read
// after it. False when a word was not acknowledged or could not be read.
bool WriteDriverSums(MSComm& link, const QuickSum& sum);
bool ReadDriverSums(MSComm& link, QuickSum& sum);

} // namespace qor

// The chip's own flash as the programmer writes and checks it: blocks of 128 words through the
// link's flash command, from the chip's flash base plus the window's address. The programmer
// shows "EMB:" and the low half of the block's address while it works.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor {

class FlashDriverIf;

inline constexpr size_t EmbeddedFlashBlockWords = 128;

// Writes `words`; every block is read back whole. The first word that is not in the flash reports
// code 8 (false); an abort reports "Programming aborted" (false); all written and read back: code 1.
bool ProgramEmbeddedFlash(FlashDriverIf& context, std::span<const uint16_t> words);
// Compares every word: code 10 at the first difference or unreadable block (false); an abort
// reports "Verify aborted" (false); success reports nothing.
bool VerifyEmbeddedFlash(FlashDriverIf& context, std::span<const uint16_t> words);

} // namespace qor

// The AES-128 block cipher (FIPS-197) on single 16-byte blocks. Firmware images are sealed
// with it in counter mode, so the IDE, the assemblers and the linker only ever encrypt
// counter blocks; decryption is here for checks and tests.
//
// The object holds key material: it wipes its schedule when it goes away and offers no
// way to print it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

inline constexpr std::size_t AesBlockSize = 16;
inline constexpr std::size_t AesKeySize = 16;

class AesCipher {
public:
    // Schedule size: the key and ten further round keys, 44 words in all.
    static constexpr std::size_t ScheduleSize = 176;

    // An all-zero key, expanded.
    AesCipher();
    // The 16 bytes at key, expanded.
    explicit AesCipher(const uint8_t* key);
    ~AesCipher();

    AesCipher(const AesCipher&) = default;
    AesCipher& operator=(const AesCipher&) = default;

    // Zeroes the whole schedule, key included.
    void Clear();
    // Places a new key (16 bytes) and expands it.
    void SetKey(const uint8_t* key);
    // Rebuilds the round keys from the first 16 bytes of the schedule.
    void ExpandKey();

    // One block each; a null input stands for the all-zero block. Input and output may be
    // the same block.
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    uint8_t schedule_[ScheduleSize];
};

// Copies a block; a null source gives zeros.
void AesCopyBlock(uint8_t* dst, const uint8_t* src);
// dst ^= src, byte by byte.
void AesXorBlock(uint8_t* dst, const uint8_t* src);
// A state as four lines for debugging: line i holds bytes i, i+4, i+8 and i+12 as "%02X "
// items, each line ended by '\n'.
std::string AesFormatState(const uint8_t* state);

} // namespace qor

// Sealing in counter mode over 16-bit words, checked against keystream blocks that OpenSSL's
// AES computes from counter blocks built here: the start inside a block, windows and bases,
// byte mode, segments and AES blocks of a flat image, and a log free of key digits.
#include "tests/linker/support/LinkTestSupport.h"

#include "linker/SealedImage.h"
#include "linker/Segments.h"

#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <cstring>

namespace qor::kyvbind::test {
namespace {

// Works out the expected cipher words independently and compares them with EncryptImageWords, with
// SealImage and with the files of a whole program run. OracleBlock turns a counter address into 16
// keystream bytes, from which WordKey and ByteKey pick the 16-bit value for one position. Plain
// supplies rising words so that a shifted result shows up, and Seal runs SealImage while capturing
// its console text. The later tests drive the program with a second key and also check the
// checksum words, the DFU files and the log.
const uint8_t Key[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                         0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// The sixteen output bytes of the counter block for a counter address, by OpenSSL.
std::array<uint8_t, 16> OracleBlock(uint32_t counter) {
    std::array<uint8_t, 16> in{};
    // Twelve characters are copied without the terminator, leaving bytes 12 to 15 for the counter.
    std::memcpy(in.data(), "QorlanAesCtr", 12);
    in[12] = 0;
    // Three bits are kept here, so the counter covers bits 0 to 18 of the address; 0x20008 gives
    // the bytes 02 00 08.
    in[13] = static_cast<uint8_t>((counter >> 16) & 7u);
    in[14] = static_cast<uint8_t>(counter >> 8);
    // Clearing the low three bits gives the addresses 0x400 to 0x407 one common block.
    in[15] = static_cast<uint8_t>(counter & 0xF8u);
    std::array<uint8_t, 16> out{};
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int n = 0;
    // ECB on a single block is the bare AES function, which is what counter mode applies to its
    // counter block to obtain keystream.
    EXPECT_EQ(EVP_EncryptInit_ex(c, EVP_aes_128_ecb(), nullptr, Key, nullptr), 1);
    EVP_CIPHER_CTX_set_padding(c, 0);
    EXPECT_EQ(EVP_EncryptUpdate(c, out.data(), &n, in.data(), 16), 1);
    EXPECT_EQ(n, 16);
    EVP_CIPHER_CTX_free(c);
    return out;
}

// Words are taken from the end of the block, high byte first: j = 0 uses bytes 14 and 15, j = 7
// uses bytes 0 and 1. A larger j would index outside the array.
uint16_t WordKey(uint32_t counter, unsigned j) {
    const auto o = OracleBlock(counter);
    return static_cast<uint16_t>(o[14 - 2 * j] << 8 | o[15 - 2 * j]);
}

// Takes every other byte, again from the end: j = 0 uses bytes 13 and 15, j = 3 uses bytes 1 and
// 3. The remaining bytes go unused, so a block serves four words and j must stay below 4.
uint16_t ByteKey(uint32_t counter, unsigned j) {
    const auto o = OracleBlock(counter);
    return static_cast<uint16_t>(o[13 - 4 * j] << 8 | o[15 - 4 * j]);
}

std::vector<uint16_t> Plain(size_t count, uint16_t first = 0x1000) {
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(first + i);
    return words;
}

TEST(SealedImage, WordModeStartsInsideTheBlock) {
    // A run at 0x0403 uses keystream words 3..7 of the block for 0x400, then the next block.
    std::vector<uint16_t> words = Plain(10);
    EncryptImageWords(Key, 0x0403, words.data(), words.size(), 0, 0, false);
    for (unsigned i = 0; i < 10; ++i) {
        // i = 0 to 4 takes slots 3 to 7 of the first block, i = 5 to 9 takes slots 0 to 4 of the
        // next.
        const uint16_t key = i < 5 ? WordKey(0x400, 3 + i) : WordKey(0x408, i - 5);
        EXPECT_EQ(words[i], static_cast<uint16_t>((0x1000 + i) ^ key)) << i;
    }
    // Counter mode: the same call deciphers.
    EncryptImageWords(Key, 0x0403, words.data(), words.size(), 0, 0, false);
    EXPECT_EQ(words, Plain(10));
}

// With a window the address is reduced modulo its size before the base is added: 0x17FC modulo
// 0x800 is 0x7FC, which falls in block 0x207F8, and the block after it starts again at 0x20000.
TEST(SealedImage, WindowAndBaseSetTheCounter) {
    struct Case {
        uint32_t address, base, window;
        std::array<uint32_t, 2> counters; // of the first two blocks
    };
    for (const Case& c : {Case{0x1000, 0x20000, 0x800, {0x20000, 0x20008}},
                          Case{0x17FC, 0x20000, 0x800, {0x207F8, 0x20000}}, // wraps in the window
                          Case{0x0400, 0x13, 0, {0x410, 0x418}}}) {         // low base bits dropped
        std::vector<uint16_t> words = Plain(16);
        EncryptImageWords(Key, c.address, words.data(), words.size(), c.base, c.window, false);
        const unsigned first = c.address % 8;
        // Stops at the end of the second block because a case lists two counters. For 0x17FC first
        // is 4, so 12 of the 16 words are compared.
        for (unsigned i = 0; i < 8 - first + 8 && i < 16; ++i) {
            const unsigned slot = first + i;
            const uint16_t key = WordKey(c.counters[slot / 8], slot % 8);
            EXPECT_EQ(words[i], static_cast<uint16_t>((0x1000 + i) ^ key)) << std::hex << c.address << " " << i;
        }
    }
}

TEST(SealedImage, ByteModeUsesFourWordsPerBlock) {
    // In byte mode each word advances the counter address by two: the words use 0x402, 0x404 and
    // 0x406, then 0x408 to 0x40E.
    std::vector<uint16_t> words = Plain(7);
    EncryptImageWords(Key, 0x0402, words.data(), words.size(), 0, 0, true);
    // First index (2 mod 8) / 2 = 1: three words from the block for 0x400, four from 0x408.
    for (unsigned i = 0; i < 7; ++i) {
        const uint16_t key = i < 3 ? ByteKey(0x400, 1 + i) : ByteKey(0x408, i - 3);
        EXPECT_EQ(words[i], static_cast<uint16_t>((0x1000 + i) ^ key)) << i;
    }
}

struct SealRun {
    std::vector<uint16_t> sealed;
    std::string log;
};

// The caller prepares the key, segments and blocks in ctx; this function only redirects the
// console to a temporary file for the length of the call and reads it back.
SealRun Seal(LinkContext& ctx, const std::vector<uint16_t>& flat) {
    std::FILE* console = std::tmpfile();
    ctx.console = console;
    SealRun run;
    run.sealed = SealImage(ctx, flat);
    std::fflush(console);
    // After the writes the position is at the end of the file, so reading without going back would
    // return nothing.
    std::rewind(console);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, console)) > 0)
        run.log.append(buffer, n);
    std::fclose(console);
    // ctx outlives this call, so it must not keep a pointer to the stream just closed.
    ctx.console = stdout;
    ctx.log = nullptr;
    return run;
}

TEST(SealedImage, SegmentsAndBlocksOfTheFlatImage) {
    LinkContext ctx;
    std::memcpy(ctx.options.aes.key, Key, 16);
    ctx.options.aes.given = true;
    Segment* text = CreateSegment(ctx, "text");
    text->base = 0x400;
    // Sixteen words, 0x400 to 0x40F; the log gives this count in decimal and the address in
    // hexadecimal.
    text->initialised = 0x10;
    text->encrypt = true;
    AppendSegment(ctx, text);
    Segment* plain = CreateSegment(ctx, "plain");
    plain->base = 0x420;
    // This segment has no encrypt mark, so 0x420 to 0x423 must come out unchanged and its name
    // must not appear in the log.
    plain->initialised = 4;
    AppendSegment(ctx, plain);
    // The block over 0x440 is listed twice and enciphered once; one block runs past the
    // image's end and is cut there; one lies beyond it.
    ctx.options.aesBlocks = {{0x440, 4, 0x9000}, {0x440, 4, 0x9000}, {0x47E, 8, 0x47E}, {0x500, 2, 0}};
    // Starting at 0 makes each word equal to its own address. With 0x480 words the block at 0x47E
    // keeps two of its eight, and the one at 0x500 has none.
    const std::vector<uint16_t> flat = Plain(0x480, 0);
    const SealRun run = Seal(ctx, flat);
    ASSERT_EQ(run.sealed.size(), flat.size());
    for (uint32_t a = 0; a < flat.size(); ++a) {
        // A segment's keystream follows its image address, a block's follows its virtual address:
        // word 0x441 uses slot 1 of counter 0x9000. Enciphering the doubled block twice would XOR
        // the keystream away and leave plain text, which this comparison would catch.
        uint16_t expected = flat[a];
        if (a >= 0x400 && a < 0x410)
            expected ^= WordKey(a & ~7u, a % 8);
        else if (a >= 0x440 && a < 0x444)
            expected ^= WordKey(0x9000 + ((a - 0x440) & ~7u), (a - 0x440) % 8);
        else if (a >= 0x47E)
            expected ^= WordKey(a & ~7u, a % 8);
        EXPECT_EQ(run.sealed[a], expected) << std::hex << a;
    }
    for (const char* line : {"Generating encrypted Binary using secret AES Key\n",
                             "Encrypting Segment text [16 Words at Address 0400h]...\n",
                             "Encrypting Block [4 Words from Image Address 0440h for Virtual Address 9000]...\n",
                             "Encrypting Block [2 Words from Image Address 047Eh for Virtual Address 047E]...\n",
                             "Note: Sections encrypted only once, even when listed multiple times!\n"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << run.log;
    EXPECT_EQ(run.log.find("plain"), std::string::npos);
    EXPECT_EQ(run.log.find("0500h"), std::string::npos);
    // Digit runs from inside the key, to show that the log doesn't print it.
    EXPECT_EQ(run.log.find("1122"), std::string::npos);
    EXPECT_EQ(run.log.find("CCDD"), std::string::npos);
}

TEST(SealedImage, ByteModeAndWindowAreLogged) {
    LinkContext ctx;
    ctx.options.aes.given = true;
    ctx.options.aes.byteMode = true;
    ctx.options.aes.baseAddress = 0x20000;
    ctx.options.aes.windowSize = 0x800;
    // No segment or block exists in this context, so the headings are logged while the words pass
    // through as they were.
    const SealRun run = Seal(ctx, Plain(8));
    EXPECT_NE(run.log.find("Generating encrypted Binary using secret AES Key with Byte Encryption\n"),
              std::string::npos);
    EXPECT_NE(run.log.find("Encrypting for Transfer Buffer at 00020000 (Size 0x0800)\n"), std::string::npos);
    EXPECT_EQ(run.sealed, Plain(8)); // nothing marked for encryption
}

// CRC-16/USB bit by bit over the little-endian bytes of the words.
uint16_t BitwiseCrc16(const std::vector<uint16_t>& words, size_t count) {
    // The value never grows past 16 bits during the loop; the final complement sets the upper
    // half, which the cast drops.
    uint32_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i) {
        // The low byte goes first: 0x1234 is fed as 34, then 12.
        for (const uint8_t byte : {static_cast<uint8_t>(words[i]), static_cast<uint8_t>(words[i] >> 8)}) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
    }
    return static_cast<uint16_t>(~crc);
}

// The DFU payload of a file whose fragments are 512 bytes.
std::string DfuPayload(const std::string& dfu, size_t bytes) {
    // Each fragment contributes the 500 bytes after its first 12. For 0x808 words, 4112 bytes,
    // eight fragments give 4000 and the ninth the last 112. A file that is too short makes substr
    // throw, so the loop can't run on.
    std::string payload;
    for (size_t at = 0; payload.size() < bytes; at += 512)
        payload += dfu.substr(at + 12, 500);
    return payload.substr(0, bytes);
}

// Must stay in step with ProgramKey below, which spells out the same key as bytes: group A1B2 is
// A1, then B2.
const char* const KeyOption = "-A0xA1B2-C3D4-E5F6-0718-293A-4B5C-6D7E-8F90";
const std::array<uint8_t, 16> ProgramKey{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18,
                                         0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90};

TEST(SealedImage, ProgramWritesSealedBinaryAndDfuFiles) {
    const auto dir = ScratchDir();
    std::filesystem::copy_file(Fixture("sealmain.o"), dir / "sealmain.o");
    const LinkRun run = RunKyvbind(dir, {"-r", "-f", "bin,sealed", KeyOption, "-b#sec:800", "-a400,4,9000",
                                         "-U200,1234,5678,9ABC,10000", "-y402:BEEF", "-o", "s.bin", "sealmain.o"});
    EXPECT_EQ(run.out, "");
    const std::vector<uint16_t> plain = Words(ReadFileBytes(dir / "s.bin"));
    const std::vector<uint16_t> sealed = Words(ReadFileBytes(dir / "s.sealed.bin"));
    // Content ends at 0x805; the two words after it are the checksum at 0x806 and a last word that
    // brings the sum to zero.
    ASSERT_EQ(plain.size(), 0x808u);
    ASSERT_EQ(sealed.size(), plain.size());

    // Keystream of this key by OpenSSL.
    const auto keyWord = [](uint32_t counter, unsigned j) {
        std::array<uint8_t, 16> in{};
        std::memcpy(in.data(), "QorlanAesCtr", 12);
        // Byte 12 keeps the zero from the initialisation, matching OracleBlock.
        in[13] = static_cast<uint8_t>((counter >> 16) & 7u);
        in[14] = static_cast<uint8_t>(counter >> 8);
        in[15] = static_cast<uint8_t>(counter & 0xF8u);
        std::array<uint8_t, 16> o{};
        int n = 0;
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(c, EVP_aes_128_ecb(), nullptr, ProgramKey.data(), nullptr);
        EVP_CIPHER_CTX_set_padding(c, 0);
        EVP_EncryptUpdate(c, o.data(), &n, in.data(), 16);
        EVP_CIPHER_CTX_free(c);
        return static_cast<uint16_t>(o[14 - 2 * j] << 8 | o[15 - 2 * j]);
    };
    // The -y patch at 0402 reaches the sealed image only (the plain one was written before).
    for (uint32_t a = 0; a + 2 < plain.size(); ++a) {
        // Address 0x402 also lies in the AES block, so the patched value is itself enciphered: the
        // sealed word is BEEF XOR slot 2 of counter 0x9000.
        uint16_t expected = a == 0x402 ? 0xBEEF : plain[a];
        if (a >= 0x800 && a < 0x806)
            expected ^= keyWord(a & ~7u, a % 8); // the encrypted segment at its base
        else if (a >= 0x400 && a < 0x404)
            expected ^= keyWord(0x9000, a - 0x400); // the AES block at its virtual address
        EXPECT_EQ(sealed[a], expected) << std::hex << a;
    }
    EXPECT_EQ(plain[0x400], 0x1234);
    EXPECT_EQ(plain[0x800], 0xAA01);
    EXPECT_EQ(plain[0x402], 0x9ABC);
    // The CRC runs over the sealed words, so it is taken after patching and encryption.
    EXPECT_EQ(sealed[0x806], BitwiseCrc16(sealed, 0x806));
    // The sum wraps at 16 bits and includes the CRC word and the last word.
    uint16_t sum = 0;
    for (const uint16_t w : sealed)
        sum = static_cast<uint16_t>(sum + w);
    EXPECT_EQ(sum, 0);

    const std::string plainBytes = ReadFileBytes(dir / "s.bin");
    EXPECT_EQ(DfuPayload(ReadFileBytes(dir / "s.dfu"), plainBytes.size()), plainBytes);
    const std::string sealedBytes = ReadFileBytes(dir / "s.sealed.bin");
    EXPECT_EQ(DfuPayload(ReadFileBytes(dir / "s.sealed.dfu"), sealedBytes.size()), sealedBytes);

    // Neither the log nor standard output shows any group of the key, in either case.
    const std::string log = ReadFileBytes(dir / "s.link");
    EXPECT_NE(log.find("Generating encrypted Binary using secret AES Key\r\n"), std::string::npos);
    std::string lowerLog = log;
    // Lower-casing the log lets one list of groups cover both spellings. The cast is needed
    // because tolower is undefined for negative char values.
    for (char& ch : lowerLog)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* group : {"a1b2", "c3d4", "e5f6", "0718", "293a", "4b5c", "6d7e", "8f90"}) {
        EXPECT_EQ(lowerLog.find(group), std::string::npos) << group;
        EXPECT_EQ(run.out.find(group), std::string::npos) << group;
    }
}

TEST(SealedImage, ImageEndOverflowWritesNoImageAndNoDfu) {
    const auto dir = ScratchDir();
    std::filesystem::copy_file(Fixture("sealmain.o"), dir / "sealmain.o");
    const LinkRun run = RunKyvbind(dir, {"-r", "-f", "bin,sealed", KeyOption, "-b#sec:800", "-E", "800",
                                         "-U200,1234,5678,9ABC,10000", "-o", "s.bin", "sealmain.o"});
    // The same input and key give 0x808 words in the test above, eight more than -E allows here.
    // The plain image is refused along with the sealed one.
    EXPECT_EQ(run.out, "Error: Image Size Overflow (0808/0800)\n");
    for (const char* name : {"s.bin", "s.dfu", "s.sealed.bin", "s.sealed.dfu"})
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
}

TEST(SealedImage, SealedFormatWithoutKeyIsAnError) {
    const auto dir = ScratchDir();
    const LinkRun run = RunKyvbind(dir, {"-r", "-f", "bin,sealed", "-o", "s.bin", "x.o"});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "Error: sealed Format without AES Key (-A): no key given\n");
    // An empty directory means that not even a log was started.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

} // namespace
} // namespace qor::kyvbind::test

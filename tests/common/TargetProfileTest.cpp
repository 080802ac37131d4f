// Profile texts: what each text sets, where a refused text stops, and that the canonical text
// reads back to itself (also for mutated texts, under the sanitizers).
#include "common/TargetProfile.h"

#include "tests/support/MutationFuzz.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {
namespace {

// Cpu() gives the chip row the profile works with, and a profile that has not been parsed into
// already answers QORC231. Returning a std::string lets EXPECT_EQ compare by content and print the
// name on a mismatch.
std::string Name(const TargetProfile& p) {
    return p.Cpu().name;
}

// One parse and what it must leave behind. A stop of nullopt means the whole text was read;
// otherwise it is the offset of the refused token, not of the wrong character inside it. In
// "QORC231 INTRAM(12k)" the chip name and the blank fill offsets 0 to 7, so the stop is 8 although
// the bad size comes later. The formatted text is checked for refused texts too, since whatever
// was read before the stop stays in the profile.
struct ProfileCase {
    std::string text;
    std::optional<size_t> stop;
    std::string formatted;
    // May be empty: a nullptr in the table makes an empty std::function, and calling one throws
    // std::bad_function_call, so the caller has to test it first.
    std::function<void(const TargetProfile&)> fields;
};

// Builds the table on the first call and hands out the same object afterwards, so the reference
// stays valid for the whole run. The parse test, the read-back test and the mutation test share
// it, which means a row added here becomes a fuzz seed as well.
const std::vector<ProfileCase>& ProfileCases() {
    // Stops can be counted from the canonical parts: in "QORC231 INTRAM+EXTSDR()" the refused
    // token starts at 8 + 7 = 15, and after "QORB710 FLASH+" it starts at 8 + 6 = 14. Literals
    // holding raw bytes are split in two because a hex escape takes every hex digit that follows
    // it; "\xC9" written directly before "32k" would become one longer escape.
    static const std::vector<ProfileCase> cases = {
        {"qorc231", std::nullopt, "QORC231 INTRAM(32k)",
         [](const TargetProfile& p) {
             EXPECT_EQ(Name(p), "QORC231");
             EXPECT_EQ(p.codeMapping, 0);
             // ramSplit is an index into the RAM splits of the chip, not a size: 32k is 1 here, 4k
             // on a QORC210 is 0 and 40k on a QORC220 is 2.
             EXPECT_EQ(p.ramSplit, 1);
             // On a Cxxx chip the sizes are exponents of two: 19 is 512k, and the 8M of a later
             // row is 23. A request that is too small is raised instead of refused, so EXTMEM(8k)
             // also gives 19 and is written back as 512k.
             EXPECT_EQ(p.sizeA, 19);
             EXPECT_EQ(p.sizeB, 19);
             // The three values tested in this table fit one layout: columns minus 8 in bits 0-1,
             // rows minus 11 in bits 2-3 and a latency code above. The default CL2/Row13/Col9 is 1
             // + (2 << 2) = 9, and CL3/Row12/Col9 is 1 + (1 << 2) + (2 << 4) = 0x25. For EXTDDR,
             // CL3 has the code 3, so Row11/Col8 gives 0x30.
             EXPECT_EQ(p.sdramConfig, 9u);
             // These waits come from the defaults of the chip. A memory that is named without a WS
             // part gets 8/8 instead, as the formatted EXTMEM and EXTNOR rows show.
             EXPECT_EQ(p.waitA1, 7u);
             EXPECT_EQ(p.waitA2, 7u);
             EXPECT_EQ(p.waitB1, 12);
             EXPECT_EQ(p.waitB2, 4);
         }},
        {"QORC220 CACHE(40k,8k,Host,OSC2:3)", std::nullopt, "QORC220 CACHE(40k,8k,Host,OSC2:3)",
         [](const TargetProfile& p) {
             EXPECT_EQ(p.codeMapping, CodeMappingCache);
             EXPECT_EQ(p.ramSplit, 2);
             // The count in k is stored in bytes, 8 * 1024. The field has 32 bits, so 4194303k
             // (4294966272 bytes) is the last count that fits; 4194304k would be exactly 2^32 and
             // is refused at its token.
             EXPECT_EQ(p.wyxReserved, 8192u);
             // On a Cxxx chip geometry holds the boot mode. The QORB710 rows use the same field
             // for the SDRAM organisation, so its value means nothing without the chip.
             EXPECT_EQ(p.geometry, BootHost);
             EXPECT_TRUE(p.host);
             // Stored one higher than written, which keeps 0 free for "no OSC2 given". That is why
             // OSC2:0 can still be told from a missing entry and is written back.
             EXPECT_EQ(p.osc2, 4);
         }},
        {"QORC231 INTRAM(12k)", 8, "QORC231 INTRAM(32k)", [](const TargetProfile& p) { EXPECT_EQ(p.ramSplit, 1); }},
        {"QORC231 INTRAM(32k", 8, "QORC231 INTRAM(32k)", nullptr},
        {"QORC231 INTRAM(32k,9)", 8, "QORC231 INTRAM(32k)", nullptr}, // a size without 'k'
        {"QORC231 INTRAM+EXTSDR(8M,CL3/Row12/Col9)", std::nullopt, "QORC231 INTRAM(32k)+EXTSDR(8M,CL3/Row12/Col9)",
         [](const TargetProfile& p) {
             EXPECT_EQ(p.kindA, MemoryKind::Sdram);
             EXPECT_EQ(p.sizeA, 23);
             EXPECT_EQ(p.sdramConfig, 0x25u);
         }},
        {"QORC231 INTRAM+EXTNOR(4M,3/2WS)+EXTSDR(8M)", std::nullopt,
         "QORC231 INTRAM(32k)+EXTNOR(4M,3/2WS)+EXTSDR(8M,CL2/Row13/Col9)",
         [](const TargetProfile& p) {
             // An SDRAM takes port A even when it is written second, which moves the NOR named
             // before it to port B. Without the SDRAM the same EXTNOR(4M) stays in port A, as a
             // later row checks.
             EXPECT_EQ(p.kindB, MemoryKind::Nor);
             EXPECT_EQ(p.sizeB, 22);
             EXPECT_EQ(p.waitB1, 3);
             EXPECT_EQ(p.waitB2, 2);
             // Remembers that the port B memory was named first, so that the canonical text keeps
             // the order. For EXTSDR(8M)+EXTSDR(16M) it is true as well: the second SDRAM takes
             // port A, and the first place is written as EXTNONE.
             EXPECT_TRUE(p.portBFirst);
             EXPECT_FALSE(p.portBCs1);
             EXPECT_EQ(p.kindA, MemoryKind::Sdram);
             EXPECT_EQ(p.sizeA, 23);
         }},
        {"QORC231 INTRAM+1:EXTNOR(2M)", std::nullopt, "QORC231 INTRAM(32k)+1:EXTNOR(2M,8/8WS)",
         [](const TargetProfile& p) {
             // The "1:" prefix sends the memory to port B and sets portBCs1, leaving port A empty.
             // It is not accepted for each kind: 1:EXTMEM is refused at its token, and portBCs1
             // then stays false.
             EXPECT_EQ(p.kindA, MemoryKind::None);
             EXPECT_EQ(p.kindB, MemoryKind::Nor);
             EXPECT_TRUE(p.portBCs1);
             EXPECT_TRUE(p.portBFirst);
             EXPECT_EQ(p.waitB1, 8);
             EXPECT_EQ(p.waitB2, 8);
         }},
        {"QORC231 INTRAM+EXTMEM(8k)", std::nullopt, "QORC231 INTRAM(32k)+EXTMEM(512k,8/8WS)",
         [](const TargetProfile& p) { EXPECT_EQ(p.sizeA, 19); }},
        {"QORC231 INTRAM+EXTNOR(4M)", std::nullopt, "QORC231 INTRAM(32k)+EXTNOR(4M,8/8WS)",
         [](const TargetProfile& p) { EXPECT_EQ(p.kindA, MemoryKind::Nor); }},
        {"QORC231 INTRAM+EXTSDR(8M)+EXTSDR(16M)", std::nullopt,
         "QORC231 INTRAM(32k)+EXTNONE+EXTSDR(16M,CL2/Row13/Col9)",
         [](const TargetProfile& p) { EXPECT_TRUE(p.portBFirst); }},
        {"QORC231 INTRAM+EXTSDR(8M,CL4/Row12/Col9)", 15, "QORC231 INTRAM(32k)", nullptr},
        {"QORC231 INTRAM+EXTSDR(8M,CL3/Row12/Col9x)", 15, "QORC231 INTRAM(32k)", nullptr},
        {"QORC231 INTRAM+EXTSDR(8M,FAST)", 15, "QORC231 INTRAM(32k)", nullptr},
        {"QORC231 INTRAM+EXTSDR()", 15, "QORC231 INTRAM(32k)", nullptr},
        {"QORC231 INTRAM+1:EXTMEM", 15, "QORC231 INTRAM(32k)",
         [](const TargetProfile& p) { EXPECT_FALSE(p.portBCs1); }},
        {"QORC231 INTRAM+EXT+EXTRAM(1M)", std::nullopt, "QORC231 INTRAM(32k)+EXTNONE+EXTMEM(1M,8/8WS)", nullptr},
        {"QORC210 INTRAM(4k,Host,Sync,Class2,Slow)+EXTMEM(1M,XIO,3/5WS)+1:EXTNAND(256M,20/17WS)", std::nullopt,
         "QORC210 INTRAM(4k,Host,Sync,Class2,Slow)+EXTMEM(1M,XIO,3/5WS)+1:EXTNAND(256M,20/17WS)",
         [](const TargetProfile& p) {
             EXPECT_EQ(p.ramSplit, 0);
             // Class2 and Slow combine into one number: ClockClassName gives "Class2(High)" for 1
             // and "Class2/Slow" for 3.
             EXPECT_EQ(p.busClass, 3);
             EXPECT_TRUE(p.xioA);
             EXPECT_EQ(p.sizeB, 28);
             // Both ports are in use here, but port A was written first, so the canonical text
             // needs no swap.
             EXPECT_FALSE(p.portBFirst);
         }},
        {"QORC231 INTRAM(32k,Mem200)+EXTDDR(16M,CL3/Row11/Col8)+EXTNOR(8M)", std::nullopt,
         "QORC231 INTRAM(32k,Mem200)+EXTDDR(16M,CL3/Row11/Col8)+EXTNOR(8M,8/8WS)",
         [](const TargetProfile& p) { EXPECT_EQ(p.sdramConfig, 0x30u); }},
        {"QORC231 INTRAM(32k,nand,host)", std::nullopt, "QORC231 INTRAM(32k,Host)",
         [](const TargetProfile& p) { EXPECT_EQ(p.geometry, BootHost); }},
        {"QORC231 INTRAM(32k,Host,Nand,OSC2:7,Turbo)", std::nullopt, "QORC231 INTRAM(32k,Nand)",
         [](const TargetProfile& p) {
             // Host and Nand share one setting and the last one written wins: Nand after Host
             // clears the host flag, while the row above, with the opposite order, ends as Host.
             EXPECT_FALSE(p.host);
             // OSC2:7 and Turbo are skipped without a stop, unlike a bad size in the same
             // brackets. The field keeps 0, and neither word appears in the canonical text.
             EXPECT_EQ(p.osc2, 0);
         }},
        // The longest mode token the settings can ask for is written and read back whole.
        {"QORC231 INTRAM(56k,4194303k,Mem200,Nand,Sync,NoSdrInit,Class2,Slow,OSC2:0)", std::nullopt,
         "QORC231 INTRAM(56k,4194303k,Mem200,Nand,Sync,NoSdrInit,Class2,Slow,OSC2:0)",
         [](const TargetProfile& p) { EXPECT_EQ(p.wyxReserved, 4194303u * 1024); }},
        {"QORC231 INTRAM(56k,4194304k)", 8, "QORC231 INTRAM(32k)", nullptr},
        {"QORB710 FLASH+EXTSDR(2x32Mib,3WS)", std::nullopt, "QORB710 FLASH+EXTSDR(2x32Mib,3WS)",
         [](const TargetProfile& p) {
             EXPECT_EQ(p.codeMapping, CodeMappingFlashExternal);
             EXPECT_EQ(p.kindA, MemoryKind::Sdram);
             // On a B7x0 chip bits 0-1 give the chip layout (2 for 2x, 3 for 4x) and the bits from
             // 2 up a density code. The pairs tested fit 8 << code Mib for 2x and 4 << code Mib
             // for 4x: code 2 is 2x32Mib, and code 7 is 2x1Gib or 4x512Mib. 4x1Gib would need a
             // code of 8 and is refused.
             EXPECT_EQ(p.geometry, 2 | 2 << 2);
             // Holds the 3 of "3WS": on a B7x0 chip kindB is a wait count and not a memory kind.
             EXPECT_EQ(p.kindB, 3);
         }},
        {"QORB710 FLASH+EXTSDR(2x12Mib)", 14, "QORB710 FLASH",
         [](const TargetProfile& p) { EXPECT_EQ(p.codeMapping, CodeMappingFlash); }},
        {"QORB710 FLASH+EXTSDR(4x512Mib)+EXTDDR(2WS)", std::nullopt, "QORB710 FLASH+EXTSDR(4x512Mib)+EXTDDR(2WS)",
         [](const TargetProfile& p) { EXPECT_EQ(p.geometry, 3 | 7 << 2); }},
        {"QORB710 FLASH+EXTSDR(4x1Gib)", 14, "QORB710 FLASH", nullptr},
        {"QORB710 FLASH+EXTSDR(2x1Gib)", std::nullopt, "QORB710 FLASH+EXTSDR(2x1Gib)", nullptr},
        {"QORB710 FLASH+EXTSDR+2x64Mib", std::nullopt, "QORB710 FLASH+EXTSDR(2x64Mib)", nullptr},
        {"QORB710 FLASH+EXTMEM+EXTMEM(2x64Mib)", 21, "QORB710 FLASH+EXTMEM", nullptr},
        {"QORB710 FLASH+EXTMEM+EXTMEM+EXTMEM", 28, "QORB710 FLASH+EXTMEM", nullptr},
        {"QORB710 FLASH+EXTMEM(3WS)+EXTMEM(2WS)", std::nullopt, "QORB710 FLASH+EXTMEM(3WS)+EXTMEM(2WS)", nullptr},
        {"QORB710 FLASH+EXTMEM+EXTMEM(5WS)", std::nullopt, "QORB710 FLASH+EXTMEM+EXTMEM(5WS)", nullptr},
        // An organisation an SRAM cannot have would not read back.
        {"QORB710 FLASH+EXTMEM(4x512Mib)", 14, "QORB710 FLASH", nullptr},
        {"QORB710 FLASH+EXTSDR(2x32Mb)", std::nullopt, "QORB710 FLASH+EXTSDR(2x32Mib)", nullptr},
        {"QORB710 FLASH+EXTSDR(2x32MB)", 14, "QORB710 FLASH", nullptr},
        {"QORB710 FLASH+EXTSDR(fast)", 14, "QORB710 FLASH", nullptr},
        {"QORB710 FLASH+EXTMEM", std::nullopt, "QORB710 FLASH+EXTMEM", nullptr},
        {"QORB710 FLASH INTRAM", std::nullopt, "QORB710 FLASH+INTRAM",
         [](const TargetProfile& p) { EXPECT_EQ(p.codeMapping, CodeMappingFlashIntram); }},
        {"QORB720", std::nullopt, "QORB720 FLASH", nullptr},
        {"QORB630 INTRAM", std::nullopt, "QORB630 INTRAM", nullptr},
        {"QORB630", std::nullopt, "QORB630 FLASH", nullptr},
        {"QORA420 INTRAM", std::nullopt, "QORA420 INTRAM",
         [](const TargetProfile& p) { EXPECT_EQ(p.codeMapping, CodeMappingIntram); }},
        {"QORA420", std::nullopt, "QORA420", nullptr},
        {"QORA420 INTRAM+EXTSDR", std::nullopt, "QORA420 INTRAM", nullptr},
        {"QORA420 INTRAM(32k)", 8, "QORA420", nullptr},
        {"QORB621 COM", std::nullopt, "QORB621",
         [](const TargetProfile& p) { EXPECT_EQ(p.codeMapping, CodeMappingDefault); }},
        {"QORB621 FLASH COM+anything", std::nullopt, "QORB621 FLASH", nullptr},
        // "COM" is the chip's default mapping, which the text without a keyword reads back as.
        {"QORC231 COM", std::nullopt, "QORC231 INTRAM(32k)", nullptr},
        {"QORB710 COM", std::nullopt, "QORB710 FLASH", nullptr},
        {"QORB630 COM(x)", std::nullopt, "QORB630 FLASH", nullptr},
        {"QORA430 COM", std::nullopt, "QORA430", nullptr},
        // A Cxxx chip has no flash to share with its internal RAM.
        {"QORC231 FLASH INTRAM", std::nullopt, "QORC231 INTRAM(32k)", nullptr},
        {"QORC231 FLASH(56k)", std::nullopt, "QORC231 FLASH(56k)", nullptr},
        {"QORB621  FLASH   ", std::nullopt, "QORB621 FLASH", nullptr},
        {"QORB621 RAM", 8, "QORB621", nullptr},
        {"C232", std::nullopt, "QORC242 INTRAM(32k)", nullptr},
        {"QORC220B", std::nullopt, "QORC220 INTRAM(16k)", nullptr},
        {"QORX999 INTRAM", 0, "QORC231 INTRAM(32k)", nullptr},
        {"QOR_GENERIC", 0, "QORC231 INTRAM(32k)", nullptr},
        {"", 0, "QORC231 INTRAM(32k)", nullptr},
        // The assembler's own bytes for '(', ')' and ','.
        {"QORC231 INTRAM\xC9"
         "32k\xCA+EXTSDR\xC9"
         "8M\xCD"
         "CL3/Row12/Col9\xCA",
         std::nullopt, "QORC231 INTRAM(32k)+EXTSDR(8M,CL3/Row12/Col9)", nullptr},
        {"QORB710 FLASH+EXTSDR\xC9"
         "2x32MIB\xCA",
         std::nullopt, "QORB710 FLASH+EXTSDR(2x32Mib)", nullptr},
        {"QORB710 FLASH+EXTSDR\xC9"
         "2x32Mib\xCA",
         14, "QORB710 FLASH", nullptr},
    };
    return cases;
}

// Each row starts from a fresh profile, so nothing a former text set can hide a field this one
// should have changed. Formatting runs after a refusal too and shows that the refused token left
// no trace in the canonical text.
TEST(TargetProfileParse, EveryCaseSetsFieldsStopsAndFormats) {
    for (const ProfileCase& c : ProfileCases()) {
        TargetProfile profile;
        EXPECT_EQ(ParseTargetProfile(profile, c.text), c.stop) << c.text;
        EXPECT_EQ(FormatTargetProfile(profile), c.formatted) << c.text;
        if (c.fields) {
            // The checks inside the lambdas do not print the text themselves; the trace adds it to
            // their failure messages.
            SCOPED_TRACE(c.text);
            c.fields(profile);
        }
    }
}

// Starts from a profile that differs from the default. With a fresh one, "left alone" and "reset
// to QORC231" would format the same and the test could not tell them apart.
TEST(TargetProfileParse, UnknownChipLeavesTheProfileUntouched) {
    TargetProfile profile;
    ASSERT_EQ(ParseTargetProfile(profile, "QORB710 FLASH+EXTSDR(2x32Mib,3WS)"), std::nullopt);
    const std::string before = FormatTargetProfile(profile);
    // The unknown name is the first token, hence offset 0. The valid FLASH after it must not be
    // applied to the chip already set.
    EXPECT_EQ(ParseTargetProfile(profile, "QORZ100 FLASH"), 0u);
    EXPECT_EQ(FormatTargetProfile(profile), before);
}

// Length and value are limited separately, and both end at the start of the token. Eighty zeros
// before "8M" do not change the number, yet the token is refused, while 99999999999M is short but
// too large. For the EXTSDR rows the stop is 15, where the name starts, not the bracket or the
// digits.
TEST(TargetProfileParse, OverlongTokenStopsAtThatToken) {
    const std::string longToken(10000, 'A');
    const struct {
        std::string text;
        size_t stop;
    } cases[] = {
        {longToken, 0},
        {"QORC231 " + longToken, 8},
        {"QORC231 INTRAM+" + longToken, 15},
        {"QORC231 INTRAM+EXTSDR(" + std::string(10000, '8') + "M)", 15},
        {"QORC231 INTRAM+EXTSDR(" + std::string(80, '0') + "8M)", 15},
        {"QORC231 INTRAM(" + std::string(80, '0') + "32k)", 8},
        {"QORC231 INTRAM+EXTSDR(99999999999M)", 15},
    };
    for (const auto& c : cases) {
        TargetProfile profile;
        // Only the first 40 characters go into the message, as some texts are over 10000 long.
        EXPECT_EQ(ParseTargetProfile(profile, c.text), c.stop) << c.text.substr(0, 40);
    }
}

// Follows text to profile to canonical text to profile, and expects the second canonical text to
// equal the first. A new setting therefore has to be added to the parser and the formatter
// together.
TEST(TargetProfileFormat, EveryCaseReadsBackToItsOwnText) {
    for (const ProfileCase& c : ProfileCases()) {
        TargetProfile first;
        // The result is ignored on purpose: a refused text also leaves a profile behind, and that
        // one must be readable again too.
        ParseTargetProfile(first, c.text);
        const std::string text = FormatTargetProfile(first);
        TargetProfile second;
        EXPECT_EQ(ParseTargetProfile(second, text), std::nullopt) << text;
        EXPECT_EQ(FormatTargetProfile(second), text);
    }
}

// Checks rules that hold for whatever text comes in, since a mutated text has no expected fields.
// The table rows serve as seeds, and the dictionary offers whole tokens and the raw separator
// bytes, so that mutations reach past the chip name more often than single changed characters
// would.
TEST(TargetProfileFormat, MutatedTextsReadBackToTheirCanonicalText) {
    std::vector<std::string> seeds;
    for (const ProfileCase& c : ProfileCases())
        seeds.push_back(c.text);
    test::MutationFuzzOptions options;
    options.seed = 0x5141;
    options.iterations = 40000;
    options.maxLength = 200;
    options.dictionary = {"+",      " ",       "(",       ")",       ",",        "/",      "\xC9",    "\xCA",
                          "\xCD",   "k",       "M",       "G",       "ib",       "WS",     "2x",      "4x",
                          "XIO",    "CL3",     "/Row12",  "/Col9",   "1:",       "EXTSDR", "EXTDDR",  "EXTNOR",
                          "EXTMEM", "EXTNONE", "EXTNAND", "EXTQNOR", "EXTQSRAM", "INTRAM", "FLASH",   "CACHE",
                          "COM",    "Host",    "Nand",    "Mem200",  "OSC2:",    "Slow",   "QORB710", "QORC210"};
    // Counts the texts that were accepted whole. The check after the run demands more than 500,
    // because a parser that refused nearly everything would pass the other checks without testing
    // much.
    size_t readWhole = 0;
    test::RunMutationFuzz(seeds, options, [&](std::string_view text) {
        TargetProfile first;
        const std::optional<size_t> stop = ParseTargetProfile(first, text);
        if (stop) {
            // Equality is allowed: the empty text stops at offset 0, which is also its size. A
            // failing ASSERT leaves only this lambda, not the test around it.
            ASSERT_LE(*stop, text.size());
        } else {
            ++readWhole;
        }
        // Runs for refused texts too; the partly filled profile has to give a canonical text that
        // is read without a stop.
        const std::string canonical = FormatTargetProfile(first);
        TargetProfile second;
        ASSERT_EQ(ParseTargetProfile(second, canonical), std::nullopt) << canonical << " from " << text;
        ASSERT_EQ(FormatTargetProfile(second), canonical) << "from " << text;
    });
    EXPECT_GT(readWhole, 500u);
}

// The size argument is an exponent: 19 is 2^19, or 512k, and from 30 on the unit stays G, so 61
// gives 2^31 = 2147483648G. At 94 the count would be 2^64, more than 64 bits hold, and "?"
// replaces it. The name functions differ outside their range: kinds give "<unknown>", oscillators
// "<ERR>", and boot mode 7 falls back to the FLAT text.
TEST(TargetProfileFormat, SizeAndDisplayTexts) {
    const struct {
        std::string actual;
        std::string expected;
    } cases[] = {
        {MemorySizeText(0), "1"},
        {MemorySizeText(9), "512"},
        {MemorySizeText(10), "1k"},
        {MemorySizeText(19), "512k"},
        {MemorySizeText(20), "1M"},
        {MemorySizeText(29), "512M"},
        {MemorySizeText(30), "1G"},
        {MemorySizeText(61), "2147483648G"},
        {MemorySizeText(94), "?G"},
        {MemorySizeText(-1), "?"},
        {std::string(MemoryKindName(0)), "<none>"},
        {std::string(MemoryKindName(3)), "DDRSDRAM"},
        {std::string(MemoryKindName(6)), "QSPI-SRAM"},
        {std::string(MemoryKindName(7)), "QSPI-NOR"},
        {std::string(MemoryKindName(8)), "<unknown>"},
        {std::string(MemoryKindName(-1)), "<unknown>"},
        {std::string(BootModeName(0)), "FLAT(i.e. NOR)"},
        {std::string(BootModeName(1)), "NAND"},
        {std::string(BootModeName(2)), "HOST"},
        {std::string(BootModeName(7)), "FLAT(i.e. NOR)"},
        {std::string(ClockClassName(0)), "Class1(Low)"},
        {std::string(ClockClassName(1)), "Class2(High)"},
        {std::string(ClockClassName(3)), "Class2/Slow"},
        {std::string(ClockClassName(9)), "Class1/Slow"},
        {std::string(OscillatorName(0)), "OSC1: Use FS"},
        {std::string(OscillatorName(3)), "OSC2: 11.2896 MHz"},
        {std::string(OscillatorName(4)), "OSC2: 12.288 MHz"},
        {std::string(OscillatorName(5)), "<ERR>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(TargetProfileFormat, SdramGeometryAndMemoryKinds) {
    TargetProfile b7x0;
    ASSERT_TRUE(b7x0.SetChip(*FindChipClass("QORB710")));
    // The kind decides whether a code is valid: 3 | 7 << 2 reads 4x512Mib for kind 2 but is
    // reported as invalid for kind 1. The parser keeps to the same limit when it refuses
    // EXTMEM(4x512Mib).
    const struct {
        int geometry;
        int firstKind;
        std::string expected;
    } geometries[] = {
        {0, 1, ""},
        {1, 2, "??"},
        {2 | 2 << 2, 2, "2x32Mib"},
        {2 | 7 << 2, 2, "2x1Gib"},
        {3 | 7 << 2, 2, "4x512Mib"},
        {3 | 7 << 2, 1, "Invalid XCSDEC=7"},
        {3 | 6 << 2, 1, "4x256Mib"},
    };
    for (const auto& g : geometries) {
        // One profile serves all rows, so both fields are set each time; otherwise the kind of the
        // row before would decide.
        b7x0.geometry = g.geometry;
        b7x0.kindA = g.firstKind;
        EXPECT_EQ(b7x0.SdramGeometryText(), g.expected) << g.geometry;
    }

    // "PortB:" is written only when port A has no memory. A NAND goes to port B even without "1:",
    // so EXTNAND alone shows the prefix, and after an SDRAM it is joined with "+".
    const struct {
        const char* text;
        const char* kinds;
    } memories[] = {
        {"QORC231 INTRAM", "PortB:<none>"},
        {"QORC231 INTRAM+EXTSDR(8M)", "SDRAM"},
        {"QORC231 INTRAM+EXTSDR(8M)+1:EXTNAND(1G)", "SDRAM+NAND"},
        {"QORC231 INTRAM+EXTNAND(1G)", "PortB:NAND"},
    };
    for (const auto& m : memories) {
        TargetProfile profile;
        ASSERT_EQ(ParseTargetProfile(profile, m.text), std::nullopt) << m.text;
        EXPECT_EQ(profile.FormatMemoryKinds(), m.kinds) << m.text;
    }
}

// ResetForChip takes the wanted mapping and replaces it where the chip does not offer it: 1
// becomes 2 on QORB630 and QORB710 but stays 1 on QORB620, and QORC231 turns 5 into 0. For the
// unknown chip it returns false and leaves the asked 3 in place.
TEST(TargetProfileChip, ResetForChipKeepsOrChoosesTheMappingByFamily) {
    const struct {
        const char* chip;
        int asked;
        bool known;
        int mapping;
    } cases[] = {
        {"QORA420", 0, true, 1}, {"QORA430", 0, true, 0},      {"QORA430", 3, true, 1}, {"QORB620", 1, true, 1},
        {"QORB630", 0, true, 0}, {"QORB630", 1, true, 2},      {"QORB710", 1, true, 2}, {"QORB710", 5, true, 5},
        {"QORC231", 5, true, 0}, {"QOR_GENERIC", 3, false, 3},
    };
    for (const auto& c : cases) {
        TargetProfile profile;
        // Set directly instead of through SetChip, so that the call under test is the one that
        // does the reset.
        profile.cpu = FindChipClass(c.chip);
        // Set to true beforehand so that the reset becomes visible; it must be cleared even when
        // the chip is not known.
        profile.mem200 = true;
        EXPECT_EQ(profile.ResetForChip(c.asked), c.known) << c.chip;
        EXPECT_EQ(profile.codeMapping, c.mapping) << c.chip << " " << c.asked;
        EXPECT_FALSE(profile.mem200) << c.chip;
    }

    TargetProfile profile;
    EXPECT_EQ(Name(profile), "QORC231");
    profile.codeMapping = CodeMappingCache;
    // SetChip takes no mapping, so the one already in the profile is what gets kept or replaced.
    ASSERT_TRUE(profile.SetChip(*FindChipClass("QORB740")));
    EXPECT_EQ(profile.codeMapping, CodeMappingCache); // B7x0 keeps every mapping but 1
    EXPECT_EQ(profile.kindA, MemoryKind::Sram);
    // On a B7x0 chip sizeA holds a memory kind, not an exponent, and kindB and sizeB start at 8,
    // the value that "3WS" replaces in kindB.
    EXPECT_EQ(profile.sizeA, MemoryKind::Sram);
    EXPECT_EQ(profile.kindB, 8);
    EXPECT_EQ(profile.sizeB, 8);
    EXPECT_EQ(profile.ramSplit, 0);
}

// Ties the code to fixed positions in the chip table: the generic row is at index 19, and three
// rows follow it. Inserting a row before them shifts these indexes and the bound of 19 used below.
TEST(TargetProfileChip, TableLookups) {
    ASSERT_EQ(ChipTable().size(), 23u);
    EXPECT_EQ(ChipClasses().size(), 20u);
    EXPECT_EQ(&CpuClass::Generic(), &ChipTable()[19]);
    EXPECT_EQ(ChipTable()[22].name, "QORC242");
    EXPECT_EQ(ChipTable()[22].idataLimit, 0x400);
    EXPECT_EQ(ChipTable()[22].xdataStart, 0x09000000u);

    // The lookup ignores case, takes the name with or without "QOR", and accepts a trailing letter
    // as in "qorc220b". Some names lead to a related row, such as QORA410 to QORA420. The prefix
    // is removed once only, so "QORQORC231" finds nothing.
    const struct {
        const char* text;
        const char* model; // null: none
    } lookups[] = {
        {"QORC231", "QORC231"}, {"c231", "QORC231"},      {"qorc220b", "QORC220"}, {"QORA410", "QORA420"},
        {"AX20", "QORA420"},    {"B610", "QORB620"},      {"qorb611", "QORB621"},  {"C232", "QORC242"},
        {"QORC2", nullptr},     {"QOR_GENERIC", nullptr}, {"", nullptr},           {"QORQORC231", nullptr},
    };
    for (const auto& l : lookups) {
        const CpuClass* row = LookupChipModel(l.text);
        if (!l.model) {
            EXPECT_EQ(row, nullptr) << l.text;
            continue;
        }
        ASSERT_NE(row, nullptr) << l.text;
        EXPECT_EQ(row->name, l.model) << l.text;
        // The name alone is not enough: QORC242 is also the name of row 22, behind the generic
        // row. A lookup must give the row among the first 19.
        EXPECT_LT(row - ChipTable().data(), 19) << l.text;
    }

    ASSERT_NE(FindCpuClassById(0xB740), nullptr);
    EXPECT_EQ(FindCpuClassById(0xB740), &ChipTable()[12]);
    EXPECT_EQ(FindCpuClassById(0), nullptr);
    // C232 is accepted as a name for the QORC242 row, but as a number it has no row of its own.
    EXPECT_EQ(FindCpuClassById(0xC232), nullptr);

    // Family codes are compared whole, not by their leading digit: 0xCFFF is "Cxxx", while 0xC000
    // is invalid.
    const struct {
        int32_t family;
        const char* name;
    } families[] = {{0xA42F, "A42x"}, {0xA43F, "A43x"}, {0xB600, "B6xx"}, {0xB630, "B630"},
                    {0xB7F0, "B7x0"}, {0xCFFF, "Cxxx"}, {0, "invalid"},   {0xC000, "invalid"}};
    for (const auto& f : families)
        EXPECT_EQ(FamilyName(f.family), f.name);
    EXPECT_EQ(FindChipClass("qorb630")->GetFamilyName(), "B630");
}

} // namespace
} // namespace qor

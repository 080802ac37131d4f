// Setting a linked chip up for debugging or programming from the project's target profile: the
// family's clock and memory registers, the SDRAM start on QORCxxx chips, the code cache in CACHE
// mode (by the cache set-up program the program carries, or by writing the tag words from here),
// and two checks that the chip really answers: the external memory bus and internal RAM.
#include "debug/link/ChipSetup.h"
#include "asm/kyv/front/KyvPredefinedSymbolTable.h"
#include "debug/link/LinkDeadline.h"
#include "debug/link/TargetImages.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace qor {
namespace {

using namespace std::chrono_literals;

// The image's code starts after this many bytes; the header itself is not downloaded.
constexpr uint32_t SetupHeaderBytes = 2048;
constexpr size_t SetupCodeLimitBytes = 2048;
// Patch words of the set-up program, counted from the start of its code.
constexpr size_t PatchDebugReturn = 5;
constexpr size_t PatchSendByte = 6;
// Takes two words, 7 and 8, low half first, which is why the way count follows at 9.
constexpr size_t PatchTagBase = 7;
constexpr size_t PatchWays = 9;
// One word for each of MaxCacheWays ways; they must end before PatchLimits.
constexpr size_t PatchTags = 10;
constexpr size_t PatchLimits = 14;
constexpr uint32_t QorcBusBase = 0x08E10000;
constexpr uint16_t IramCheckAddress = 0x80;
constexpr uint16_t IramCheckValue = 0x5555;

// One cache layout. Entries of tags beyond ways stay zero.
struct CacheRow {
    int ways;
    uint32_t tagBase;
    std::array<uint16_t, monitor::MaxCacheWays> tags;
};

// By the profile's cache choice (its RAM split 0 to 2); the smallest choice on the smaller chips
// caches nothing.
constexpr CacheRow SmallChipCache[3] = {
    {0, 0, {}},
    {2, 0x08E80800, {0xDFEB, 0xF3F8}},
    {3, 0x08E80400, {0xBFCF, 0xDFEB, 0xF3F8}},
};
// Each added way lowers the tag base by 0x400 (0x08E81400 for three ways, 0x08E81000 for four),
// and a row with fewer ways uses the tail of the four-way tag list.
constexpr CacheRow ChipCache[3] = {
    {1, 0x08E81C00, {0xF3F8}},
    {3, 0x08E81400, {0xBFCF, 0xDFEB, 0xF3F8}},
    {4, 0x08E81000, {0x7FBF, 0xBFCF, 0xDFEB, 0xF3F8}},
};

// Looks at the low four bits only, so 0x14 gets the name of code 4; codes 8, 10, 11, 13 and 15
// give "BAD".
const char* PackageName(unsigned code) {
    switch (code & 0xF) {
    case 0:
        return "QORC210 QFP64";
    case 1:
        return "BADC2x2 QFP64";
    case 2:
        return "BADC2x0 QFP100";
    case 3:
        return "BADC2x2 QFP100";
    case 4:
        return "QORC221B QFP128";
    case 5:
        return "QORC222 QFP128";
    case 6:
        return "QORC231 QFP176";
    case 7:
        return "BADC232 QFP176";
    case 9:
        return "QORC242 QFP216";
    case 12:
        return "QORC220 QFP128";
    case 14:
        return "QORC220B QFP128";
    default:
        return "BAD";
    }
}

} // namespace

// The order matters: the profile must be in the session before linking and register set-up use it,
// the memory registers must be set before the bus check, and the cache is prepared before it is
// switched on. The first failing step ends the connection attempt with its error.
int ChipSetup::ConnectChip(CQorComIf* comIf, unsigned port, bool highBaud, const TargetProfile& profile,
                           unsigned linkOptions, uint32_t cacheResource) {
    session_.UseProfile(profile);
    if (port != 0) {
        if (int error = startup_.LinkTarget(comIf, port, highBaud, linkOptions, false); error != LinkOk)
            return error;
    }
    // Forgets the layout of an earlier connection. Only SetUpQorc in CACHE mode fills it again, so
    // Ways() above 0 below means that this chip needs its cache prepared.
    session_.cache.SetLayout(0, 0, {});
    if (int error = SetUpFamily(); error != LinkOk)
        return error;
    if (!MemoryBusCheck())
        return ErrorNoLink;
    if (session_.cache.Ways() > 0) {
        if (int error = RunCacheSetup(cacheResource); error != LinkOk)
            return error;
        // Bit 1 of register 0 is set only once the tags are in place. A result above 0xFFFF is no
        // register value and counts as 0.
        const uint32_t control = commands_.ReadIo(0);
        commands_.WriteIo(0, static_cast<uint16_t>((control <= 0xFFFF ? control : 0) | 0x2));
    }
    // Marks made before this point must not carry over into the debugging session.
    session_.cache.CleanAll();
    commands_.WriteIram(IramCheckAddress, IramCheckValue);
    if (commands_.ReadIram(IramCheckAddress) != IramCheckValue) {
        // A wrong value read back also ends the linked state, so that the session does not go on
        // with a chip that answers wrongly.
        session_.linked = false;
        return ErrorInvalidResponse;
    }
    if (session_.profile.IsCxxx())
        commands_.WriteIram(IramCheckAddress, 0);
    return LinkOk;
}

// Writes the registers of the profile's family; only the QORCxxx branch can report an error, and a
// family without a branch passes unchanged.
int ChipSetup::SetUpFamily() {
    const int family = session_.profile.Cpu().familyCode;
    const int mapping = session_.profile.codeMapping;
    if (family == FamilyCodeA43x) {
        const uint32_t read = commands_.ReadIo(15);
        // Bits 6 and 13 start cleared. The 32K option sets both and bit 7; the 64K option sets
        // both but clears bit 7; otherwise bit 7 stays as read.
        const uint16_t d = static_cast<uint16_t>((read <= 0xFFFF ? read : 0) & ~((1u << 6) | (1u << 13)));
        if (mapping == CodeMappingIntram) {
            commands_.WriteIo(0, 16);
            commands_.WriteIo(15, d);
        } else if (session_.linkOptions & LinkOption32kCdpg) {
            commands_.WriteIo(15, d | (1u << 6) | (1u << 7) | (1u << 13));
        } else if (session_.linkOptions & LinkOption64kCdpg) {
            commands_.WriteIo(15, static_cast<uint16_t>((d | (1u << 6) | (1u << 13)) & ~(1u << 7)));
        } else {
            commands_.WriteIo(15, d);
        }
    } else if (family == FamilyCodeB6xx || family == FamilyCodeB630) {
        if (mapping == CodeMappingIntram)
            commands_.WriteIo(0, 4);
    } else if (family == FamilyCodeB7x0) {
        uint16_t v = mapping == CodeMappingIntram ? 4 : mapping == CodeMappingFlashIntram ? 8 : 0;
        const uint16_t m = session_.profile.ComputeMemoryControlWord();
        // Either of the two low bits of the memory control word selects the longer start sequence,
        // in which register 0 is written twice: first without bit 9, then with it after a pause.
        if (m & 3) {
            commands_.WriteIo(33, (1u << 12) | (1u << 13));
            commands_.WriteIo(19, m);
            commands_.WriteIo(56, 0);
            commands_.WriteIo(57, 0);
            commands_.WriteIo(58, 0x110);
            commands_.WriteIo(59, 0);
            commands_.WriteIo(60, 0);
            commands_.WriteIo(61, 0x24);
            if (session_.profile.kindA == MemoryKind::DdrSdram || session_.profile.sizeA == MemoryKind::DdrSdram)
                v |= 1u << 8;
            commands_.WriteIo(0, v);
            std::this_thread::sleep_for(1ms);
            commands_.WriteIo(0, v | (1u << 9));
            std::this_thread::sleep_for(1ms);
        } else {
            commands_.WriteIo(19, m);
            commands_.WriteIo(0, v);
        }
    } else if (family == FamilyCodeCxxx) {
        return SetUpQorc();
    }
    return LinkOk;
}

// Register 21 is held at 0x800 while the others are loaded and gets the profile's value after the
// 100 ms pause. With SDRAM as the first memory, its start must also report ready before the set-up
// counts as done.
int ChipSetup::SetUpQorc() {
    auto r = [&](int n) { return session_.profile.ComputeConfigRegister(n); };
    commands_.WriteIo(21, 0x800);
    commands_.WriteIo(0, r(0));
    const uint32_t io8 = commands_.ReadIo(8);
    // Bit 4 stays as the chip has it, the rest comes from the profile: a profile value of 0x05 and
    // a read of 0x12 give 0x15. A failed read leaves the bit clear.
    commands_.WriteIo(8, static_cast<uint16_t>((r(8) & ~0x10u) | (io8 <= 0xFFFF ? io8 & 0x10u : 0)));
    for (int n : {9, 11, 12, 19, 20, 24})
        commands_.WriteIo(static_cast<uint8_t>(n), r(n));
    commands_.WriteIo(64, r(64) | 0xC000);
    commands_.WriteIo(22, r(22));
    std::this_thread::sleep_for(100ms);
    commands_.WriteIo(21, r(21));
    if (session_.profile.kindA == MemoryKind::Sdram) {
        commands_.WriteIo(23, r(23));
        for (int n : {26, 25, 27})
            commands_.WriteIo(static_cast<uint8_t>(n), r(n));
        // Setting bit 6 requests the start; bit 7 of the same register then reports readiness. The
        // 1 ms pauses let the polls run for at least about a second, and a lost link ends them
        // early.
        commands_.WriteIo(23, r(23) | 0x40);
        bool ready = false;
        for (int poll = 0; poll < SdramReadyPolls && !ready && session_.linked; ++poll) {
            const uint32_t status = commands_.ReadIo(23);
            ready = status <= 0xFFFF && (status & 0x80) != 0;
            if (!ready)
                std::this_thread::sleep_for(1ms);
        }
        if (!ready)
            return ErrorNoLink;
    }
    if (session_.profile.codeMapping == CodeMappingCache)
        SetCacheBookkeeping();
    FormDeviceText();
    return LinkOk;
}

void ChipSetup::SetCacheBookkeeping() {
    // A RAM split outside 0 to 2 falls back to row 0. Split 1 on a larger chip gives three ways at
    // 0x08E81400.
    const int choice = session_.profile.ramSplit >= 0 && session_.profile.ramSplit <= 2 ? session_.profile.ramSplit : 0;
    const CacheRow& row = session_.profile.Cpu().IsSmallCxxx() ? SmallChipCache[choice] : ChipCache[choice];
    session_.cache.SetLayout(row.ways, row.tagBase, row.tags);
}

// Package code 0x04 and revision 2 give "QORC221B QFP128[04h] Rev 2"; an unreadable revision shows
// as 0.
void ChipSetup::FormDeviceText() {
    const uint32_t code = commands_.ReadIo(250);
    const uint32_t revision = commands_.ReadIo(251);
    session_.packageCode = static_cast<uint16_t>(code);
    char text[DeviceTextLimit + 1];
    std::snprintf(text, sizeof text, "%s[%02xh] Rev %d", PackageName(session_.packageCode), session_.packageCode,
                  static_cast<int>(revision <= 0xFFFF ? revision : 0));
    session_.deviceText = text;
}

// Writes two test words and puts the old contents back. The values read are not compared: the
// result is whether the link is still up after this traffic.
bool ChipSetup::MemoryBusCheck() {
    const uint32_t base = session_.profile.IsCxxx() ? QorcBusBase : 0;
    const uint32_t first = commands_.ReadXtMemAt(base + 0x555);
    const uint32_t second = commands_.ReadXtMemAt(base + 0xAAA);
    commands_.WriteWord(base + 0x555, 0xAA);
    commands_.WriteWord(base + 0xAAA, 0x55);
    commands_.WriteWord(base + 0x555, static_cast<uint16_t>(first));
    commands_.WriteWord(base + 0xAAA, static_cast<uint16_t>(second));
    commands_.ReadXtMemAt(base);
    commands_.ReadXtMemAt(base + 1);
    return session_.linked;
}

// Runs the set-up program on the chip, or writes the tags from the host when there is no image,
// its size does not fit or its family word differs. Once the program is downloaded, a failure is
// final and does not fall back.
int ChipSetup::RunCacheSetup(uint32_t resource) {
    std::optional<std::span<const uint8_t>> image;
    if (resource != 0)
        image = imageLookup_ ? imageLookup_(resource) : FindTargetImage(resource);
    // A program too short to hold its patch words is as unusable as one too long for its place.
    const bool fits = image && image->size() >= SetupHeaderBytes + 2 * (PatchLimits + 2) &&
                      image->size() - SetupHeaderBytes < SetupCodeLimitBytes;
    if (!fits)
        return WriteTagBlocks() ? LinkOk : ErrorInvalidResponse;
    const std::span<const uint8_t> codeBytes = image->subspan(SetupHeaderBytes);
    std::vector<uint16_t> code(codeBytes.size() / 2);
    // Words are stored low byte first: 0x34, 0x12 becomes 0x1234. An odd last byte is dropped. The
    // patches below go into this copy, so the image stays unchanged.
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<uint16_t>(codeBytes[2 * i] | (codeBytes[2 * i + 1] << 8));
    if (code[monitor::CacheSetupFamilyWord] != monitor::FamilyQorCxxx)
        return WriteTagBlocks() ? LinkOk : ErrorInvalidResponse;

    const CpuClass& cpu = session_.profile.Cpu();
    code[PatchDebugReturn] = FindPredefinedSymbol(cpu, "ROM$DBGRETURN");
    code[PatchSendByte] = FindPredefinedSymbol(cpu, "ST$SENDBYTE");
    const CacheLineBook& cache = session_.cache;
    // A base of 0x08E81400 is stored as 0x1400, then 0x08E8.
    code[PatchTagBase] = static_cast<uint16_t>(cache.TagBase());
    code[PatchTagBase + 1] = static_cast<uint16_t>(cache.TagBase() >> 16);
    code[PatchWays] = static_cast<uint16_t>(cache.Ways());
    for (int w = 0; w < monitor::MaxCacheWays; ++w)
        code[PatchTags + static_cast<size_t>(w)] = cache.Tag(w);
    // The size check guarantees at least 16 words, so index 15, the last one patched, exists.
    code[PatchLimits] = 0x1000;
    code[PatchLimits + 1] = 0x4000;
    if (!download_.WriteMemory(monitor::CacheSetupLoad, static_cast<int>(code.size()), code.data(), true))
        return ErrorInvalidResponse;
    if (!commands_.Go(code[monitor::CacheSetupStartWord]))
        return ErrorInvalidResponse;
    // The program answers once when it is done; the user may give up waiting.
    LinkDeadline deadline(session_.clock, CacheSetupWaitMs);
    uint8_t reply = 0;
    for (;;) {
        // Each round asks for an abort first and tests the deadline only after a wait without a
        // byte, so a reply that arrives in the last round still counts. Abort and timeout return
        // the same error.
        if (session_.comIf->AbortRequested())
            return ErrorInvalidResponse;
        if (replies_.WaitLineByte(reply, 1))
            break;
        if (deadline.Passed())
            return ErrorInvalidResponse;
    }
    return reply == monitor::CacheSetupDone ? LinkOk : ErrorInvalidResponse;
}

// Fills each way's tag area with that way's invalid tag, one block per way. It stops at the first
// failed write, leaving later ways unwritten; with no ways it succeeds without writing.
bool ChipSetup::WriteTagBlocks() {
    std::vector<uint16_t> block(monitor::CacheWayStride);
    const CacheLineBook& cache = session_.cache;
    for (int way = 0; way < cache.Ways(); ++way) {
        std::fill(block.begin(), block.end(), cache.Tag(way));
        if (!download_.WriteMemory(cache.TagAddress(0, way), static_cast<int>(block.size()), block.data(), true))
            return false;
    }
    return true;
}

} // namespace qor

// Recognising the chip behind a board: first its family (by linking as a chip that acknowledges,
// then as one on the modem-line board), then its model and external memories by probing: how
// many 64K-word banks of external memory keep what was written, the QORCxxx package code and
// memory configuration, and the signatures that tell the QORBxxx models apart.
//
// The probes write to the chip's memories and registers; the result depends on it.
#include "debug/link/ChipSetup.h"

#include <chrono>
#include <thread>

namespace qor {
namespace {

constexpr uint32_t ProbeBank = 0x083F;
constexpr int MaxProbeBanks = 16;
constexpr uint8_t PackageIo = 250;
constexpr uint8_t QorcIdIo = 64;
constexpr uint8_t QorcConfigIo = 21;

const CpuClass* Chip(const char* name) {
    return FindChipClass(name);
}

// Within its family the profile keeps its settings; a new family starts from that family's.
void SetModel(TargetProfile& profile, const char* name) {
    const CpuClass* chip = Chip(name);
    if (profile.Cpu().familyCode == chip->familyCode)
        profile.cpu = chip;
    else
        profile.SetChip(*chip);
}

// The two external memories of a QORCxxx by package code p and memory configuration e; false
// when the package keeps the profile's memories.
bool QorcMemories(unsigned p, unsigned e, bool bit12, TargetProfile& profile) {
    using namespace MemoryKind;
    const unsigned f = e % 4;
    int first = profile.kindA, second = profile.kindB;
    bool cs1 = false;
    switch (p) {
    case 0:
        first = bit12 ? QspiSram : None;
        second = bit12 ? None : QspiNor;
        break;
    case 4:
    case 5:
    case 12:
    case 14: {
        static const int pairs[8][2] = {{Sdram, Nor}, {Sram, Nor},         {Sdram, Nand},   {Sram, Nand},
                                        {Sram, None}, {QspiSram, QspiNor}, {QspiNor, None}, {None, QspiSram}};
        first = pairs[e][0];
        second = pairs[e][1];
        cs1 = e == 5;
        break;
    }
    case 6:
    case 7:
    case 8:
    case 9: {
        static const int pairs[4][2] = {{Sdram, Nor}, {Sram, Nor}, {Sdram, Nand}, {Sram, Nand}};
        unsigned row = (p == 8 || p == 9) && f == 3 ? 2 : f;
        first = pairs[row][0];
        second = pairs[row][1];
        cs1 = p == 7 || p == 9 || (p == 6 && f >= 2) || (p == 8 && f >= 2);
        break;
    }
    default:
        return false;
    }
    profile.kindA = first;
    profile.kindB = second;
    if (cs1)
        profile.portBCs1 = true;
    return true;
}

} // namespace

const CpuClass* ChipSetup::DetectTargetChip(CQorComIf* comIf, unsigned port, bool highBaud) {
    startup_.Close(true);
    TargetProfile own;
    own.SetChip(*Chip("QORB621"));
    session_.UseProfile(own);
    int error = startup_.LinkTarget(comIf, port, highBaud, 0, true);
    if (error == LinkOk)
        return DetectTargetProfile(own) ? own.cpu : nullptr;
    startup_.Close(true);
    if (error != ErrorNoTarget)
        return nullptr;
    own.SetChip(*Chip("QORA421"));
    session_.UseProfile(own);
    if (startup_.LinkTarget(comIf, port, highBaud, 0, false) != LinkOk)
        return nullptr;
    if (session_.interfaceKind != InterfaceModemLines && session_.interfaceKind != InterfaceUsb2 &&
        session_.interfaceKind != InterfaceAdapter)
        return nullptr;
    commands_.WriteIo(11, 0);
    commands_.WriteIo(12, 0x58);
    commands_.WriteIo(13, 0x1234);
    commands_.WriteIo(12, 0x58);
    commands_.ReadIo(13);
    const uint32_t model = commands_.ReadIo(13);
    if (!session_.linked)
        return nullptr;
    return Chip(model == 0x234 ? "QORA421" : "QORA420");
}

bool ChipSetup::DetectTargetProfile(TargetProfile& profile) {
    if (!session_.linked)
        return false;
    for (uint32_t k = 0; k < MaxProbeBanks; ++k)
        commands_.WriteWord((ProbeBank - k) << 16, static_cast<uint16_t>(0x4321 * k));
    int banks = 0;
    while (banks < MaxProbeBanks && commands_.ReadXtMemAt((ProbeBank - static_cast<uint32_t>(banks)) << 16) ==
                                        static_cast<uint16_t>(0x4321 * static_cast<uint32_t>(banks)))
        ++banks;

    if (banks == 0) {
        const uint32_t code = commands_.ReadIo(PackageIo) & 0x7F;
        SetModel(profile, code == 0 ? "QORA430" : code == 12 ? "QORA431" : code == 112 ? "QORA432" : "QORA433");
        return true;
    }
    const uint32_t qorcId = commands_.ReadIo(QorcIdIo);
    if (qorcId != 0 && qorcId <= 0xFFFF) {
        const uint32_t c = commands_.ReadIo(QorcConfigIo);
        const unsigned e = (c >> 12) & 7;
        const unsigned p = commands_.ReadIo(PackageIo) & 0xF;
        const char* model = nullptr;
        switch (p) {
        case 0:
            model = "QORC210";
            break;
        case 4:
            model = "QORC221";
            break;
        case 5:
            model = "QORC222";
            break;
        case 6:
            model = "QORC231";
            break;
        case 9:
            model = "QORC242";
            break;
        case 12:
        case 14:
            model = "QORC220";
            break;
        case 15:
            return profile.IsCxxx();
        default:
            break;
        }
        if (model)
            SetModel(profile, model);
        QorcMemories(p, e, (c & 0x1000) != 0, profile);
        return profile.IsCxxx();
    }

    if (commands_.ReadXtMemAt((ProbeBank << 16) + 0x0C86) == 0x6597) {
        // A QORB7x0: only the QORB720 has memory at 0x0C000000.
        commands_.WriteWord(0x0C000002, 0xFFFF);
        commands_.WriteWord(0x0C000000, 0x1234);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const uint32_t probe = commands_.ReadXtMemAt(0x0C000000);
        commands_.WriteWord(0x0C000002, 0);
        if (probe == 0x1234) {
            SetModel(profile, "QORB720");
            return true;
        }
        commands_.WriteIo(15, 0xFFFF);
        commands_.WriteIo(11, 0xEEEE);
        const uint32_t masked = commands_.ReadIo(11);
        commands_.WriteIo(15, 0);
        SetModel(profile, masked == 0xEE00 ? "QORB740" : "QORB730");
        return true;
    }
    // The QORB630 has half the internal RAM: the upper half repeats the lower one.
    commands_.WriteWord(0x04001FFF, 0x5555);
    commands_.WriteWord(0x04003FFF, 0xAAAA);
    const uint32_t low = commands_.ReadXtMemAt(0x04001FFF);
    if (low == 0x5555) {
        if (banks == 3)
            SetModel(profile, "QORB620");
        else if (banks == 8)
            SetModel(profile, "QORB621");
        return true;
    }
    if (low == 0xAAAA) {
        SetModel(profile, "QORB630");
        return true;
    }
    return false;
}

} // namespace qor

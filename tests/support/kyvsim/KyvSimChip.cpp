/*
 * Builds the fixed table of chip personalities and looks them up by name. Three helpers, one per
 * chip line, start from the defaults of KyvSimChip and change only what differs. FindChip and
 * ChipNames both go through Table, so a chip added there is found and listed without further work.
 */
#include "tests/support/kyvsim/KyvSimChip.h"

#include "common/TextHelpers.h"
#include "debug/link/MonitorProtocol.h"

namespace qor::kyvsim {
namespace {

// A chip that sends no acknowledge also gets the other family code and keeps both ROM addresses at
// 0, meaning none.
KyvSimChip QorA(const char* name, bool noAck, uint16_t modelCode = 0) {
    KyvSimChip chip;
    chip.packageCode = modelCode;
    chip.name = name;
    chip.family = noAck ? monitor::FamilyQorA42x : monitor::FamilyQorA43x;
    chip.qora = true;
    chip.noAck = noAck;
    // The QORA42x ROM offers no routines to loaded programs.
    if (!noAck) {
        chip.romSendByte = 0x1C1;
        chip.romDebugReturn = 0x149;
    }
    return chip;
}

// The family alone decides the flash addressing: word flash and the non-zero flash base go
// together.
KyvSimChip QorB(const char* name, uint16_t family) {
    KyvSimChip chip;
    chip.name = name;
    chip.family = family;
    chip.wordFlash = family == monitor::FamilyQorB7x0;
    chip.flashBase = family == monitor::FamilyQorB7x0 ? 0x0A000000 : 0;
    chip.romSendByte = 0x3CC;
    chip.romDebugReturn = 0x322;
    return chip;
}

// The 24-bit RAM width set here also makes the control channel's dump print six digits for an
// internal-RAM word.
KyvSimChip QorC(const char* name, uint16_t packageCode) {
    KyvSimChip chip;
    chip.packageCode = packageCode;
    chip.name = name;
    chip.family = monitor::FamilyQorCxxx;
    chip.qorc = true;
    chip.iramWords = 1024;
    chip.iramBits = 24;
    chip.romSendByte = 0x003;
    chip.romDebugReturn = 0x381;
    return chip;
}

const std::vector<KyvSimChip>& Table() {
    // Built on the first call and constant from then on, so the pointers FindChip gives out stay
    // valid. Start-up options have to be set on a copy.
    static const std::vector<KyvSimChip> chips = {
        QorA("QORA420", true),
        QorA("QORA421", true),
        QorA("QORA430", false, 0),
        QorA("QORA431", false, 12),
        QorA("QORA432", false, 112),
        QorA("QORA433", false, 0x33),
        QorB("QORB620", monitor::FamilyQorB6xx),
        QorB("QORB621", monitor::FamilyQorB6xx),
        QorB("QORB630", monitor::FamilyQorB6xx),
        QorB("QORB720", monitor::FamilyQorB7x0),
        QorB("QORB730", monitor::FamilyQorB7x0),
        QorB("QORB740", monitor::FamilyQorB7x0),
        QorC("QORC210", 0),
        QorC("QORC220", 12),
        QorC("QORC221", 4),
        QorC("QORC222", 5),
        QorC("QORC231", 6),
        QorC("QORC242", 9),
    };
    return chips;
}

} // namespace

const KyvSimChip* FindChip(std::string_view name) {
    for (const KyvSimChip& chip : Table()) {
        if (StrEqualNoCase(chip.name, name))
            return &chip;
    }
    return nullptr;
}

std::vector<std::string> ChipNames() {
    std::vector<std::string> names;
    for (const KyvSimChip& chip : Table())
        names.push_back(chip.name);
    return names;
}

} // namespace qor::kyvsim

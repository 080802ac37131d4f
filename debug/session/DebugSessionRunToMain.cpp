// Running the loaded application to main: the start address, the session key of a secured
// QORCxxx chip, the external firmware's signature word, the run with a stop at main, and the
// checks of what the start-up code left behind (memory bits, stack page, RAM data).
#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "debug/session/DebugSessionHostIf.h"
#include "debug/session/DebugSessionStart.h"
#include "debug/session/KyvSessionHostIf.h"
#include "debug/session/SessionKeyCheck.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/RunState.h"
#include "debug/target/TargetAccess.h"
#include "platform/Prompt.h"

#include <algorithm>

namespace qor {
namespace {

// Keeps bits 16 to 19, the bank of a word address: 0x20400 gives 0x20000.
constexpr uint32_t BankMask = 0xF0000;
// The flash window of a QORCxxx: bank words are read with bit 31 set.
constexpr uint32_t FlashWindow = 0x80000000;

// Which bits of I/O register 0 select where code runs, and how the family names them.
struct PramCheck {
    // 0 for a family without such bits; CheckPramBits then has nothing to compare.
    uint32_t mask = 0;
    std::string memory;
};

// The mask names the bits that count and the text the memory they select in `value`. For
// FamilyCodeB7x0 both bits matter: 0 gives FLASH+EXTMEM, 4 gives INTRAM, while 8 and 12 both give
// FLASH+INTRAM.
PramCheck PramBitsOf(int32_t family, uint32_t value) {
    switch (family) {
    case FamilyCodeA43x:
        return {16, (value & 16) ? "INTRAM" : "EXTMEM"};
    case FamilyCodeB6xx:
    case FamilyCodeB630:
        return {4, (value & 4) ? "INTRAM" : "EXTMEM"};
    case FamilyCodeB7x0: {
        const uint32_t bits = value & 12;
        return {12, bits == 0 ? "FLASH+EXTMEM" : bits == 4 ? "INTRAM" : "FLASH+INTRAM"};
    }
    default:
        return {};
    }
}

} // namespace

uint32_t SessionStartAddress(const DebugSessionSettings& settings) {
    constexpr uint32_t defaultStart = DebugSessionStart::DefaultStartAddress;
    uint32_t start = settings.profile.IsCxxx() ? settings.qorcStartAddress : defaultStart;
    // The comparison is strict: in mode 2 an address of 0x400 or less leaves the start chosen
    // above, so a QORCxxx project starting at 0x20400 stays there.
    if (settings.startMode == 2 && settings.startModeAddress > defaultStart)
        start = settings.startModeAddress;
    return start;
}

// Must succeed before RunToMain lets a QORCxxx run. A failed read of the fuses and a failed load
// of the key show the same message and end the run.
bool DebugSessionStart::CheckSessionKey() {
    const SessionKey& project = settings_.aesKey;
    if (std::all_of(project.begin(), project.end(), [](uint16_t word) { return word == 0; }))
        return true;
    SessionKey fuses{};
    if (!Link().Commands().ReadFuseKey(fuses)) {
        Tell(MSComm::ErrorText(MSComm::ErrorNoSessions));
        return false;
    }
    SessionKey chosen = fuses;
    // A mismatch alone does not stop the start. A secured binary gets a warning and keeps the
    // fuses' key; otherwise only the answer Yes picks the project's key, and any other answer
    // keeps the fuses' key.
    if (fuses != project) {
        const std::string text = SessionKeyMismatchText(fuses, project, settings_.securedBinary);
        if (settings_.securedBinary) {
            prompt_.MessageBox(text, SessionKeyMismatchCaption, PromptButtons::Ok, PromptIcon::Warning);
        } else if (prompt_.MessageBox(text, SessionKeyMismatchCaption, PromptButtons::YesNo, PromptIcon::Question) ==
                   PromptYes) {
            chosen = project;
        }
    }
    const bool loaded = Link().Commands().LoadSessionKey(chosen);
    fuses.fill(0);
    chosen.fill(0);
    if (!loaded)
        Tell(MSComm::ErrorText(MSComm::ErrorNoSessions));
    return loaded;
}

// Ends LoadApplication and can also be called alone to restart. It relies on `position_` as
// FindMain left it: `mainAddress` is the stop, `mainFile` and `mainLine` are what is shown
// afterwards.
bool DebugSessionStart::RunToMain() {
    const TargetProfile& profile = settings_.profile;
    const bool qorc = profile.IsCxxx();
    host_.ResetStepState();
    bar_.ResetWyxCores();
    host_.ResetTrace();
    access_.SetRunState(static_cast<int>(RunState::Halted));
    // Read before the application runs, since the start-up code may change it; CheckPramBits
    // compares it with the value found after the stop.
    const uint32_t before = Link().ReadIo(0);

    const uint32_t start = SessionStartAddress(settings_);
    if (qorc && !CheckSessionKey())
        return false;
    // The controller is set up before the first access to the start address. The word read is not
    // used here.
    if (qorc && profile.kindB == MemoryKind::QspiNor) {
        access_.ConfigureQspiController(QspiControllerIo);
        access_.ReadMemoryWord(start);
    }
    // Compares the word at the beginning of the start bank with the first word of the image, to
    // catch external flash holding another program. A start of 0x20400 reads 0x80020000. Without
    // an image, or with an empty one, UnknownValue is expected.
    if (qorc && profile.codeMapping == CodeMappingCache) {
        const uint32_t bank = start & BankMask;
        const uint32_t read = Link().ReadXtMemAt(bank | FlashWindow);
        const ProgramImage* image = access_.ApplicationImage();
        const uint32_t expected = image && image->Length() > 0 ? image->Words()[0] : UnknownValue;
        if (read != expected) {
            Tell("External Firmware Signature Mismatch: " + HexString4(read) + " Expected: " + HexString4(expected));
            Status("Ready");
            return false;
        }
    }
    // Written again although LoadApplication did so, because a restart comes here directly. It has
    // to happen before the application is let go.
    if (!WriteGuardWords(true))
        return false;
    if (!access_.GoUntil(start, position_.mainAddress)) {
        Tell("Invalid ACK received after GO " + HexString5(start));
        return false;
    }
    // Needs the target stopped at main, when the start-up code has finished.
    CheckPramBits(before);
    access_.SetRunState(static_cast<int>(RunState::Halted));
    host_.MarkKyvStopped();
    access_.ArmBreakpoints(false);

    // A source file that cannot be opened is only reported; the position still moves to main and
    // the run counts as successful.
    if (!host_.ShowExecutionLine(position_.mainFile, position_.mainLine))
        Tell(position_.mainFile + ": Cannot open file!");
    position_.currentFile = position_.mainFile;
    position_.currentLine = position_.mainLine;
    // Comes before CheckRegistersAfterStart, which judges what the start-up code left; register
    // values cached before the run would mislead it.
    access_.ResetRegisterCache(false);
    bar_.ReadSynthesisSlot();
    host_.RefreshKyvPosition();
    bar_.ShowOutputAfterStart();
    bar_.UpdateWyxCoreStates();
    CheckRegistersAfterStart();
    return true;
}

// On QORCxxx chips this finishes the run control register and the traps and returns; only the
// other families get the comparison of the memory bits.
void DebugSessionStart::CheckPramBits(uint32_t before) {
    const TargetProfile& profile = settings_.profile;
    const uint32_t after = Link().ReadIo(0);
    if (profile.IsCxxx()) {
        uint32_t value = Link().ReadIo(RunControlIo);
        // A value above 16 bits is no register content, so nothing is derived from it or written
        // back.
        if (value <= 0xFFFF) {
            // Each write starts from the value read once, so the bits do not add up: 1 is written
            // as 9, then 5, then 7.
            for (uint16_t bits : RunControlBits)
                Link().WriteIo(RunControlIo, static_cast<uint16_t>(value | bits));
        }
        const bool anyTrap = std::any_of(settings_.traps.entries.begin(), settings_.traps.entries.end(),
                                         [](const TrapEntry& entry) { return entry.kind != 0; });
        if (anyTrap)
            settings_.traps.Apply(access_);
        return;
    }
    // The XOR leaves the bits that changed. On FamilyCodeB7x0, 4 before and 0 after differ within
    // mask 12, so the warning names FLASH+EXTMEM. Changes outside the mask and readings above
    // 0xFFFF are passed over.
    const PramCheck check = PramBitsOf(profile.Cpu().familyCode, after);
    if (check.mask == 0 || before > 0xFFFF || after > 0xFFFF || ((before ^ after) & check.mask) == 0)
        return;
    prompt_.MessageBox("PRAM Bits changed to " + check.memory + " in Startup, execution may fail!", "Warning",
                       PromptButtons::Ok, PromptIcon::Warning);
}

// Both checks only warn; RunToMain returns true whatever they find.
void DebugSessionStart::CheckRegistersAfterStart() {
    const uint32_t xsph = access_.GetCoreRegister(CoreRegister::XSPH);
    const uint32_t dp0h = access_.GetCoreRegister(CoreRegister::DP0H);
    if (xsph != dp0h)
        Tell("WARNING: external stack and RAM data are not in same page\nXSPH = " + HexString4(xsph) + "\n" +
             "DP0H = " + HexString4(dp0h) + "\n" + "Some debug displays may be corrupted");
    // Core registers are numbered upwards from R0, so this compares R6 with R7; a difference after
    // the start-up code is taken as failed initialization.
    if (access_.GetCoreRegister(CoreRegister::R0 + 6) != access_.GetCoreRegister(CoreRegister::R0 + 7))
        Tell("WARNING: problem initializing RAM data");
}

} // namespace qor

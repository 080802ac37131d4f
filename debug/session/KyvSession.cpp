/*
 * Brings a target from a bare link to a program halted at its entry, and repeats parts of that
 * after a reset. In a stand-alone session StartTarget links through InitTarget and asks the host
 * to post the load; LoadProgram then downloads the image and hands over to StartLoadedProgram,
 * which OnKyvReset also uses when nothing is reloaded. The run state gates this order, since
 * loading is refused below the halted state. programLoaded_ and registersValid_ record how far the
 * session got.
 */
#include "debug/session/KyvSession.h"

#include "buildsys/ProgramImage.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qor {
namespace {

constexpr const char* Mismatch = "Target mismatch";

std::string Hex4(uint32_t value) {
    if (value == UnknownValue)
        return "????";
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// The image beside the listing: the listing's path up to its last "." and ".bin".
std::string ImagePathOf(const std::string& listing) {
    const size_t dot = listing.rfind('.');
    const size_t slash = listing.find_last_of("/\\");
    // A dot in a directory name is no extension: "a.b/prog" gives "a.b/prog.bin", while
    // "a/prog.lst" gives "a/prog.bin".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? listing.substr(0, dot) : listing) + ".bin";
}

} // namespace

KyvSession::KyvSession(TargetAccess& access, KyvRunControl& run, PromptIf& prompt, KyvRunViewsIf& views,
                       KyvSessionHostIf& host, CQorComIf* comIf)
    : access_(access), run_(run), prompt_(prompt), views_(views), host_(host), comIf_(comIf) {}

void KyvSession::Tell(const std::string& text, const char* caption) {
    prompt_.MessageBox(text, caption, PromptButtons::Ok, PromptIcon::None);
}

bool KyvSession::Ask(const std::string& text, const char* caption) {
    return prompt_.MessageBox(text, caption, PromptButtons::YesNo, PromptIcon::Question) == PromptYes;
}

bool KyvSession::StartTarget() {
    // A project's start goes on in DebugSessionStart: it loads the debug information that names
    // the Wyx programs and fills their list from it.
    if (settings_.projectMode)
        return true;
    host_.ResetDebugState();
    access_.SetRunState(static_cast<int>(RunState::Idle));
    host_.FillWyxProgramCombo();
    // Both flags are cleared before linking, so a failed start cannot leave an earlier session's
    // program looking loaded.
    programLoaded_ = false;
    registersValid_ = false;
    run_.ValidateBreakpoints();
    run_.SetLiveArm(false);
    views_.ShowStatus("Starting target...");
    if (InitTarget(true)) {
        access_.SetRunState(static_cast<int>(RunState::Halted));
        access_.ResetRegisterCache(false);
        if (!settings_.listingPath.empty())
            host_.PostLoadProgram();
        views_.ShowStatus("Ready");
        return true;
    }
    views_.ShowStatus("Ready");
    host_.EndSession();
    return false;
}

// Compares the chip found on the link with the one in the settings, from hard to soft: another
// family ends the start, while another chip of the same family or other memory kinds leave the
// decision to the user.
bool KyvSession::CheckIdentity() {
    MSComm& link = access_.Link();
    TargetProfile detected;
    if (!link.Chip().DetectTargetProfile(detected)) {
        Tell(MSComm::ErrorText(MSComm::ErrorInvalidResponse));
        return false;
    }
    const CpuClass& found = detected.Cpu();
    const CpuClass& wanted = settings_.profile.Cpu();
    if (found.familyCode != wanted.familyCode) {
        Tell("Hardware CPU Class (" + found.name + ") is incompatible to\r\nProject CPU Class (" + wanted.name +
                 ").\r\nUnable to continue.",
             Mismatch);
        return false;
    }
    if (found.chipId != wanted.chipId) {
        std::string text = "Hardware CPU " + found.name + " does not match CPU " + wanted.name +
                           " specified in\r\nProject Settings\r\nContinue debugging anyway?";
        const bool twins =
            (found.chipId == 0xB710 && wanted.chipId == 0xB720) || (found.chipId == 0xB720 && wanted.chipId == 0xB710);
        if (twins)
            text += "\r\n(please note that QORB720 and QORB710 can not be differentiated!)";
        if (!Ask(text, Mismatch))
            return false;
    }
    if (wanted.familyCode == FamilyCodeCxxx &&
        (detected.kindA != settings_.profile.kindA || detected.kindB != settings_.profile.kindB) &&
        !Ask("Hardware Memory Configuration (" + detected.FormatMemoryKinds() +
                 ") is not compatible to\r\nProject "
                 "Configuration (" +
                 settings_.profile.FormatMemoryKinds() + ")\r\nContinue debugging anyway?",
             Mismatch))
        return false;
    return true;
}

// Makes the link first and prepares the target second; the identity check sits between them
// because it needs a link but can still stop the preparation. The run state is not set here: the
// callers set it to halted on success.
bool KyvSession::InitTarget(bool checkIdentity) {
    views_.ShowStatus("Starting Target...");
    MSComm& link = access_.Link();
    link.UseProfile(settings_.profile);
    int error = link.Startup().LinkTarget(comIf_, settings_.port, settings_.highBaud, settings_.linkOptions, false);
    if (error == MSComm::LinkOk) {
        if (link.Linked() && checkIdentity && !CheckIdentity())
            return false;
        // Port 0: the link just made stays as it is.
        error = access_.PrepareTarget(comIf_, 0, settings_.highBaud, settings_.profile, settings_.linkOptions,
                                      MSComm::CacheSetupResource);
        if (error == MSComm::LinkOk)
            return true;
        // A missing acknowledge on this family may come from a secured chip. Erasing destroys what
        // it holds, so the user is asked first; if the second preparation fails too, its error
        // replaces the first one below.
        if (error == MSComm::ErrorNoAck && settings_.profile.Cpu().familyCode == FamilyCodeB7x0) {
            if (!Ask("Cannot init target, security bit may be set.\nTry to erase?", ""))
                return false;
            if (!link.Startup().EraseSecuredChip()) {
                Tell("Could not erase, please check connection");
                return false;
            }
            // The erased chip starts again: linked anew on the session's port.
            error = access_.PrepareTarget(comIf_, settings_.port, settings_.highBaud, settings_.profile,
                                          settings_.linkOptions, MSComm::CacheSetupResource);
            if (error == MSComm::LinkOk)
                return true;
        }
    }
    if (error != MSComm::ErrorOpenPort)
        Tell(MSComm::ErrorText(error));
    views_.ShowStatus("");
    return false;
}

bool KyvSession::LoadProgram() {
    if (access_.RunState() < static_cast<int>(RunState::Halted))
        return false;
    if (settings_.projectMode) {
        programLoaded_ = host_.LoadApplication();
        return programLoaded_;
    }
    if (settings_.listingPath.empty())
        return false;
    const TargetProfile& profile = settings_.profile;
    const bool qorc = profile.IsCxxx();
    if (qorc && profile.codeMapping == CodeMappingCache) {
        Tell("Debugging of CACHE Applications not supported for Pure Assembler Projects");
        return false;
    }
    views_.ShowStatus("Loading Target with Kyv program...");
    const std::string name = ImagePathOf(settings_.listingPath);
    ProgramImage image;
    std::string error;
    if (!image.LoadBinaryFile(name, error)) {
        Tell("Error reading " + name + ":\r\n" + error);
        return false;
    }
    // The trace driver can change the image, so this comes before the size is taken and checked.
    if (!host_.InstrumentTrace(image))
        return false;
    const uint32_t size = static_cast<uint32_t>(image.Words().size());
    if (size == 0) {
        Tell("Program size is 0 !!!");
        return false;
    }
    if (!qorc && profile.codeMapping == CodeMappingIntram && (profile.GetInternalRamSize().usable & 0xFFFF) < size) {
        Tell("Program too big for internal memory");
        return false;
    }
    if (static_cast<uint32_t>(profile.Cpu().codeLimit) < size) {
        Tell("Program is too large, cannot load");
        return false;
    }
    MSComm& link = access_.Link();
    prompt_.SetProgressRange(0, static_cast<int>(size));
    // On QORCxxx the cache mapping was refused above, so the cache window applies to the other
    // families only.
    uint32_t base = profile.codeMapping == CodeMappingCache ? CacheLoadBase : 0;
    const std::span<const uint16_t> words = image.Words();
    // The blocks go to the link in one list, so it can keep several of them on the line.
    std::vector<MSComm::DownloadPiece> blocks;
    for (uint32_t offset = 0; offset < size;) {
        const uint32_t count = std::min<uint32_t>(BlockWords, size - offset);
        blocks.push_back({base + offset, words.data() + offset, count});
        offset += count;
        // The equality test works because 0x8400 words are exactly 264 blocks of 128. The next
        // block then goes to 0x1000000 + 0x8400 = 0x1008400, so the offset inside the page carries
        // on.
        if (qorc && offset == QorcPageSplit)
            base += QorcPageStep;
    }
    // Worked out from the data pointer, not the load address, since the address jumps at the page
    // split.
    const auto offsetOf = [&](size_t block) { return static_cast<uint32_t>(blocks[block].words - words.data()); };
    // Gives the index of the block that failed, or the number of blocks when all were verified;
    // the callback moves the progress bar to the start of the first block not yet verified.
    const size_t failed = link.WriteVerifiedPieces(blocks, [&](size_t verified) {
        prompt_.SetProgressPosition(static_cast<int>(verified < blocks.size() ? offsetOf(verified) : size));
    });
    const bool recovered = link.Download().LastDownloadRecovered();
    if (failed < blocks.size()) {
        const MSComm::DownloadPiece& block = blocks[failed];
        // Name the word that differed when the verify found one, else the block.
        uint32_t at = block.address;
        const uint32_t mismatch = link.VerifyMismatchAddress();
        if (mismatch != UnknownValue && mismatch >= at && mismatch < at + static_cast<uint32_t>(block.count))
            at = mismatch;
        // Read back from the target so the message can show both values; if this read fails, Hex4
        // prints question marks.
        const uint32_t read = link.ReadXtMemAt(at);
        Tell("Load error at address: " + Hex4(at >> 16) + ":" + Hex4(at) + "(" + Hex4(read) +
             " != " + Hex4(block.words[at - block.address]) + ")");
        prompt_.SetProgressPosition(0);
        views_.ShowStatus("Ready");
        return false;
    }
    access_.ArmBreakpoints(false);
    // Must be set before StartLoadedProgram, which does nothing without it.
    programLoaded_ = true;
    StartLoadedProgram();
    prompt_.SetProgressPosition(0);
    views_.ShowStatus(recovered ? MSComm::RecoveredLoadStatus : "Ready");
    return true;
}

// Runs the program to its entry and then brings the views up to date. When the run to the entry
// fails, it returns before the run state and registersValid_ are touched, although the trace start
// and the Wyx core reset have already been requested.
bool KyvSession::StartLoadedProgram() {
    if (!programLoaded_)
        return false;
    run_.SetStepOutPossible(false);
    host_.StartTrace();
    host_.ResetWyxCores();
    if (!access_.GoUntil(EntryAddress, EntryAddress)) {
        Tell("Invalid ACK received after GO 0400");
        return false;
    }
    access_.ResetRegisterCache(false);
    access_.SetRunState(static_cast<int>(RunState::Halted));
    registersValid_ = true;
    host_.ReadSynthesisSlot();
    run_.UpdateKyvPosition(false);
    run_.MarkCurrentLine(false);
    host_.ShowOutputAfterStart();
    host_.UpdateWyxCoreStates();
    return true;
}

// Takes down what is tied to the old run before linking again, so that a failed link leaves no
// marker, armed poll or valid registers behind. After a good link it decides by chip and code
// mapping whether to reload, ask or just restart.
void KyvSession::OnKyvReset() {
    run_.SetLiveArm(false);
    registersValid_ = false;
    run_.SetPollArmed(false);
    run_.SetStepOutPossible(false);
    views_.ClearIpMarkers();
    host_.ResetDebugState();
    views_.RefreshDisplay();
    if (!InitTarget(false))
        return;
    access_.SetRunState(static_cast<int>(RunState::Halted));
    access_.ResetRegisterCache(false);
    views_.RefreshDisplay();
    run_.SetPollArmed(false);
    if (access_.ArmBreakpoints(true))
        run_.SetLiveArm(true);
    // Temporary stops of a run that never came back are taken out of the code now.
    run_.RepairTemporaryStops(true);
    if (!programLoaded_)
        return;
    const TargetProfile& profile = settings_.profile;
    bool reload = false;
    if (profile.IsCxxx() && profile.codeMapping == CodeMappingIntram) {
        const uint32_t state = access_.Link().ReadIo(BootStateIo);
        // A value above 0xFFFF is a failed read and does not force a reload; the user is asked
        // instead. A state of 0x001E reloads without a question, 0x0013 asks.
        reload = state <= 0xFFFF && ((state & 0xF) == 0 || (state & 0xF) == 0xE);
    }
    // With the cache mapping on a QORCxxx there is neither a reload nor a question; the program is
    // only started again, or its firmware keys are checked in project mode.
    if (!reload && !(profile.IsCxxx() && profile.codeMapping == CodeMappingCache)) {
        reload = Ask("Reload Kyv program?", "");
    }
    if (reload) {
        if (settings_.projectMode)
            programLoaded_ = host_.LoadApplication();
        else
            LoadProgram();
    } else if (settings_.projectMode) {
        host_.CheckFirmwareKeys();
    } else {
        StartLoadedProgram();
    }
}

} // namespace qor

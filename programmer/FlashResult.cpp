/*
 * Turns an operation's status code and failure details into the one line shown to the user, and
 * tells which codes count as success. ComposeFlashResult puts the memory's prefix in front and
 * then adds the text for the code. Address and values are used only by some of the failure and
 * stop texts, so for other codes those details do not matter.
 */
#include "programmer/FlashResult.h"

#include "common/Numbers.h"

namespace qor {

namespace {

// Masks to 16 bits and pads to four digits, so 0xAB shows as 00AB. A -1 would come out as FFFF, a
// possible real word, which is why read values go through ReadWord.
std::string Word(int32_t value) {
    return HexMinWidth(static_cast<uint32_t>(value) & 0xFFFF, 4);
}

std::string ReadWord(int32_t value) {
    return value < 0 ? "????" : Word(value);
}

} // namespace

bool IsSuccessfulFlashResult(int code, std::string_view custom) {
    // Success is a range of numbers, so a code placed between these two counts as success too.
    if (code >= FlashStatus::ProgramVerified && code <= FlashStatus::DeviceEmpty)
        return true;
    // A custom status succeeds only with exactly this text; other custom texts do not count.
    return code == FlashStatus::Custom && custom == SecurityBitOnText;
}

std::string_view FlashMemoryPrefix(int kind) {
    switch (kind) {
    case FlashMemory::Embedded:
        return "Embedded Flash: ";
    case FlashMemory::Parallel:
        return "Parallel Flash: ";
    case FlashMemory::Serial:
        return "Serial Flash: ";
    case FlashMemory::ExternalRam:
        return "External RAM: ";
    case FlashMemory::Qspi:
        return "QSPI Flash: ";
    case FlashMemory::DualQspi:
        return "Dual QSPI Flash: ";
    default:
        return {};
    }
}

std::string ComposeFlashResult(int kind, int code, const FlashResultDetail& d) {
    namespace S = FlashStatus;
    // Answered before the prefix is built, so an idle line names no memory.
    if (code == S::Ready)
        return "Ready";
    std::string line(FlashMemoryPrefix(kind));
    const std::string address = HexMinWidth(d.errorAddress, 8);
    switch (code) {
    case S::ProgramVerified:
        line += "Program and Verify Success";
        break;
    case S::ProgramNotVerified:
        line += "Program Success (not verified)";
        break;
    case S::ProgramQuickVerified:
        line += "Program and Quick-Verify Success";
        break;
    case S::VerifySuccess:
        line += "Verify Success";
        break;
    case S::EraseSuccess:
        line += "Erase Success";
        break;
    case S::ChipEraseSuccess:
        line += "Chip Erase Success";
        break;
    case S::DeviceEmpty:
        line += "Device is empty";
        break;
    case S::ProgramFailed:
        line += "Program FAILED at " + address + ": Exp=" + Word(d.expected) + " Read=" + ReadWord(d.read);
        break;
    case S::QuickVerifyFailed:
        line += "Quick-Verify FAILED!!";
        break;
    case S::VerifyFailed:
        line += "Verify FAILED at " + address + ": Exp=" + Word(d.expected) + " Read=" + ReadWord(d.read);
        break;
    case S::SectorEraseFailed:
        line += "Could not erase sector, FAILED - Addr= " + address;
        break;
    case S::ChipEraseFailed:
        line += "Error erasing Chip!";
        break;
    case S::NotBlank:
        line += "Device is NOT BLANK - Addr= " + address + ": Read=" + ReadWord(d.read);
        break;
    case S::Aborted:
        line += "Aborted by User - Addr=" + address;
        break;
    case S::Programming:
        line += "Programming...";
        break;
    case S::BlankChecking:
        line += "Blank checking...";
        break;
    case S::Verifying:
        line += "Verify in progress...";
        break;
    case S::Erasing:
        line += "Erasing...";
        break;
    case S::Custom:
        line += d.custom;
        break;
    default:
        // A code without a text of its own still shows its number.
        line += "status " + std::to_string(code);
        break;
    }
    return line;
}

} // namespace qor

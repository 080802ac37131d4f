// Loading a Wyx program into the selected core from the stand-alone assembler project's binary
// file (project mode lets the build pane copy it from the Kyv image first), and whether the
// selected program's image in target memory is compressed.
//
// The image is a row of bytes; every three make one 24-bit core word, low byte first. An image
// whose byte count is not a multiple of three has its last word zero-filled, and nothing outside
// the file is read: a program whose place lies partly past the end of the file loads what the
// file holds.
#include "common/BoundedFileRead.h"
#include "common/UnknownValue.h"
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxCoreControl.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <array>
#include <string>

namespace qor::wyx {
namespace {

// A core holds 0x800 words; the binary file of an assembler project stays far below this.
constexpr size_t MaxBinaryBytes = 16u << 20;
// The compressed-image tag, first word low: "zFED".
constexpr uint16_t DeflatedTagLow = 0x467A;
constexpr uint16_t DeflatedTagHigh = 0x4445;

} // namespace

bool WyxCoreControl::IsWyxImageDeflated() {
    const WyxProgram* program = FindSelectedWyxProgram();
    if (program == nullptr || program->length <= 0 || target_ == nullptr)
        return false;
    std::array<uint16_t, 2> words{};
    if (!target_->Link().ReadMemory(program->start, 2, words.data()))
        return false;
    return words[0] == DeflatedTagLow && words[1] == DeflatedTagHigh;
}

void WyxCoreControl::OnWyxLoad() {
    if (views_.LoadProjectWyxProgram())
        return;
    if (!Halted())
        return;
    views_.ShowStatus("Loading Target with Wyx program");
    const int index = GetSelectedWyxCore();
    if (index < 0 || index >= WyxBreakpointStore::SlotCount)
        return;
    const WyxCoreSlot& slot = store_.Slot(index);
    const uint32_t status = CoreStatus(slot);
    if (status != UnknownValue && (status & RunningBits) == RunningBits) {
        prompt_.MessageBox("Wyx #" + std::to_string(slot.Core()) + " is currently running\nPlease reset it first.", "",
                           PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    target_->ReadWyxBreakData(0, slot.Core());
    WyxProgram* program = FindSelectedWyxProgram();
    if (program == nullptr)
        return;
    LoadBinaryImage(index, *program);
}

void WyxCoreControl::AttachLoadedProgram(int index, WyxProgram& program) {
    if (index < 0 || index >= WyxBreakpointStore::SlotCount)
        return;
    WyxCoreSlot& slot = store_.Slot(index);
    if (slot.Program() != &program && slot.AttachProgram(&program, target_))
        views_.FillWyxCoreCombo();
    InitWyxCore(index);
    views_.RefreshDisplay();
}

void WyxCoreControl::LoadBinaryImage(int index, WyxProgram& program) {
    int32_t offset = 0, length = 0;
    if (positions_ == nullptr || !positions_->FindImage(program.Name(), offset, length) || offset < 0 || length <= 0)
        return;
    std::string bytes, error;
    if (!ReadWholeFile(binaryFile_, MaxBinaryBytes, bytes, error)) {
        prompt_.MessageBox("Cannot find binary file " + binaryFile_, "", PromptButtons::Ok, PromptIcon::Warning);
        return;
    }
    RestorePendingWords();
    const WyxCoreSlot& slot = store_.Slot(index);
    const size_t first = 2 * static_cast<size_t>(offset);
    const size_t wanted = 2 * static_cast<size_t>(length);
    const size_t end = std::min(bytes.size(), first + wanted);
    const size_t count = first < end ? end - first : 0;
    prompt_.SetProgressRange(0, static_cast<int>(wanted));
    auto byteAt = [&](size_t i) { return i < count ? static_cast<uint8_t>(bytes[first + i]) : uint32_t{0}; };
    bool written = true;
    for (size_t i = 0; i < count && written; i += 3) {
        const uint32_t word = byteAt(i) | (byteAt(i + 1) << 8) | (byteAt(i + 2) << 16);
        written = target_->WriteWyx(static_cast<uint16_t>(i / 3), Memory(slot), word);
        prompt_.SetProgressPosition(static_cast<int>(std::min(i + 3, count)));
    }
    if (written) {
        AttachLoadedProgram(index, program);
        ShowWyxCoreLine(false);
    }
    prompt_.SetProgressPosition(0);
    views_.ShowStatus("Ready");
}

} // namespace qor::wyx

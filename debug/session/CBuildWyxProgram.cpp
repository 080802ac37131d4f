// Wyx programs on the cores: which Wyx source the active view shows, loading the selected program
// from the Kyv image in target memory into the selected core, and showing a core's position.
//
// A Wyx program lies in the Kyv image as a row of bytes, low byte of each Kyv word first; every
// three bytes make one 24-bit Wyx word. When the bytes do not fill the last Wyx word, its
// missing bytes are written as zero: nothing past the program's own words is read.
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"
#include "debug/target/ITargetAccess.h"
#include "debug/views/DebugBarIf.h"
#include "debug/views/SourceViewIf.h"
#include "debug/views/WyxCoresIf.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <vector>

namespace qor {

namespace {

// Core slot s holds core 63 - s; core c has its status word at word 0x880 + c and its program
// memory at word 0x800 + c.
constexpr int FirstCoreNumber = 63;
constexpr int CoreSlots = 16;
constexpr uint32_t StatusWordBase = 0x880;
constexpr uint32_t ProgramWordBase = 0x800;
constexpr uint32_t CoreActiveBits = 0xC0; // both set: the core runs
constexpr uint32_t CoreResetValue = 0x4000;
// Wyx program memory is addressed with 16 bits.
constexpr int64_t MaxWyxWords = 0x10000;

} // namespace

bool CBuild::GetActiveWyxSource(std::string& file) {
    ActiveSourceView view;
    if (services_.views == nullptr || !services_.views->GetActiveSourceView(view))
        return false;
    if (!view.listing) {
        if (services_.wyxCores == nullptr || !services_.wyxCores->IsWyxProgramSource(view.path))
            return false;
        file = view.path;
        return true;
    }
    if (services_.listing == nullptr)
        return false;
    int32_t sourceLine = 0;
    std::string source = services_.listing->SourceNearListingLine(view.caretLine, sourceLine);
    if (source.empty() || !HasSuffixNoCase(source, "wyx"))
        return false;
    file = std::move(source);
    return true;
}

bool CBuild::LoadWyxProgram() {
    if (!services_.projectOpen || !services_.projectOpen())
        return false;
    ITargetAccess* target = services_.target;
    if (target == nullptr || target->RunState() < ITargetAccess::RunStateHalted)
        return true;
    if (services_.wyxCores == nullptr || services_.debugBar == nullptr)
        return false;
    WyxCoresIf& cores = *services_.wyxCores;
    if (cores.IsWyxImageDeflated()) {
        prompt_.MessageBox("Cannot load a deflated Wyx firmware", ApplicationTitle, PromptButtons::Ok,
                           PromptIcon::Warning);
        return false;
    }
    const int slot = services_.debugBar->SelectedWyxCore();
    if (slot < 0 || slot >= CoreSlots)
        return false;
    const int core = FirstCoreNumber - slot;
    const uint32_t statusWord = StatusWordBase + static_cast<uint32_t>(core);
    const uint32_t programWord = ProgramWordBase + static_cast<uint32_t>(core);
    // A status that could not be read would look like a running core; the link has already
    // told the user why it failed.
    const uint32_t status = target->ReadMemoryWord(statusWord << 16);
    if (status == UnknownValue)
        return false;
    if ((status & CoreActiveBits) == CoreActiveBits) {
        prompt_.MessageBox("Wyx #" + std::to_string(core) + " is currently running\nPlease reset it first",
                           ApplicationTitle, PromptButtons::Ok, PromptIcon::Warning);
        return true;
    }
    if ((status & CoreActiveBits) != 0) {
        if (!target->WriteWyx(0, static_cast<uint16_t>(statusWord), CoreResetValue) ||
            !target->WriteWyx(0, static_cast<uint16_t>(statusWord), 0))
            return false;
        target->ReadMemoryWord(statusWord << 16);
    }

    WyxProgramImage program;
    if (!cores.FindSelectedWyxProgram(program) || program.length <= 0)
        return false;
    const int64_t byteCount = 2 * static_cast<int64_t>(program.length);
    if ((byteCount + 2) / 3 > MaxWyxWords)
        return false;
    prompt_.SetStatusText("Loading Target with Wyx program");
    auto finish = [this](bool result) {
        prompt_.SetProgressPosition(0);
        prompt_.SetStatusText("Ready");
        return result;
    };
    std::vector<uint16_t> words(static_cast<size_t>(program.length));
    if (!target->ReadMemoryBlock(program.start, program.length, words.data()))
        return finish(false);
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(byteCount) + 2);
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    bytes.resize(static_cast<size_t>((byteCount + 2) / 3 * 3), 0);
    prompt_.SetProgressRange(0, static_cast<int>(byteCount));
    for (int64_t at = 0; at < byteCount; at += 3) {
        const size_t i = static_cast<size_t>(at);
        const uint32_t value =
            bytes[i] | (static_cast<uint32_t>(bytes[i + 1]) << 8) | (static_cast<uint32_t>(bytes[i + 2]) << 16);
        if (!target->WriteWyx(static_cast<uint16_t>(at / 3), static_cast<uint16_t>(programWord), value))
            return finish(false);
        prompt_.SetProgressPosition(static_cast<int>(std::min(at + 3, byteCount)));
    }

    cores.AttachLoadedProgram(slot, program.name);
    ShowWyxLocation();
    if (services_.refreshDebugViews)
        services_.refreshDebugViews(true);
    cores.FillWyxCoreCombo();
    return finish(true);
}

bool CBuild::ShowWyxLocation() {
    const ITargetAccess* target = services_.target;
    if (target == nullptr || target->RunState() < ITargetAccess::RunStateHalted || services_.wyxCores == nullptr ||
        services_.views == nullptr)
        return true;
    WyxSlotPosition position;
    if (!services_.wyxCores->SelectedSlotPosition(position) || position.program.empty())
        return true;
    SourceViewIf& views = *services_.views;
    ActiveSourceView view;
    const bool listing = views.GetActiveSourceView(view) && view.listing;
    if (!listing && !views.OpenDocumentFile(position.sourceFile))
        return true;
    const int32_t line = listing ? position.listingLine : position.sourceLine;
    if (line < 0)
        return false;
    views.RefreshDebugMarkers();
    views.ShowLineCentered(line);
    return true;
}

} // namespace qor

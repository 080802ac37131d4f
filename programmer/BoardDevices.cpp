/*
 * Looks up the device a board names for a programming target and hands what it finds to the
 * matching driver of the set. SelectBoardDevices picks one of three helpers by target; each tests
 * for a missing name, then for a failed lookup, and sets the error text before returning false.
 * Drivers are called only after the lookup succeeds, so neither failure replaces an earlier
 * selection.
 */
#include "programmer/BoardDevices.h"

#include "common/TextHelpers.h"

namespace qor {
namespace {

namespace T = ProgrammingTarget;

// Matches a bare name or "maker:name", split at the first colon. "X:Y" needs an entry named Y
// whose manufacturer has the alias X; an entry without a manufacturer can match only a bare name.
bool NamesEntry(const FlashDeviceEntry& entry, std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return StrEqualNoCase(entry.name, text);
    if (!StrEqualNoCase(entry.name, text.substr(colon + 1)) || !entry.manufacturer)
        return false;
    for (const std::string& alias : entry.manufacturer->aliases)
        if (StrEqualNoCase(alias, text.substr(0, colon)))
            return true;
    return false;
}

bool SelectQspi(FlashDriverSet& set, const BoardDefinition& board, std::string& error) {
    // The QSPI port's device wins when the board names both; the multi-purpose one is used only
    // when the first is empty.
    const bool onQspiPort = !board.qspiDevice.empty();
    const std::string& name = onQspiPort ? board.qspiDevice : board.mpQspiDevice;
    if (name.empty()) {
        error = "Board " + board.name + " names no QSPI device";
        return false;
    }
    const FlashDeviceEntry* entry = set.Catalog().FindQspiDevice(name);
    if (!entry) {
        error = "Board " + board.name + ": no QSPI device " + name + " in the device descriptions";
        return false;
    }
    if (onQspiPort) {
        set.QspiDriver().SelectDevice(entry, board.dualQspi == BoardYesNo::Yes, board.qspiSingleBit == BoardYesNo::Yes);
        // The multi-purpose port is wired with one data line.
        set.MpQspiDriver().SelectDevice(entry, false, true);
    } else {
        const bool singleBit = board.mpQspiSingleBit == BoardYesNo::Yes;
        set.QspiDriver().SelectDevice(entry, false, singleBit);
        set.MpQspiDriver().SelectDevice(entry, false, singleBit);
    }
    return true;
}

bool SelectParallel(FlashDriverSet& set, const BoardDefinition& board, std::string& error) {
    // The first of the board's devices; the parallel driver identifies the part it finds.
    const std::string name = board.flashDevices.substr(0, board.flashDevices.find('/'));
    if (name.empty()) {
        error = "Board " + board.name + " names no parallel flash";
        return false;
    }
    const ParallelDeviceMatch match = set.Catalog().FindParallelDevice(name);
    // A miss shows as a null description, which must be ruled out before it is dereferenced below.
    if (!match.description) {
        error = "Board " + board.name + ": no parallel flash " + name + " in the device descriptions";
        return false;
    }
    set.ParallelDriver().UseDescription(*match.description);
    set.ParallelDriver().Select(match);
    return true;
}

bool SelectSerial(FlashDriverSet& set, const BoardDefinition& board, std::string& error) {
    if (board.serialDevice.empty()) {
        error = "Board " + board.name + " names no serial flash";
        return false;
    }
    for (const FlashDeviceEntry& entry : set.Catalog().Entries()) {
        // Testing the kind passes over an entry of another kind with the same name. The first
        // match ends the search, and SetDevice's result is returned even when it is false.
        if (entry.kind == FlashDeviceKind::Serial && NamesEntry(entry, board.serialDevice))
            return set.SerialDriver().SetDevice({board.serialEnablePins, board.serialDisablePins}, entry.serial,
                                                board.profile.Cpu(), error);
    }
    error = "Board " + board.name + ": no serial flash " + board.serialDevice + " in the device descriptions";
    return false;
}

} // namespace

bool SelectBoardDevices(FlashDriverSet& set, const BoardDefinition& board, int target, std::string& error) {
    switch (target) {
    case T::Qspi:
    case T::MpQspi:
        return SelectQspi(set, board, error);
    case T::EmbeddedParallel:
    case T::Parallel:
        return SelectParallel(set, board, error);
    case T::EmbeddedSerial:
    case T::Serial:
        return SelectSerial(set, board, error);
    // True here means nothing had to be selected; the drivers and the error text stay untouched.
    default:
        return true;
    }
}

} // namespace qor

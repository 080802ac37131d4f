/*
 * Detects a board in one pass: it scans the flash drivers, finds the chip, connects, probes the
 * memories, identifies each one again and hands the results to a BdlComposer. The order matters,
 * because probing needs both the connected context and a profile reset for the detected chip.
 * Failures leave through one helper that shows a box and returns null.
 */
#include "programmer/AutoDetectBoard.h"

#include "debug/link/MSComm.h"
#include "programmer/BdlFlashIf.h"
#include "programmer/BoardPinList.h"

#include <vector>

namespace qor {

std::unique_ptr<BdlComposer> AutoDetectBoard(const BoardDetectionInputs& inputs, FlashDriverSet& drivers) {
    MSComm& link = *inputs.link;
    PromptIf& frame = *inputs.frame;
    // endSession is false only for failures that come before the link is first used.
    const auto fail = [&](std::string_view text, bool endSession) -> std::unique_ptr<BdlComposer> {
        if (endSession)
            link.EndSession(false);
        frame.MessageBox(text, AutodetectCaption, PromptButtons::Ok, PromptIcon::Error);
        return nullptr;
    };
    if (inputs.driverFolder.empty())
        return fail("No Flash Device Drivers found", false);
    std::string error;
    if (!drivers.ScanTdfFolder(inputs.driverFolder, error))
        return fail(error, false);

    // Detection changes a copy, because the composer later compares the result with the untouched
    // project profile.
    TargetProfile profile = inputs.projectProfile;
    const CpuClass* chip = link.Chip().DetectTargetChip(inputs.comIf, inputs.port.port, inputs.port.highBaud);
    if (!chip)
        return fail("No CPU detected (or Security Fuse set)!", true);
    profile.cpu = chip;
    profile.ResetForChip(CodeMappingIntram);
    BdlFlashIf context(link, profile, frame, *inputs.comIf, inputs.port);
    if (!context.ConnectTarget())
        return fail("Can't connect target CPU!", true);

    DetectedMemoryList list;
    drivers.DetectMemories(context, profile, list);
    // Checked before the empty-list test, so that a dropped link is not reported as a board
    // without memories.
    if (!link.Linked())
        return fail("Connection to target CPU lost!", true);
    std::vector<uint16_t> pins;
    ParsePinList(pins, MultiPurposeDataFlashPins);
    std::string ignored;
    if (const FlashDeviceEntry* dataFlash = drivers.SerialDriver().Detect(context, drivers.Catalog(), pins, ignored))
        list.Add(MultiPurposeDataFlashName, BdlMultiPurposeQspi, dataFlash);
    if (list.Size() == 0)
        return fail("No non-volatile memories detected!", true);

    std::vector<BdlDevice> devices;
    for (const DetectedMemory& entry : list.Entries()) {
        context.Window().Select(entry.base);
        BdlDevice device{entry.base, entry.device, false, false, ""};
        if (!drivers.IdentifyAgain(context, profile, entry))
            continue; // a QSPI port that no longer answers is left out
        if (entry.device->kind == FlashDeviceKind::Qspi) {
            // One driver object can serve several entries, so its dual and single-bit state is
            // read right after this entry was identified again.
            const FlashDriverQSPI& driver =
                entry.base == BdlMultiPurposeQspi ? drivers.MpQspiDriver() : drivers.QspiDriver();
            device.dual = driver.Dual();
            device.singleBit = driver.SingleBit();
        } else if (entry.device->kind == FlashDeviceKind::Serial) {
            device.pins = MultiPurposeDataFlashPins;
        }
        devices.push_back(std::move(device));
    }
    context.Window().Restore();
    link.EndSession(false);
    auto composer = std::make_unique<BdlComposer>(profile, inputs.projectProfile, inputs.projectBoard);
    for (BdlDevice& device : devices)
        composer->AddDevice(std::move(device));
    return composer;
}

} // namespace qor

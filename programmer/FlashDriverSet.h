// What device programming works with for the length of a dialog or an operation: the device
// catalogue read from the driver folder (with the built-in ONFI entry of the NAND driver), one
// driver of each kind with its selection, the loaded image and the programming target; and the
// four user operations on them (ProgrammingEngine*.cpp).
//
// The user operations return false only when they refuse to start, with the reason in the error
// text or shown through the context's ShowMessage; once started they return true and the outcome
// is the last result line the context received. A failure is never followed by a success line.
#pragma once
#include "buildsys/ProgramImage.h"
#include "buildsys/QspiCatalog.h"
#include "common/TargetProfile.h"
#include "programmer/DetectedMemoryList.h"
#include "programmer/FlashDeviceCatalog.h"
#include "programmer/FlashDriverDF.h"
#include "programmer/FlashDriverNAND.h"
#include "programmer/FlashDriverQSPI.h"
#include "programmer/FlashDriverTDF.h"
#include "programmer/FlashImageRange.h"
#include "programmer/ProgrammingTarget.h"

#include <cstddef>
#include <span>
#include <string>

namespace qor {

class FlashDriverIf;

// What a pass of the loaded image does to the target.
enum class ImageOperation { Program, Verify };

class FlashDriverSet {
public:
    FlashDeviceCatalog& Catalog() { return catalog_; }
    const FlashDeviceCatalog& Catalog() const { return catalog_; }
    // The built-in NAND entry, once a folder was scanned.
    const FlashDeviceEntry* OnfiEntry() const { return onfi_; }

    // Reads every "*.TDF" file of the folder (any letter case), in the order of their names,
    // into the catalogue. A file that cannot be read or has errors adds its lines to `error`
    // ("Unable to read ...", "Error(s) in NAME:") and makes the result false; what could be read
    // stays in the catalogue. Remarks on devices that were entered (duplicates, deprecated keys)
    // go to `error` as "Warning(s) in NAME:" without failing the scan.
    bool ScanTdfFolder(const std::string& folder, std::string& error);

    // The QSPI device of `board` as the catalogue describes it, taken through a driver of its
    // own with the board's pair and single-bit settings. False with "Please select compatible
    // Board ..." or "Unable to retrieve Driver Parameters for ...".
    bool GetQspiDriverParameters(QspiDeviceParams& parameters, const BoardQspiSettings* board,
                                 std::string& error) const;

    FlashDriverTDF& ParallelDriver() { return parallel_; }
    FlashDriverDF& SerialDriver() { return serial_; }
    FlashDriverQSPI& QspiDriver() { return qspi_; }
    FlashDriverQSPI& MpQspiDriver() { return mpQspi_; }
    FlashDriverNAND& NandDriver() { return nand_; }

    // The loaded image; its end (one past the last word written) starts as its length.
    ProgramImage& Image() { return image_; }
    void ImageLoaded() {
        imageStart_ = 0;
        imageEnd_ = static_cast<size_t>(image_.Length());
    }
    size_t ImageStart() const { return imageStart_; }
    size_t ImageEnd() const { return imageEnd_; }
    // The dialog's "Total Size": the end is the start plus `words`, never past the image.
    void SetImageEnd(size_t end) { imageEnd_ = std::min(end, static_cast<size_t>(image_.Length())); }

    int Target() const { return target_; }
    void SetTarget(int target) { target_ = target; }

    bool ProgramDevice(FlashDriverIf& context, std::string& error);
    bool VerifyDevice(FlashDriverIf& context, std::string& error);
    bool BlankCheckDevice(FlashDriverIf& context);
    bool EraseDevice(FlashDriverIf& context);
    // The checks every operation starts with; connects the target, attaches the window at the
    // start address and takes the start offset. Refusals of the set's own checks are added to
    // `error`; a connection that failed has told the user already.
    bool CheckProgrammingTarget(FlashDriverIf& context, std::string& error, const char* progressText, bool checkSize);
    // The image from the window's address against the device the target writes ("Image too big
    // for ..."); the drivers have identified their devices.
    bool CheckImageFits(FlashDriverIf& context, std::string& error) const;

    // External memory detection (MemoryDetection.cpp). Probes every memory port of the connected
    // chip's family and appends what answers to `list`; the number of entries afterwards (0 when
    // the chip could not be connected). `profile` is the context's profile: the detection leaves
    // in it what it found (chip-select configuration, memory controller, port-1 flag, memory
    // kinds, port-B size code) and the chip's memory controller set up to match.
    int DetectMemories(FlashDriverIf& context, TargetProfile& profile, DetectedMemoryList& list);
    // The parallel flash answering at word address `address`, or null.
    const FlashDeviceEntry* ProbeParallelAt(FlashDriverIf& context, uint32_t address);
    // Detection, then the user's choice among several devices (DeviceChoice.cpp): the device,
    // or null when nothing answered or the choice was dismissed.
    const FlashDeviceEntry* SelectDetectedDevice(FlashDriverIf& context, TargetProfile& profile);
    // A detected entry identified once more where it sits (the window at its base): a QSPI
    // device reads its id again through its port's driver, quad first, then single-bit (false
    // when neither answers); a NAND device sets the profile's port-B size code.
    bool IdentifyAgain(FlashDriverIf& context, TargetProfile& profile, const DetectedMemory& entry);
    // The same over the QSPI ports of a Cxxx chip; null on other families.
    const FlashDeviceEntry* SelectQspiPortDevice(FlashDriverIf& context, bool dualAllowed, bool singleBit);

private:
    struct Run;
    void DetectCxxx(FlashDriverIf& context, TargetProfile& profile, DetectedMemoryList& list);
    void DetectB7x0(FlashDriverIf& context, TargetProfile& profile, DetectedMemoryList& list);
    // The memory controller set up for `profile`; false when an SDRAM on port A never got ready.
    bool SetUpMemoryController(FlashDriverIf& context, const TargetProfile& profile, uint16_t kept8);
    // Reads a QSPI id quad first, then single-bit, into the context's identification word.
    uint32_t ReadQspiId(FlashDriverIf& context, FlashDriverQSPI& driver, bool dualAllowed);
    // The same, answered by the catalogue's entry or null.
    const FlashDeviceEntry* ReadQspiEntry(FlashDriverIf& context, FlashDriverQSPI& driver, bool dualAllowed);
    // One pass of the image over the target: ProgramDevice and VerifyDevice differ only in the
    // operation, which each memory's step turns into its driver's write or check.
    bool PassImage(FlashDriverIf& context, std::string& error, ImageOperation operation);
    bool PassQoraFamilies(Run& run);
    bool PassTarget(Run& run, std::string& error);
    // The B7x0 split: embedded part and the low external window; false when a step failed.
    bool PassSplit(Run& run);
    // The words after the split (all of them without one) on the target's own memory.
    void PassRest(Run& run);
    bool PassEmbedded(Run& run);
    bool PassSerial(Run& run);
    bool PassExternalRam(Run& run);
    bool PassParallel(Run& run);
    template <typename Driver, typename Part>
    bool PassErasable(Run& run, int kind, Driver& driver, Part part);
    // The low window's words; programming erases the high window's words as well.
    bool PassLowWindowParallel(Run& run, uint32_t words);
    bool PassQspi(Run& run, FlashDriverQSPI& driver);
    // Programming only: the B7x0 configuration words before the pass (false: refused), the RAM
    // result and the security bit after it.
    bool ConfigureChip(Run& run, std::string& error);
    void FinishProgramming(Run& run);
    // Erase and blank check share their checks and the choice of the target's driver.
    bool WholeDevice(FlashDriverIf& context, bool erase);
    FlashImageRange Range() const { return {image_.Words(), imageStart_, imageEnd_}; }
    std::span<const uint16_t> Words() const { return Range().Words(); }
    uint32_t Remaining() const { return imageEnd_ > imageStart_ ? static_cast<uint32_t>(imageEnd_ - imageStart_) : 0; }

    FlashDeviceCatalog catalog_;
    const FlashDeviceEntry* onfi_ = nullptr;
    FlashDriverTDF parallel_;
    FlashDriverDF serial_;
    FlashDriverQSPI qspi_;
    FlashDriverQSPI mpQspi_;
    FlashDriverNAND nand_;
    ProgramImage image_;
    size_t imageStart_ = 0;
    size_t imageEnd_ = 0;
    int target_ = ProgrammingTarget::None;
};

} // namespace qor

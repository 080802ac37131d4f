#include "programmer/CacheFlashProgramming.h"

#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"
#include "programmer/BoardDevices.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammerQspiCatalog.h"

namespace qor {
namespace {

constexpr uint32_t FlashWindow = 0x80000000;
constexpr uint32_t BankMask = 0xF0000;
constexpr uint8_t QspiControllerRegisters = 100;

// The debug session's context that keeps the result line, so a failure can be told.
class CacheFlashIf : public FlashDebugIf {
public:
    using FlashDebugIf::FlashDebugIf;
    void SetOperationState(std::string_view text) override { result_ = text; }
    const std::string& Result() const { return result_; }

private:
    std::string result_;
};

// Whether the flash holds the image: its length at bank + 1 (low word first) is the image's,
// and the sum of the whole region, computed on the chip by the block driver, is the image's.
// A few sample words would take an image of the same length that was changed inside for the
// one in place, and the debugger would then run code that is not the project's.
bool ImageInPlace(FlashDriverIf& context, const ProgramImage& image, uint32_t startAddress) {
    const std::span<const uint16_t> words = image.Words();
    if (words.size() < 3)
        return false;
    MSComm& link = context.Link();
    const uint32_t bank = startAddress & BankMask;
    const uint32_t low = link.ReadXtMemAt((bank + 1) | FlashWindow);
    const uint32_t high = link.ReadXtMemAt((bank + 2) | FlashWindow);
    if (low > 0xFFFF || high > 0xFFFF || (low | high << 16) != words.size())
        return false;
    std::string ignored;
    QuickSum sum;
    if (!context.UploadTargetDriver(ignored) ||
        !context.TargetChecksum(sum, bank | FlashWindow, static_cast<uint32_t>(words.size())))
        return false;
    return sum == HostQuickSum({}, words.data(), words.size());
}

} // namespace

bool ProgramCacheFlash(const CacheFlashRequest& request, std::string& error) {
    const BoardDefinition* board = request.board;
    if (!board) {
        error = "Debugging of QORCxxx CACHE Project requires proper Board Selection in Settings Dialog";
        return false;
    }
    FlashDriverSet drivers;
    if (request.driverFolder.empty()) {
        error = "No Flash Device Drivers found";
        return false;
    }
    if (!drivers.ScanTdfFolder(request.driverFolder, error) && !drivers.OnfiEntry())
        return false;
    error.clear();
    if (!request.image || request.image->Length() == 0) {
        error = "No file selected";
        return false;
    }
    MSComm& link = *request.link;
    const ProgramImage& image = *request.image;
    const TargetProfile profile = request.profile;
    CacheFlashIf context(link, profile, *request.frame, *request.comIf, request.port, image.Base());
    context.Window().Attach(context);
    context.Window().Select(image.Base());
    if (!context.ConnectTarget()) {
        error = "Unable to connect with Board!";
        return false;
    }
    if (profile.kindB == MemoryKind::QspiNor) {
        ProgrammerQspiCatalog own(drivers);
        QspiCatalogIf& catalog = request.catalog ? *request.catalog : own;
        const BoardQspiSettings settings = board->QspiSettings();
        std::shared_ptr<const QspiDeviceDescription> device = catalog.GetQspiDriverParameters(settings, error);
        if (!device)
            return false;
        if (request.access && request.catalog) {
            request.access->SetQspiDevice(device, settings.dualQspi, settings.qspiSingleBit, request.catalog);
            request.access->ConfigureQspiController(QspiControllerRegisters);
        }
    }
    if (ImageInPlace(context, image, request.startAddress) &&
        request.frame->MessageBox(FirmwareInPlaceQuestion, FirmwareInPlaceCaption, PromptButtons::YesNoDefaultNo,
                                  PromptIcon::Question) != PromptYes)
        return true;

    request.frame->SetStatusText("Preparing Flash Programming...");
    const std::string deviceName = board->CacheFlashDevice();
    if (!board->qspiDevice.empty()) {
        context.Window().Select(FlashWindow);
        const bool dual = board->dualQspi == BoardYesNo::Yes;
        const bool singleBit = board->qspiSingleBit == BoardYesNo::Yes;
        FlashDriverQSPI& qspi = drivers.QspiDriver();
        const uint32_t id = qspi.ReadDeviceId(context, dual, singleBit);
        const FlashDeviceEntry* entry = id != 0 ? drivers.Catalog().FindQspiDeviceById(id, context.IdBytes()) : nullptr;
        if (!entry) {
            error = "Unable to detect QSPI Flash " + deviceName;
            return false;
        }
        qspi.SelectDevice(entry, dual, singleBit);
        drivers.SetTarget(ProgrammingTarget::Qspi);
    } else {
        std::string ignored;
        if (deviceName.empty() || !SelectBoardDevices(drivers, *board, ProgrammingTarget::Parallel, ignored)) {
            error = "No Driver loaded for " + deviceName;
            return false;
        }
        drivers.SetTarget(ProgrammingTarget::Parallel);
    }
    context.Window().Select(image.Base());
    request.frame->SetStatusText("Programming external Flash (" + deviceName + ")");
    drivers.Image().CopyFrom(image);
    drivers.ImageLoaded();
    if (!drivers.ProgramDevice(context, error))
        return false;
    // The engine has started: only a result line of success means the image is in the flash.
    if (!IsSuccessfulFlashResult(context.StatusCode(), context.CustomStatus())) {
        error = context.Result();
        return false;
    }
    return true;
}

} // namespace qor

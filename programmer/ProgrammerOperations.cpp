// The dialog's operations: the four engine operations with the serial pins and, for encrypted
// firmware on a Cxxx, the key checks before them; Auto Select; and the dialog's connection to
// the target with its keep-alive, the secured-chip erase and the reconnect timer.
#include "common/ChipClasses.h"
#include "common/KeyCheckValue.h"
#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "programmer/BoardPinList.h"
#include "programmer/FirmwareKeyCheck.h"
#include "programmer/FlashIf.h"
#include "programmer/ProgrammerModel.h"

#include <cstdio>

namespace qor {
namespace {

// The value read from here is thrown away; the read only makes the link notice a chip that no
// longer answers.
constexpr uint16_t KeepAliveIram = 85;
constexpr size_t PinTextLimit = 1023;

// High half, colon, low half, each as four hex digits: 0x0001227E gives "0001:227E".
std::string IdentificationText(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", word >> 16, word & 0xFFFF);
    return text;
}

} // namespace

void ProgrammerModel::SetResult(std::string text, int colour) {
    result_ = std::move(text);
    resultColour_ = colour;
}

void ProgrammerModel::SetStatus(std::string text) {
    status_ = std::move(text);
}

// ConnectTarget and ReconnectTick both connect through here, with the port settings and profile of
// that moment. The fast baud rate is set first, and to 0 when high baud is off, so that an earlier
// choice does not linger.
int ProgrammerModel::ConnectChip() {
    const FlashDebugPort& port = inputs_.port;
    Link().SetFastBaud(port.highBaud ? ProgrammerFastBaud : 0);
    return Link().ConnectChip(&comIf_, port.port, port.highBaud, profile_, port.linkOptions,
                              MSComm::CacheSetupResource);
}

// Keeps a live link after a keep-alive read, otherwise connects anew and starts the reconnect
// timer on success. AutoSelect sets reconnect_ to force a new connection even while the link is
// up. A port that cannot be opened, a declined erase and a failed connect after an erase return
// false without a message here.
bool ProgrammerModel::ConnectTarget(ProgrammerViewIf& view) {
    MSComm& link = Link();
    if (link.Linked() && !reconnect_) {
        link.ReadIram(KeepAliveIram);
        // Asked again because the read itself may have found the link dead; then a full connect
        // follows.
        if (link.Linked())
            return true;
    }
    reconnect_ = false;
    // Stopped before the connection attempts and message boxes below, so that ReconnectTick does
    // not start a connection of its own in between.
    timers_.KillTimer(this, ReconnectTimer);
    const int family = profile_.Cpu().familyCode;
    // Set before ConnectChip, which hands profile_ to the link.
    if (family == FamilyCodeA43x || family >= FamilyCodeB6xx)
        profile_.codeMapping = CodeMappingIntram;
    const auto connected = [this] {
        timers_.SetTimer(this, ReconnectTimer, ReconnectMs, [this] { ReconnectTick(); });
        return true;
    };
    const int result = ConnectChip();
    if (result == MSComm::LinkOk)
        return connected();
    if (result == MSComm::ErrorOpenPort)
        return false;
    // A B7x0 that does not acknowledge may be secured, so an erase is offered. The chip is then
    // connected once more, with no second offer.
    if (result == MSComm::ErrorNoAck && family == FamilyCodeB7x0) {
        if (view.MessageBox("Cannot init target, security bit may be set.\nTry to erase?", ProgrammerCaption,
                            PromptButtons::YesNo) != PromptYes)
            return false;
        if (!link.Startup().EraseSecuredChip()) {
            view.MessageBox("Could not erase, please check connection", ProgrammerCaption, PromptButtons::Ok);
            return false;
        }
        return ConnectChip() == MSComm::LinkOk && connected();
    }
    view.MessageBox(MSComm::ErrorText(result), ProgrammerCaption, PromptButtons::Ok);
    return false;
}

// Does nothing while the link is up. Once it is down, one attempt is made: success starts the
// timer again, failure leaves it off until ConnectTarget succeeds, so the user gets one message
// instead of one per period.
void ProgrammerModel::ReconnectTick() {
    if (Link().Linked())
        return;
    timers_.KillTimer(this, ReconnectTimer);
    if (ConnectChip() != MSComm::LinkOk)
        Box("Cannot initialize target board", ProgrammerCaption, PromptButtons::Ok);
    else
        timers_.SetTimer(this, ReconnectTimer, ReconnectMs, [this] { ReconnectTick(); });
}

// True at once for targets that use no serial flash. The enable list is required, the disable list
// may be empty, and the driver receives the pins only after both have passed.
bool ProgrammerModel::PrepareSerialPins() {
    const int target = engine_.Target();
    if (target != ProgrammingTarget::EmbeddedSerial && target != ProgrammingTarget::Serial)
        return true;
    SerialPinLists pins;
    if (serialEnable_.size() > PinTextLimit || !ParsePinList(pins.enable, serialEnable_) || pins.enable.empty()) {
        Box("Enable Bits undefined or syntax error!", ProgrammerCaption, PromptButtons::Ok);
        return false;
    }
    if (!serialDisable_.empty() &&
        (serialDisable_.size() > PinTextLimit || !ParsePinList(pins.disable, serialDisable_))) {
        Box("Unable to parse Disable Bits!", ProgrammerCaption, PromptButtons::Ok);
        return false;
    }
    std::string error;
    if (!engine_.SerialDriver().SetDevice(pins, serialParams_, profile_.Cpu(), error)) {
        Box(error, ProgrammerCaption, PromptButtons::Ok);
        return false;
    }
    return true;
}

// First tries the project key against the image, which needs no chip, then compares it with the
// key in the chip's fuses. The user may override either finding, but not a failed connection.
// False makes Program stop before ProgramDevice.
bool ProgrammerModel::CheckFirmwareKey(FlashDriverIf& context) {
    std::string messages;
    const bool nandBoot = engine_.Target() == ProgrammingTarget::Nand;
    if (!CheckFirmwareAesKey(inputs_.key, engine_.Image().Words(), nandBoot, messages,
                             static_cast<uint32_t>(StartAddress())) &&
        Box(messages + "\r\nProgram anyway?", "Invalid Encryption", PromptButtons::YesNo) != PromptYes)
        return false;
    if (!context.ConnectTarget()) {
        Box("Unable to connect target", "Fatal error", PromptButtons::Ok);
        return false;
    }
    std::array<uint16_t, monitor::SessionKeyWords> fuses{};
    Link().Commands().ReadFuseKey(fuses);
    // Word i of the fuses holds key bytes 14 - 2i (high) and 15 - 2i (low).
    std::array<uint8_t, 16> chip{};
    for (size_t i = 0; i < fuses.size(); ++i) {
        // The words run backwards through the key, high byte first: 0xABCD in word 0 gives
        // chip[14] = 0xAB and chip[15] = 0xCD.
        chip[14 - 2 * i] = static_cast<uint8_t>(fuses[i] >> 8);
        chip[15 - 2 * i] = static_cast<uint8_t>(fuses[i]);
    }
    fuses.fill(0);
    const std::array<uint8_t, 16>& project = inputs_.key.Bytes();
    bool proceed = true;
    if (chip != project) {
        // Keys are named by their check values only; a secured project key not even so.
        std::string text =
            "Programmed AES Key (" + KeyCheckValueText(chip) + ")\r\ndoes not match\r\nKey in Project Settings";
        if (!inputs_.keySecured)
            text += " (" + KeyCheckValueText(project) + ")";
        text += "\r\nSecured binary will not run until keys match (use ProgQor to program AES fuses).\r\n"
                "Do you want to program this image anyway?";
        proceed = Box(text, "AES Key Mismatch", PromptButtons::YesNo) == PromptYes;
    }
    chip.fill(0);
    return proceed;
}

template <typename Operation>
void ProgrammerModel::RunOperation(Operation operation) {
    // Without a view or a link the operation is silently skipped. The context lives for this one
    // call, and its window is set to the start address before the operation runs.
    if (!view_ || !inputs_.link)
        return;
    FlashIf context(*this, *view_);
    context.Window().Select(static_cast<uint32_t>(StartAddress()));
    operation(context);
}

void ProgrammerModel::Program() {
    if (!PrepareSerialPins())
        return;
    RunOperation([this](FlashIf& context) {
        if (profile_.IsCxxx() && engine_.Image().Kind() == ImageKind::EncryptedFirmware && !CheckFirmwareKey(context))
            return;
        std::string error;
        if (!engine_.ProgramDevice(context, error))
            Box(error, ProgrammerCaption, PromptButtons::Ok);
    });
}

void ProgrammerModel::Verify() {
    if (!PrepareSerialPins())
        return;
    RunOperation([this](FlashIf& context) {
        std::string error;
        if (!engine_.VerifyDevice(context, error))
            Box(error, ProgrammerCaption, PromptButtons::Ok);
    });
}

void ProgrammerModel::BlankCheck() {
    if (!PrepareSerialPins())
        return;
    RunOperation([this](FlashIf& context) { engine_.BlankCheckDevice(context); });
}

void ProgrammerModel::Erase() {
    if (!PrepareSerialPins())
        return;
    RunOperation([this](FlashIf& context) { engine_.EraseDevice(context); });
}

// Detects the flash device, through the QSPI port or the general detection as type_ says, then
// moves the dialog's choices to it. When no driver matches, the choices stay as they were, but the
// next ConnectTarget still connects anew.
void ProgrammerModel::AutoSelect() {
    if (!view_ || !inputs_.link)
        return;
    const FlashDeviceEntry* device = nullptr;
    uint32_t id = 0;
    {
        FlashIf context(*this, *view_);
        device = type_ == ProgrammerMemory::Qspi ? engine_.SelectQspiPortDevice(context, true, false)
                                                 : engine_.SelectDetectedDevice(context, profile_);
        id = context.IdentificationWord();
    }
    // The detection set up the chip's memory controller for its probes.
    reconnect_ = true;
    if (Link().Linked())
        idText_ = IdentificationText(id);
    if (!device) {
        Box("No matching driver available for\r\n(Manufacturer/Device): " + IdentificationText(id), ProgrammerCaption,
            PromptButtons::Ok);
        return;
    }
    const ProgramImage& image = engine_.Image();
    if (image.Length() > 0 && image.Kind() != ImageKind::RawData)
        ShowStartAddress(image.StartValue() + static_cast<uint32_t>(StartAddress()));
    const std::string manufacturer = device->manufacturer ? device->manufacturer->Name() : "";
    for (size_t i = 0; i < manufacturers_.size(); ++i) {
        if (manufacturers_[i] == manufacturer)
            ChooseManufacturer(static_cast<int>(i));
    }
    // Manufacturers are matched by name but devices by pointer, so devices_ has to hold the
    // engine's own entries.
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i] == device)
            ChooseDevice(static_cast<int>(i));
    }
    SelectDefaultDestination();
}

} // namespace qor

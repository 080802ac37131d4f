/*
 * Programs, verifies, blank-checks and erases DataFlash and SPI EEPROM parts on the target's SPI
 * port. Short commands such as identification, status and erase are sent byte by byte through
 * register accesses over the link, while page programming, page reading, sums and blank checks run
 * in a driver uploaded to the target. `SetDevice` must have succeeded first. Every operation then
 * goes through `Prepare`, which chooses the controller, sets the pins, checks the part, works out
 * the page geometry and uploads the driver; the later steps rely on those members. Outcomes go to
 * the caller's context as result, error address and values.
 */
#include "programmer/FlashDriverDF.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/LinkDeadline.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashResult.h"
#include "programmer/TargetDriverCalls.h"
#include "programmer/TargetDriverImage.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace qor {
namespace {

namespace td = targetdriver;

constexpr const char* AlertCaption = "Dataflash-Driver Alert";
constexpr uint8_t ReadId = 0x9F;
constexpr uint8_t ReadStatus = 0xD7;
constexpr uint8_t PageErase = 0x81;
constexpr std::array<uint8_t, 4> BinaryPages = {0x3D, 0x2A, 0x80, 0xA6};
constexpr std::array<uint8_t, 4> DataFlashChipErase = {0xC7, 0x94, 0x80, 0x9A};
constexpr size_t IdWords = 5;
constexpr uint16_t DataFlashStatusReady = 0x8000; // status word: ready in the first byte's bit 7
constexpr uint16_t StatusBinary = 0x0100;         // status word: pages of a power of two
constexpr uint32_t PollReady = 0x80;              // status byte of the erase poll
constexpr auto PollInterval = std::chrono::milliseconds(2);
constexpr uint32_t CompareWords = 128;
// Words of whole pages the driver programs per call from its buffer.
constexpr uint32_t ProgramRunWords = 4096;
// Parameter block words (counted from the tag at internal RAM 64).
constexpr size_t SpiRegisterWord = 3, CxxxWord = 4, TypeWord = 8, AddressBytesWord = 9, SizeWord = 10,
                 PageWordsWord = 12, ControlWord = 13, PageShiftWord = 14, PinCountWord = 15, FirstPinWord = 16;

// Registers and memory words are 16 bits wide, so a larger value from a link read cannot be data
// and stands for a failed read.
bool Failed(uint32_t value) {
    return value > 0xFFFF;
}

void Pause() {
    std::this_thread::sleep_for(PollInterval);
}

// Pins that differ only in their levels are the same pin.
bool SamePin(const SerialPin& a, const SerialPin& b) {
    // Just the select pair is compared without its levels; the prepare and direction pairs have to
    // be equal in full.
    const uint16_t levels = SerialPinBits::Value | SerialPinBits::Idle;
    return a.prepare == b.prepare && a.direction == b.direction && a.select.reg == b.select.reg &&
           (a.select.bits & ~levels) == (b.select.bits & ~levels);
}

} // namespace

// Decodes the enable codes into `pins_`, then lets the disable codes change the idle levels. After
// an error the pin list is empty and the driver is not configured, so no half-built list can be
// used by a later operation.
bool FlashDriverDF::SetDevice(const SerialPinLists& pins, const SerialDeviceParams& device, const CpuClass& chip,
                              std::string& error) {
    Clear();
    // `Prepare` writes four words per pin into a parameter array of fixed size, so the number of
    // pins has to be bounded here.
    if (pins.enable.size() > MaxPins || pins.disable.size() > MaxPins) {
        error += "Too many Ports in Enable- or Disable-List";
        return false;
    }
    device_ = device;
    for (uint16_t code : pins.enable) {
        SerialPin pin;
        if (!DecodeSerialPin(chip, code, pin, error)) {
            Clear();
            return false;
        }
        // A pin selecting low is driven high while not selected.
        if (!(code & SerialPinKind::LevelHigh))
            pin.select.bits |= SerialPinBits::Idle;
        pins_.push_back(pin);
    }
    for (uint16_t code : pins.disable) {
        SerialPin pin;
        if (!DecodeSerialPin(chip, code, pin, error)) {
            Clear();
            return false;
        }
        // A disable code adds no pin, it sets the idle level of one already listed. A pin enabled
        // low starts with idle high; a disable code for the same pin without `LevelHigh` turns its
        // idle level low as well.
        auto match = std::find_if(pins_.begin(), pins_.end(), [&](const SerialPin& p) { return SamePin(p, pin); });
        if (match == pins_.end()) {
            error += "Some Port in Disable-List not in Enable-List";
            Clear();
            return false;
        }
        if (code & SerialPinKind::LevelHigh)
            match->select.bits |= SerialPinBits::Idle;
        else
            match->select.bits &= static_cast<uint16_t>(~SerialPinBits::Idle);
    }
    SetConfigured(true);
    return true;
}

// Type 0 is neither kind of DataFlash, so `Erase` refuses after this, and `Prepare` stops at the
// configured flag.
void FlashDriverDF::Clear() {
    pins_.clear();
    device_.type = 0;
    SetConfigured(false);
}

// The part's address has the page number above the offset bits. With pages of 132 words and a
// shift of 9, word 264 is page 2 and gives 1024. The offset inside the page is dropped, so callers
// pass page starts.
uint32_t FlashDriverDF::PageAddress(uint32_t word) const {
    return (word / pageWords_) << pageShift_;
}

// Leads from a page start back to its word: with the same geometry 1024 gives 2 * 132 = 264.
uint32_t FlashDriverDF::WordAddress(uint32_t page) const {
    return (page & ((1u << pageShift_) - 1)) + (page >> pageShift_) * pageWords_;
}

// The shift is the smallest whose power of two holds a page: 264 bytes give 132 words and shift 9,
// 256 bytes give 128 words and shift 8. A size of 0 is raised to one byte and one word, so the
// divisions by `pageWords_` have a divisor. The 64-bit shift keeps the loop defined for sizes
// above 2^31.
void FlashDriverDF::ComputePages(uint32_t pageBytes) {
    pageBytes_ = std::max<uint32_t>(pageBytes, 1);
    pageWords_ = std::max<uint32_t>(pageBytes_ / 2, 1);
    pageShift_ = 1;
    if (pageBytes_ > 2) {
        pageShift_ = 2;
        while ((uint64_t{1} << pageShift_) < pageBytes_)
            ++pageShift_;
    }
}

// Sets the register number, the family flag and the control bits that `SendByte` and the receive
// methods combine, so it has to run before any of them. While identifying, the part is still
// unknown and the value for slow parts is taken whatever the device description says.
bool FlashDriverDF::ChooseController(FlashDriverIf& context, bool identifying, std::string& error) {
    const int family = context.Family();
    if (family == FamilyCodeB6xx) {
        spiRegister_ = 16;
    } else if (family == FamilyCodeA43x || family == FamilyCodeB7x0 || family == FamilyCodeCxxx) {
        spiRegister_ = 28;
    } else {
        error += "Unsupported Chip " + context.Profile().Cpu().name;
        return false;
    }
    cxxx_ = family == FamilyCodeCxxx;
    const bool slow = identifying || device_.slow;
    control_ = cxxx_ ? (slow ? 100 : 200) : (slow ? 160 : 252);
    return true;
}

// Changes one bit of a register by reading, altering and writing it back: 0x0011 with bit 4 driven
// low becomes 0x0001. Numbers up to 0xFF are I/O registers, larger ones are memory addresses. A
// pair marked `NoRead` starts from 0, so its other bits are written as 0. An unused pair counts as
// done.
bool FlashDriverDF::SetPair(FlashDriverIf& context, const SerialPinPair& pair, bool high) {
    if (!pair.Used())
        return true;
    MSComm& link = context.Link();
    uint32_t value = 0;
    if (!(pair.bits & SerialPinBits::NoRead)) {
        value = pair.reg <= 0xFF ? link.ReadIo(static_cast<uint8_t>(pair.reg)) : link.ReadXtMemAt(pair.reg);
        if (Failed(value))
            return false;
    }
    const uint32_t bit = 1u << pair.Bit();
    value = high ? value | bit : value & ~bit;
    return pair.reg <= 0xFF ? link.WriteIo(static_cast<uint8_t>(pair.reg), static_cast<uint16_t>(value))
                            : link.WriteWord(pair.reg, static_cast<uint16_t>(value));
}

// Leaves the pins at their idle level, so the part is not selected when the first command begins.
// It takes the list as a parameter, while `Select` works on `pins_`; a caller with other pins must
// put them there too.
bool FlashDriverDF::PreparePins(FlashDriverIf& context, const std::vector<SerialPin>& pins) {
    for (const SerialPin& pin : pins) {
        if (!SetPair(context, pin.prepare, pin.prepare.bits & SerialPinBits::Value) ||
            !SetPair(context, pin.direction, pin.direction.bits & SerialPinBits::Value) ||
            !SetPair(context, pin.select, pin.select.bits & SerialPinBits::Idle))
            return false;
    }
    return true;
}

// A command to the part lies between a call with true and one with false. Releasing the pins ends
// the command, and for an erase it is the moment the part starts working.
bool FlashDriverDF::Select(FlashDriverIf& context, bool selected) {
    for (const SerialPin& pin : pins_) {
        const uint16_t level = selected ? SerialPinBits::Value : SerialPinBits::Idle;
        if (!SetPair(context, pin.select, pin.select.bits & level))
            return false;
    }
    return true;
}

// The byte travels in the upper half of the data register: 0x9F is written as 0x9F00. The control
// register is written first, since its low bits choose between sending and the two ways of
// receiving.
bool FlashDriverDF::SendByte(FlashDriverIf& context, uint8_t byte) {
    MSComm& link = context.Link();
    return link.WriteIo(spiRegister_, static_cast<uint16_t>(control_ | (cxxx_ ? 0x8700 : 2))) &&
           link.WriteIo(static_cast<uint8_t>(spiRegister_ + 1), static_cast<uint16_t>(byte << 8));
}

// Puts the port into its receiving mode before reading the data register. Whichever access fails,
// the answer is `UnknownValue`, so callers have one value to test.
uint32_t FlashDriverDF::ReceiveWord(FlashDriverIf& context) {
    MSComm& link = context.Link();
    if (!link.WriteIo(spiRegister_, static_cast<uint16_t>(control_ | (cxxx_ ? 0x9F00 : 1))))
        return UnknownValue;
    const uint32_t word = link.ReadIo(static_cast<uint8_t>(spiRegister_ + 1));
    return Failed(word) ? UnknownValue : word;
}

// The erase poll's receive takes one byte; its ready bit is bit 7.
uint32_t FlashDriverDF::ReceiveStatus(FlashDriverIf& context) {
    // The part repeats its status while it stays selected, so the erase loops send the status
    // command once and then call this again and again.
    MSComm& link = context.Link();
    if (!link.WriteIo(spiRegister_, static_cast<uint16_t>(control_ | (cxxx_ ? 0x9700 : 3))))
        return UnknownValue;
    const uint32_t byte = link.ReadIo(static_cast<uint8_t>(spiRegister_ + 1));
    return Failed(byte) ? UnknownValue : byte & 0xFF;
}

// Expects the controller chosen and the pins prepared. `words` is complete only when the answer is
// true; after a failure it may hold fewer words, so callers test the answer before they index it.
bool FlashDriverDF::Identify(FlashDriverIf& context, std::vector<uint16_t>& words) {
    words.clear();
    MSComm& link = context.Link();
    if (cxxx_) {
        // Sets bit 4 and clears bit 5 of the register and keeps its other bits: 0x0023 becomes
        // 0x0013.
        const uint32_t io11 = link.ReadIo(11);
        if (Failed(io11) || !link.WriteIo(11, static_cast<uint16_t>((io11 & ~0x20u) | 0x10)))
            return false;
    }
    if (!Select(context, true) || !SendByte(context, ReadId))
        return false;
    for (size_t i = 0; i < IdWords; ++i) {
        const uint32_t word = ReceiveWord(context);
        if (word == UnknownValue)
            return false;
        words.push_back(static_cast<uint16_t>(word));
    }
    return Select(context, false);
}

// Finds the catalogue entry of the connected part without needing a configured device. Given
// enable codes replace `pins_` for the time of the reading, because `Select` uses that member;
// without them the configured pins serve. A part that answers but is not listed gives null with no
// error text added, whereas a failed reading adds one.
const FlashDeviceEntry* FlashDriverDF::Detect(FlashDriverIf& context, const FlashDeviceCatalog& catalog,
                                              const std::optional<std::vector<uint16_t>>& enableCodes,
                                              std::string& error) {
    if (!ChooseController(context, true, error))
        return nullptr;
    std::vector<SerialPin> saved = pins_;
    if (enableCodes) {
        pins_.clear();
        for (uint16_t code : *enableCodes) {
            SerialPin pin;
            if (!DecodeSerialPin(context.Profile().Cpu(), code, pin, error)) {
                pins_ = std::move(saved);
                return nullptr;
            }
            if (!(code & SerialPinKind::LevelHigh))
                pin.select.bits |= SerialPinBits::Idle;
            pins_.push_back(pin);
        }
    }
    std::vector<uint16_t> words;
    const bool read = PreparePins(context, pins_) && Identify(context, words);
    // Put back before the reading is judged, so the exits below leave the configured pins in
    // place.
    pins_ = std::move(saved);
    // A line nobody drives tends to read the same value over and over, so all zeros, all ones or
    // two equal words count as no part. `read` comes first because after a failure `words` may be
    // empty.
    if (!read || words[0] == 0 || words[0] == 0xFFFF || words[0] == words[1]) {
        error += "Unable to detect DataFlash";
        return nullptr;
    }
    for (const FlashDeviceEntry& entry : catalog.Entries()) {
        // Entries without an id hold 0, and 0 was refused above, so they cannot match here.
        if (entry.kind == FlashDeviceKind::Serial && entry.serial.deviceId == words[0])
            return &entry;
    }
    return nullptr;
}

// Runs at the start of each operation, so pins, page geometry and the uploaded driver fit the
// device now set. It can answer false with `error` empty: then the user has already been told, and
// `PrepareOrReport` shows nothing more.
bool FlashDriverDF::Prepare(FlashDriverIf& context, std::string& error) {
    if (!Configured()) {
        error += "No Serial Flash Driver Loaded";
        return false;
    }
    if (!ChooseController(context, false, error) ||
        !LoadDriverImage(context.DriverImage(), td::DataFlashImage, error, context.TargetImageLookup()))
        return false;
    if (!PreparePins(context, pins_)) {
        error += "Unable to prepare the select pins";
        return false;
    }
    uint32_t pageBytes = device_.pageSize;
    if (device_.type == SerialDeviceType::DataFlash) {
        std::vector<uint16_t> words;
        const bool read = Identify(context, words);
        // The same test as in `Detect`, but here the user may go on without an identification, and
        // then the id comparison below is skipped.
        if (!read || words[0] == 0 || words[0] == 0xFFFF || words[0] == words[1]) {
            const int answer = context.ShowMessage("Unable to detect DataFlash (can safely be ignored on older chip "
                                                   "without Manufacturer and Device Read)!!!\r\nPress OK to ignore.",
                                                   AlertCaption, FlashBox::OkCancel);
            if (answer != FlashBox::IdOk) {
                context.ReportText("Unable to detect DataFlash");
                return false;
            }
        } else if (device_.deviceId != 0 && words[0] != device_.deviceId) {
            // Another part answers: its pages and size are not the chosen description's, and
            // programming it would write at the wrong places. Detect tells the part by the same word.
            error += "DeviceID Mismatch:, read " + HexMinWidth(words[0], 4) + ",\r\nexpected " +
                     HexMinWidth(device_.deviceId, 4);
            return false;
        }
    }
    // The page size the part uses now, on every chip: a part switched to binary pages has pages
    // of 256 bytes, and addressing it by the description's 264 would write at the wrong places.
    if (device_.type == SerialDeviceType::DataFlash) {
        uint32_t status = UnknownValue;
        if (Select(context, true) && SendByte(context, ReadStatus))
            status = ReceiveWord(context);
        if (status == UnknownValue || !Select(context, false)) {
            error += "Unable to read the DataFlash status";
            return false;
        }
        // The page size bit is used only after the part reports ready. A status of 0x8100 means
        // ready with binary pages.
        if (!(status & DataFlashStatusReady)) {
            error += "Device busy!";
            return false;
        }
        // Clearing the low eight bits turns 264 into 256 and 528 into 512, and leaves a binary
        // size as it is. For standard pages the switch is offered on the Cxxx family; the other
        // families go on with the description's size.
        if (status & StatusBinary)
            pageBytes &= ~0xFFu;
        else if (cxxx_ && !SwitchPageSize(context))
            return false;
    }
    // Must follow the status reading, which may have changed `pageBytes`, and precede the
    // parameter block, which carries the page words and the shift to the target.
    ComputePages(pageBytes);
    const TargetDriverImage& image = context.DriverImage();
    // Checked before the upload, so a driver with another parameter layout does not reach the
    // target.
    if (image.Word(td::CompatibilityWord) != td::Compatibility) {
        error += "Incompatible Driver";
        return false;
    }
    std::array<uint16_t, td::DataFlashBlockWords - 3> parameters{};
    // Lets the code use the block's own numbering: word 12 is array element 9. Words not set below
    // stay 0.
    auto word = [&](size_t index) -> uint16_t& { return parameters[index - 3]; };
    word(SpiRegisterWord) = spiRegister_;
    word(CxxxWord) = cxxx_ ? 1 : 0;
    word(TypeWord) = static_cast<uint16_t>(device_.type);
    word(AddressBytesWord) = static_cast<uint16_t>(device_.addressBytes);
    const uint32_t sizeWords = static_cast<uint32_t>(device_.deviceSize / 2);
    // The 32-bit size goes as two words, the low one first: 0x210000 words become 0x0000 and
    // 0x0021.
    word(SizeWord) = static_cast<uint16_t>(sizeWords);
    word(SizeWord + 1) = static_cast<uint16_t>(sizeWords >> 16);
    word(PageWordsWord) = static_cast<uint16_t>(pageWords_);
    word(ControlWord) = control_;
    word(PageShiftWord) = static_cast<uint16_t>(pageShift_);
    word(PinCountWord) = static_cast<uint16_t>(pins_.size());
    for (size_t i = 0; i < pins_.size(); ++i) {
        // Each pin takes four words, so the second pin begins at word 20. The register's low and
        // high halves and the bits fill three; the fourth stays 0.
        const size_t at = FirstPinWord + 4 * i;
        word(at) = static_cast<uint16_t>(pins_[i].select.reg);
        word(at + 1) = static_cast<uint16_t>(pins_[i].select.reg >> 16);
        word(at + 2) = pins_[i].select.bits;
    }
    if (!UploadDriverImage(context) || !WriteDriverParameters(context, td::DataFlashTag, parameters)) {
        error += "Unable to upload Driver";
        return false;
    }
    // Set after both transfers have succeeded, so a partial upload is not marked as loaded.
    context.SetTargetDriverLoaded(true);
    return true;
}

// True to go on with the description's page size; false once the switch was made (the board
// must be power-cycled) or failed.
bool FlashDriverDF::SwitchPageSize(FlashDriverIf& context) {
    const int answer = context.ShowMessage(
        "Device using 264 Bytes per Page, this is not compatible if used for firmware boot!\r\nPress YES to switch "
        "device permanently into 256 Bytes per Page or NO to continue with 264 Bytes per Page!",
        AlertCaption, FlashBox::YesNo | FlashBox::Permanent);
    if (answer != FlashBox::IdYes)
        return true;
    // The bytes form one command, so the pins stay selected across all of them. After a failed
    // byte the remaining ones are not sent, and the release is tested as well.
    bool sent = Select(context, true);
    for (uint8_t byte : BinaryPages)
        sent = sent && SendByte(context, byte);
    if (!sent || !Select(context, false)) {
        context.ReportText("Unable to switch the page size");
        return false;
    }
    // Every round selects the part and asks for a fresh status. The ready bit is looked at before
    // abort and deadline, so a part that has just finished is accepted even when the time has run
    // out.
    LinkDeadline deadline(context.Clock(), DeviceReadyMs);
    uint32_t status = 0;
    for (;;) {
        status = UnknownValue;
        if (Select(context, true) && SendByte(context, ReadStatus))
            status = ReceiveWord(context);
        if (status == UnknownValue || !Select(context, false)) {
            context.ReportText("Unable to read the DataFlash status");
            return false;
        }
        if (status & DataFlashStatusReady)
            break;
        if (context.PollAbort()) {
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        if (deadline.Passed()) {
            context.ReportText("Time-out: Device not ready!");
            return false;
        }
        Pause();
    }
    const char* text = status & StatusBinary
                           ? "Device programmed to use 256 Bytes per page, please power-cycle the Board to activate "
                             "this configuration and retry!"
                           : "FAILED to switch Device into 256 Bytes per page mode, please power-cycle the board and "
                             "try again!";
    context.ShowMessage(text, AlertCaption, FlashBox::Ok);
    context.ReportText(text);
    return false;
}

// An empty error after a failure means `Prepare` or the page switch has already reported the
// reason, so a second box is avoided.
bool FlashDriverDF::PrepareOrReport(FlashDriverIf& context) {
    std::string error;
    if (Prepare(context, error))
        return true;
    if (!error.empty()) {
        context.ShowMessage(error, AlertCaption, FlashBox::Ok);
        context.ReportText(error);
    }
    return false;
}

// `PageAddress` drops the offset inside a page, so a start within a page would write to the page's
// beginning instead. With 132-word pages 264 passes and 256 is refused. It needs the page geometry
// and so has to come after `Prepare`.
bool FlashDriverDF::StartChecked(FlashDriverIf& context, uint32_t start) {
    if (start % pageWords_ == 0)
        return true;
    const std::string text = "Device Address not on a Page Boundary (multiple of " + std::to_string(pageWords_) +
                             "/0x" + HexMinWidth(pageWords_, 4) + " Words)";
    context.ShowMessage(text, AlertCaption, FlashBox::Ok);
    context.ReportText(text);
    return false;
}

// Hands the routine its device address in two internal RAM words, then calls it: word 19272 with
// 132-word pages is page 146, address 0x12400, sent as 0x2400 and 1. A count the routine needs in
// `SumCountWord` must be written by the caller beforehand.
bool FlashDriverDF::CallOnPage(FlashDriverIf& context, int routine, uint32_t word, uint32_t words, uint8_t* answer) {
    const uint32_t page = PageAddress(word);
    MSComm& link = context.Link();
    return link.WriteIram(td::AddressLowWord, page & 0xFFFF) && link.WriteIram(td::AddressHighWord, page >> 16) &&
           CallDriverRoutine(context, routine, words, answer);
}

// Sends the data and programs it, at most twice. Only the driver's answer that the buffer arrived
// wrong leads to the second attempt; a failed transfer or call ends at once. `SumCountWord`
// carries a number of pages here, while for the checksum routine it carries words.
bool FlashDriverDF::ProgramFromBuffer(FlashDriverIf& context, uint32_t word, std::span<const uint16_t> words,
                                      uint32_t pages) {
    const std::vector<uint16_t> load = WithWrapSums(words);
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint8_t answer = 0;
        if (!WriteDriverBuffer(context, load, attempt > 0) || !context.Link().WriteIram(td::SumCountWord, pages) ||
            !CallOnPage(context, td::ProgramPage, word, static_cast<uint32_t>(words.size()), &answer))
            return false;
        if (answer != td::BufferWrong)
            return true;
    }
    return false;
}

// A last page shorter than a page is read first, so the words after the image keep their values.
bool FlashDriverDF::Program(FlashDriverIf& context, const FlashImageRange& image) {
    if (!PrepareOrReport(context))
        return false;
    const std::span<const uint16_t> words = image.Words();
    const uint32_t start = context.Window().Address();
    if (!StartChecked(context, start))
        return false;
    MSComm& link = context.Link();
    const uint16_t buffer = context.DriverImage().Word(td::BufferWord);
    const uint32_t total = static_cast<uint32_t>(words.size());
    // With 132-word pages a run has 31 pages, or 4092 words; a page larger than the run still goes
    // as one.
    const uint32_t runPages = std::max<uint32_t>(1, ProgramRunWords / pageWords_);
    for (uint32_t done = 0; done < total;) {
        const uint32_t address = start + done;
        const uint32_t fullPages = (total - done) / pageWords_;
        // An image of 10000 words in 132-word pages goes as runs of 31, 31 and 13 pages, then a
        // last piece of 100 words. That short piece can occur only at the end, so each run begins
        // on a page start.
        const uint32_t count = fullPages > 0 ? std::min(runPages, fullPages) * pageWords_ : total - done;
        context.SetErrorAddress(address);
        if (context.PollAbort()) {
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        bool ok = false;
        if (fullPages > 0) {
            ok = ProgramFromBuffer(context, address, words.subspan(done, count), count / pageWords_);
        } else {
            // A last page shorter than a page keeps the rest of the page: the page is read, the
            // image's words put over its start, and the page programmed so.
            std::vector<uint16_t> page(pageWords_);
            ok = CallOnPage(context, td::ReadPage, address, pageWords_) &&
                 link.ReadMemory(buffer, static_cast<int>(pageWords_), page.data());
            // The copy is harmless after a failed read, since `ok` then keeps the page from being
            // programmed. For a last piece of 100 words the page's other 32 keep what was read.
            std::copy(words.begin() + done, words.end(), page.begin());
            ok = ok && ProgramFromBuffer(context, address, page, 1);
        }
        // An abort during the routine also comes back as a failed call, so it is told apart first
        // and does not show the error box.
        if (!ok && context.LastDriverFailure() == DriverCallFailure::Aborted) {
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        if (!ok) {
            context.ShowMessage("Error programming Device", AlertCaption, FlashBox::Ok);
            context.SetExpectedValue(words[done]);
            context.SetReadValue(-1);
            context.SetResult(FlashStatus::ProgramFailed);
            return false;
        }
        context.AddStep(static_cast<int>(count));
        context.ShowStatus("DF:" + HexToString(address));
        done += count;
    }
    // Quick verify: the target's sum over the pages against the host's over the image.
    context.SetResult(FlashStatus::Verifying);
    const QuickSum sum = HostQuickSum({}, words.data(), words.size());
    context.Window().Select(start);
    // The sums are cleared once before the loop and read once after it, so the target's routine
    // adds up across the calls. Clearing them inside the loop would leave the last run's sum alone
    // to compare with the whole image.
    if (!WriteDriverSums(link, {})) {
        context.SetResult(FlashStatus::QuickVerifyFailed);
        return false;
    }
    context.SetTotalRange(0, static_cast<int>(total));
    // As many whole pages a call as the driver's 16-bit count takes.
    const uint32_t runWords = std::max<uint32_t>(1, 0xFFFF / pageWords_) * pageWords_;
    // With 132-word pages a call covers 496 pages, or 65472 words. Whole pages keep the next call
    // on a page start, which `PageAddress` requires.
    for (uint32_t done = 0; done < total;) {
        const uint32_t address = start + done;
        const uint32_t count = std::min(runWords, total - done);
        // The count is in words and ends with the image, so words after it in the last page stay
        // out of the sum.
        if (!link.WriteIram(td::SumCountWord, count) || !CallOnPage(context, td::Checksum, address, count)) {
            context.SetErrorAddress(address);
            context.SetResult(context.LastDriverFailure() == DriverCallFailure::Aborted
                                  ? FlashStatus::Aborted
                                  : FlashStatus::QuickVerifyFailed);
            return false;
        }
        done += count;
        context.Window().Select(start + done);
        context.ShowStatus("DF:" + HexToString(start + done));
        context.AddTotal(static_cast<int>(count));
    }
    QuickSum target;
    // A difference shows that the contents are wrong but not where; `Verify` compares word by word
    // and finds the place.
    if (!ReadDriverSums(link, target) || target != sum) {
        context.SetResult(FlashStatus::QuickVerifyFailed);
        return false;
    }
    context.SetResult(FlashStatus::ProgramVerified);
    return true;
}

// Pages of any size are compared in pieces of the link's block, so a large page is checked
// like a small one.
bool FlashDriverDF::Verify(FlashDriverIf& context, const FlashImageRange& image) {
    if (!PrepareOrReport(context))
        return false;
    const std::span<const uint16_t> words = image.Words();
    const uint32_t start = context.Window().Address();
    if (!StartChecked(context, start))
        return false;
    MSComm& link = context.Link();
    const uint16_t buffer = context.DriverImage().Word(td::BufferWord);
    const uint32_t total = static_cast<uint32_t>(words.size());
    for (uint32_t done = 0; done < total;) {
        const uint32_t address = start + done;
        const uint32_t count = std::min(pageWords_, total - done);
        context.SetErrorAddress(address);
        // The whole page is read into the driver's buffer even for a shorter last piece; the
        // comparison below stops at `count`, so words after the image are not judged.
        if (!CallOnPage(context, td::ReadPage, address, pageWords_)) {
            context.ShowMessage("Error reading Device", AlertCaption, FlashBox::Ok);
            context.SetExpectedValue(words[done]);
            context.SetReadValue(-1);
            context.SetResult(FlashStatus::VerifyFailed);
            return false;
        }
        // A page of 132 words is fetched as 128 and then 4.
        for (uint32_t piece = 0; piece < count; piece += CompareWords) {
            const uint32_t n = std::min(CompareWords, count - piece);
            std::array<uint16_t, CompareWords> back{};
            // When the transfer fails, the first word of the piece is reported as the mismatch
            // with -1 as its read value, which no 16-bit word can equal.
            const bool read = link.ReadMemory(buffer + piece, static_cast<int>(n), back.data());
            for (uint32_t i = 0; i < n; ++i) {
                const uint16_t expected = words[done + piece + i];
                if (read && back[i] == expected)
                    continue;
                context.SetErrorAddress(address + piece + i);
                context.SetExpectedValue(expected);
                context.SetReadValue(read ? back[i] : -1);
                context.SetResult(FlashStatus::VerifyFailed);
                return false;
            }
        }
        done += count;
        if (context.PollAbort()) {
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        context.AddStep(static_cast<int>(count));
        context.ShowStatus("DF:" + HexToString(address));
    }
    return true;
}

// Runs of pages go to the driver's blank check at once, each as long as the offset of a word in
// it fits the 16 bits the driver answers with.
bool FlashDriverDF::BlankCheck(FlashDriverIf& context) {
    if (!PrepareOrReport(context))
        return false;
    return CheckPagesBlank(context);
}

// Shared by `BlankCheck` and the check after an erase. It needs the driver already uploaded, which
// is why callers go through `PrepareOrReport` first.
bool FlashDriverDF::CheckPagesBlank(FlashDriverIf& context) {
    MSComm& link = context.Link();
    const uint32_t total = static_cast<uint32_t>(device_.deviceSize / 2);
    const uint32_t runPages = std::max<uint32_t>(1, 0xFFFF / pageWords_);
    context.SetStepRange(0, static_cast<int>(total));
    for (uint32_t address = 0; address < total;) {
        // Rounds up, so a remainder of 100 words still counts as one page. With 132-word pages a
        // full run has 496 pages.
        const uint32_t pages = std::min(runPages, (total - address + pageWords_ - 1) / pageWords_);
        context.SetErrorAddress(address);
        const bool blank =
            link.WriteIram(td::SumCountWord, pages) && CallOnPage(context, td::BlankCheck, address, pages * pageWords_);
        // A refusal means the routine ran and found a word that is not blank; it leaves the word's
        // offset in the run and its value in internal RAM. If the offset cannot be read, the error
        // address stays at the run's start.
        if (!blank && context.LastDriverFailure() == DriverCallFailure::Refused) {
            const uint32_t offset = link.ReadIram(td::CountWord), read = link.ReadIram(td::ReadValueWord);
            if (offset != UnknownValue)
                context.SetErrorAddress(address + (offset & 0xFFFF));
            context.SetReadValue(read == UnknownValue ? -1 : static_cast<int32_t>(read & 0xFFFF));
            context.SetExpectedValue(0xFFFF);
            context.SetResult(FlashStatus::NotBlank);
            return false;
        }
        if (!blank) {
            // The other failures say nothing about the flash contents, so they are not reported as
            // `NotBlank`.
            if (context.LastDriverFailure() == DriverCallFailure::Aborted)
                context.SetResult(FlashStatus::Aborted);
            else
                context.ReportText(context.LastDriverFailure() == DriverCallFailure::NoAnswer
                                       ? "Blank check FAILED: target driver did not answer"
                                       : "Blank check FAILED: link to the target lost");
            return false;
        }
        address += pages * pageWords_;
        if (context.PollAbort()) {
            context.SetErrorAddress(address);
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        // Rounding up to whole pages can carry `address` past the end, so the bar is held at
        // `total`.
        context.SetStep(static_cast<int>(std::min(address, total)));
        context.ShowStatus("DF:" + HexToString(address));
    }
    return true;
}

// A DataFlash erases itself whole at one command: one wait for the part instead of a command and a
// wait for every page. It may take as long as all its pages one by one.
bool FlashDriverDF::EraseChip(FlashDriverIf& context) {
    const uint32_t total = static_cast<uint32_t>(device_.deviceSize / 2);
    // Used for the time limit alone: the page count, rounded up, multiplies the wait allowed for
    // one page.
    const uint64_t pages = pageWords_ == 0 ? 1 : (total + pageWords_ - 1) / pageWords_;
    context.SetStepRange(0, static_cast<int>(total));
    context.SetErrorAddress(0);
    bool ok = Select(context, true);
    for (uint8_t byte : DataFlashChipErase)
        ok = ok && SendByte(context, byte);
    // The first release starts the erase. The part is then selected again with one status command,
    // which stays open while the loop reads.
    ok = ok && Select(context, false) && Select(context, true) && SendByte(context, ReadStatus);
    LinkDeadline deadline(context.Clock(), DeviceReadyMs * pages);
    while (ok) {
        if (context.PollAbort()) {
            // Ends the status reading, not the erase: the part goes on by itself with what it has
            // begun.
            Select(context, false);
            context.SetResult(FlashStatus::Aborted);
            return false;
        }
        const uint32_t status = ReceiveStatus(context);
        if (status == UnknownValue || deadline.Passed())
            ok = false;
        else if (status & PollReady)
            break;
    }
    if (!ok || !Select(context, false)) {
        // Tried again after any failure, including a failed release, so that the part is not left
        // selected if the link still works.
        Select(context, false);
        context.SetResult(FlashStatus::ChipEraseFailed);
        return false;
    }
    context.SetStep(static_cast<int>(total));
    context.ShowStatus("DF:0");
    return true;
}

bool FlashDriverDF::Erase(FlashDriverIf& context) {
    // Tested before `Prepare`, so an EEPROM is refused without touching the pins or uploading a
    // driver.
    if (device_.type != SerialDeviceType::BasicDataFlash && device_.type != SerialDeviceType::DataFlash) {
        context.ReportText("Serial Erase not available for this Device!");
        return false;
    }
    if (!PrepareOrReport(context))
        return false;
    // A part that took the erase commands and kept its words is no erased part.
    if (device_.type == SerialDeviceType::DataFlash)
        return EraseChip(context) && CheckErased(context);
    const uint32_t total = static_cast<uint32_t>(device_.deviceSize / 2);
    // Held between 1 and 4, because the page address has four bytes to send and a command without
    // an address would name no page.
    const uint32_t addressBytes = std::clamp<uint32_t>(device_.addressBytes, 1, 4);
    context.SetStepRange(0, static_cast<int>(total));
    for (uint32_t address = 0; address < total; address += pageWords_) {
        const uint32_t page = PageAddress(address);
        context.SetErrorAddress(address);
        bool ok = Select(context, true) && SendByte(context, PageErase);
        // Sends the page address with its highest byte first: 0x12400 in three bytes goes as 01,
        // 24, 00. The test comes before the decrement, so the last round has `i` at 0.
        for (uint32_t i = addressBytes; ok && i-- > 0;)
            ok = SendByte(context, static_cast<uint8_t>(page >> (8 * i)));
        // The release starts the erase of this page, and the pause gives the part a moment before
        // its status is asked for.
        ok = ok && Select(context, false);
        Pause();
        ok = ok && Select(context, true) && SendByte(context, ReadStatus);
        LinkDeadline deadline(context.Clock(), DeviceReadyMs);
        while (ok) {
            if (context.PollAbort()) {
                Select(context, false);
                context.SetResult(FlashStatus::Aborted);
                return false;
            }
            // Ready is tested before the deadline, so a page that finished during the last wait is
            // not counted as failed. A failed read ends the loop through `ok`.
            const uint32_t status = ReceiveStatus(context);
            if (status == UnknownValue)
                ok = false;
            else if (status & PollReady)
                break;
            else if (deadline.Passed())
                ok = false;
            else
                Pause();
        }
        if (!ok || !Select(context, false)) {
            Select(context, false);
            context.SetResult(FlashStatus::SectorEraseFailed);
            return false;
        }
        Pause();
        context.AddStep(static_cast<int>(pageWords_));
        context.ShowStatus("DF:" + HexToString(address));
    }
    return CheckErased(context);
}

// Goes straight to the page check, because `Erase` has already prepared the part; calling
// `BlankCheck` would identify and upload again. The result set here stands during the check and is
// replaced if a word is not blank or the user aborts.
bool FlashDriverDF::CheckErased(FlashDriverIf& context) {
    context.SetResult(FlashStatus::BlankChecking);
    return CheckPagesBlank(context);
}

} // namespace qor

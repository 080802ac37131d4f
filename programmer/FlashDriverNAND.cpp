/*
 * Finds an ONFI NAND flash, writes an image to its block 0 and checks it, by setting the registers
 * of a flash controller over the debug link. Detection comes first: it reads the part's parameter
 * page and fixes the data window and bus width that the later steps rely on, and programming and
 * verifying refuse to run without it. Programming erases the block, hands runs of pages to the
 * block driver on the target and then verifies with that same driver; a separate verify uploads
 * the driver itself. Verifying compares running checksums and falls back to single pages to find
 * the first difference. Programming and verifying leave their outcome in the context, while
 * detection adds its reason to a string.
 */
#include "programmer/FlashDriverNAND.h"

#include "common/Numbers.h"
#include "common/TargetProfile.h"
#include "common/UnknownValue.h"
#include "debug/link/LinkDeadline.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/TargetDriverCalls.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace qor {
namespace {

namespace td = targetdriver;

// Controller registers (word offsets from the register block).
constexpr uint32_t StatusLow = 0, StatusHigh = 1, Start = 2, StartHigh = 3, BusWidth = 8, BusTiming = 9;
// A row number is split over the registers: its low 16 bits go to RowLow and the next 14 to
// RowHigh, while RowTop is written as 0.
constexpr uint32_t Command = 10, Mode = 11, Count = 12, Layout = 13, Column = 14, RowLow = 15, RowHigh = 26,
                   RowTop = 27, ErrorControl = 24, ErrorControlHigh = 25;
constexpr uint16_t DoneBit = 0x2;
// Looked at in the low status word once DoneBit is set; a run that is done with one of these bits
// set has failed.
constexpr uint16_t ErrorBits = 0x604;
// Tested in ErrorControl while the run is not done yet, so a failing run can end before its
// timeout.
constexpr uint16_t ErrorRegisterBit = 0x4;

// Page programs are the block driver's (block-driver-nand.inc), which writes the same registers.
constexpr uint16_t CmdReset = 0xFF, CmdStatus = 0x70, CmdParameterPage = 0xEC, CmdErase = 0x60, CmdRead = 0x00;
// The part's status byte: ready (both bits) and failed.
constexpr uint16_t NandStatusReady = 0x60;
// Means something only together with both ready bits; WaitReady tests it after them.
constexpr uint16_t StatusFailed = 0x01;

constexpr size_t ParameterPageWords = 128;
constexpr uint32_t OnfiPageBytes = 2 * FlashDriverNAND::PageWords;
// Removes the base of either data window, leaving the offset in the flash: 0x80000800 and
// 0x40000800 both become 0x800.
constexpr uint32_t RowAddressMask = 0x3FFFFFFF;
// Subtracted from an address whose page the controller could not correct, so that it reads
// "ECC..." in the result line.
constexpr uint32_t EccMarker = 0x13400000;
// Reported in place of a real address when the controller fails a page program; the read value
// then carries the controller's result.
constexpr uint32_t ProgramErrorAddress = 0xE0000000;
constexpr int PollPauseMs = 10;
// Whole pages a program call takes from the block driver's buffer, and the words one call of the
// quick verify reads and sums: the calls' round trips spread over many pages, a verify call
// stays well inside its routine's time.
constexpr uint32_t NandProgramRunWords = 4 * FlashDriverNAND::PageWords;
constexpr uint32_t NandVerifyRunWords = 32 * FlashDriverNAND::PageWords;
// The Count value of a status query, by bus width. WaitReady writes it itself, and UploadDriver
// passes the same value to the block driver for its own polling.
constexpr uint16_t NandStatusCount8 = 256, NandStatusCount16 = 512;

// Low byte first: the bytes 00 08 give 0x0800, which is 2048. The caller makes sure that `at` + 1
// lies inside the page.
uint16_t Le16(std::span<const uint8_t> page, size_t at) {
    return static_cast<uint16_t>(page[at] | (page[at + 1] << 8));
}

// Both `first` and `last` are included. Trailing blanks and zero bytes are cut off, so a field of
// nothing else gives an empty string.
std::string Text(std::span<const uint8_t> page, size_t first, size_t last) {
    std::string text(page.begin() + static_cast<std::ptrdiff_t>(first),
                     page.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// The result code is set last, when the address and both values already belong to this failure.
// Callers pass -1 as `read` when no word was read, or the controller's result word when that is
// the cause.
void Fail(FlashDriverIf& context, uint32_t address, int32_t expected, int32_t read, int code) {
    context.SetErrorAddress(address);
    context.SetExpectedValue(expected);
    context.SetReadValue(read);
    context.SetResult(code);
}

// A controller run that never ended or gave up goes to the capture log, wherever it ran.
void NoteControllerFailure(MSComm& link, uint32_t result) {
    // Eight digits are asked for when the upper half holds something, as in 0x00010604, else four.
    if (result & FlashDriverNAND::ResultFailed)
        link.Transport().NoteInCapture("FlashDriverNAND: Error " + HexToStringWidth(result, result > 0xFFFF ? 8 : 4));
}

} // namespace

// Needs 256 bytes and the signature "ONFI" at the start; otherwise it returns false and leaves `p`
// untouched. The size check also covers the field reads, the last of which ends at byte 110.
bool DecodeOnfiParameterPage(std::span<const uint8_t> page, OnfiParameters& p) {
    if (page.size() < 2 * ParameterPageWords || page[0] != 'O' || page[1] != 'N' || page[2] != 'F' || page[3] != 'I')
        return false;
    p.manufacturer = Text(page, 32, 43);
    p.model = Text(page, 44, 63);
    p.revision = Le16(page, 4);
    p.features = Le16(page, 6);
    p.optionalCommands = Le16(page, 8);
    // A 32-bit field made of two 16-bit halves, low half first: 00 08 00 00 gives 2048 bytes per
    // page.
    p.dataBytesPerPage = Le16(page, 80) | (static_cast<uint32_t>(Le16(page, 82)) << 16);
    p.spareBytesPerPage = Le16(page, 84);
    p.bytes86 = Le16(page, 86);
    p.bytes90 = Le16(page, 90);
    p.pagesPerBlock = Le16(page, 92);
    p.blocksPerUnit = Le16(page, 96);
    p.units = page[100];
    p.addressCycles = page[101];
    p.bitsPerCell = page[102];
    p.badBlocksPerUnit = Le16(page, 103);
    p.blockEndurance = Le16(page, 105);
    p.bytes107 = Le16(page, 107) | (static_cast<uint32_t>(Le16(page, 109)) << 16);
    return true;
}

// The profile decides between the two bases. Row numbers do not depend on the choice, since
// RowAddressMask removes either one.
uint32_t FlashDriverNAND::DataWindowFor(const TargetProfile& profile) {
    return profile.portBFirst ? 0x80000000u : 0x40000000u;
}

bool FlashDriverNAND::SetRegister(FlashDriverIf& context, uint32_t reg, uint16_t value) {
    return context.Link().WriteWord(Registers + reg, value);
}

// Starts the operation the other registers describe, so those must be written first, and waits for
// its end. Returns 0 for success, the status with a flag for the cause after an error or a
// timeout, and plain ResultFailed when the link gave no usable status.
uint32_t FlashDriverNAND::RunController(FlashDriverIf& context) {
    MSComm& link = context.Link();
    uint32_t result = ResultFailed;
    // If one of these writes fails, the polling is skipped and `result` keeps ResultFailed.
    if (SetRegister(context, ErrorControl, 7) && SetRegister(context, ErrorControlHigh, 0) &&
        SetRegister(context, Start, 1) && SetRegister(context, StartHigh, 0)) {
        LinkDeadline deadline(context.Clock(), ControllerTimeoutMs);
        for (;;) {
            const uint32_t low = link.ReadXtMemAt(Registers + StatusLow);
            const uint32_t high = link.ReadXtMemAt(Registers + StatusHigh);
            if (low == UnknownValue || high == UnknownValue)
                break;
            const uint32_t status = (low & 0xFFFF) | ((high & 0xFFFF) << 16);
            // Done is tested before the error register, so a finished run is judged by ErrorBits
            // alone: a low word of 0x0002 gives 0, while 0x0006 has bit 0x4 set as well and gives
            // the status with ResultErrorStatus.
            if (low & DoneBit) {
                result = (low & ErrorBits) ? status | ResultErrorStatus : 0;
                break;
            }
            const uint32_t error = link.ReadXtMemAt(Registers + ErrorControl);
            if (error != UnknownValue && (error & ErrorRegisterBit)) {
                result = status | ResultErrorRegister;
                break;
            }
            // Tested after the registers were read, so even a late look can still find the run
            // finished.
            if (deadline.Passed()) {
                result = status | ResultFailed;
                break;
            }
        }
    }
    NoteControllerFailure(link, result);
    return result;
}

// Sets up the controller for the given bus width and sends the part its reset command. Detect
// passes false, because the width is not known before the parameter page is read; Program and
// VerifyBlock pass the width found there.
uint32_t FlashDriverNAND::Reset(FlashDriverIf& context, bool bus16) {
    const std::pair<uint32_t, uint16_t> writes[] = {
        {Start, 2},  {StartHigh, 0}, {ErrorControl, 7},   {ErrorControlHigh, 0}, {4, 0xFFFF}, {5, 0x7FFF},
        {6, 0x7FFF}, {7, 0},         {BusWidth, bus16},   {BusTiming, 0x1800},   {16, 0},     {17, 128},
        {18, 2060},  {19, 2072},     {Command, CmdReset}, {Mode, 256},           {Count, 0},  {Layout, 64}};
    for (const auto& [reg, value] : writes) {
        if (!SetRegister(context, reg, value))
            return ResultFailed;
    }
    return RunController(context);
}

// Asks the part for its status byte until it is ready. False covers a failed link or controller
// run, a part that reports failure, a timeout and an abort; `aborted` is set for the last one
// alone, so that callers can choose the result code. The answer is read from the data window,
// which Detect must have set.
bool FlashDriverNAND::WaitReady(FlashDriverIf& context, uint64_t timeoutMs, bool& aborted) {
    aborted = false;
    LinkDeadline deadline(context.Clock(), timeoutMs);
    for (;;) {
        if (!SetRegister(context, Command, CmdStatus) || !SetRegister(context, Mode, 0x1100) ||
            !SetRegister(context, Count, onfi_.Bus16() ? NandStatusCount16 : NandStatusCount8) ||
            !SetRegister(context, Layout, 0) || RunController(context) != 0)
            return false;
        const uint32_t status = context.Link().ReadXtMemAt(dataWindow_);
        if (status == UnknownValue)
            return false;
        // Both bits must be set: 0xE0 is ready, 0x40 is polled again, and 0xE1 is ready but
        // reports a failed operation.
        if ((status & NandStatusReady) == NandStatusReady) {
            // A part that reports its last program or erase failed is not ready for the next.
            if (status & StatusFailed) {
                context.Link().Transport().NoteInCapture("FlashDriverNAND: status " + HexString2(status & 0xFF) +
                                                         " reports a failed operation");
                return false;
            }
            return true;
        }
        // The timeout is tested before the abort, so a wait that has run out ends as a failure
        // even if the user asks to stop at that moment.
        if (deadline.Passed())
            return false;
        if (context.PollAbort()) {
            aborted = true;
            return false;
        }
        std::this_thread::sleep_until(deadline.NextLook(PollPauseMs));
    }
}

// The old findings are dropped first and `detected_` is set at the very end, so after a failed
// detection Program and Verify refuse instead of working with another part's layout.
bool FlashDriverNAND::Detect(FlashDriverIf& context, std::string& error) {
    detected_ = false;
    dataWindow_ = 0;
    onfi_ = {};
    if (Reset(context, false) != 0) {
        error += "Unable to detect Device";
        return false;
    }
    const std::pair<uint32_t, uint16_t> query[] = {{Command, CmdParameterPage},
                                                   {Mode, 0x3100},
                                                   {Count, 0},
                                                   {Layout, 65},
                                                   {Column, 0},
                                                   {RowLow, 0},
                                                   {RowHigh, 0},
                                                   {RowTop, 0}};
    for (const auto& [reg, value] : query) {
        if (!SetRegister(context, reg, value)) {
            error += "Unable to query ONFI table";
            return false;
        }
    }
    if (RunController(context) != 0) {
        error += "Unable to query ONFI table";
        return false;
    }
    // The page just read appears at the start of this window, so the base must be known before the
    // link can fetch it.
    dataWindow_ = DataWindowFor(context.Profile());
    std::vector<uint16_t> words(ParameterPageWords);
    if (!context.Link().ReadMemory(dataWindow_, static_cast<int>(words.size()), words.data())) {
        dataWindow_ = 0;
        error += "Unable to query ONFI table";
        return false;
    }
    std::vector<uint8_t> page;
    // Each word is taken apart low byte first, the order the decoder expects: 0x4E4F becomes 'O',
    // 'N'.
    for (uint16_t word : words) {
        page.push_back(static_cast<uint8_t>(word));
        page.push_back(static_cast<uint8_t>(word >> 8));
    }
    if (!DecodeOnfiParameterPage(page, onfi_)) {
        onfi_ = {};
        dataWindow_ = 0;
        error += "Device not ONFI compatible";
        return false;
    }
    // Pages of another size would put the image's words into the wrong rows.
    if (onfi_.dataBytesPerPage != OnfiPageBytes || onfi_.pagesPerBlock == 0) {
        error += "Unsupported NAND page layout: " + std::to_string(onfi_.dataBytesPerPage) + " bytes per page, " +
                 std::to_string(onfi_.pagesPerBlock) + " pages per block";
        onfi_ = {};
        dataWindow_ = 0;
        return false;
    }
    // The parameter page was read with an 8-bit bus; from here on a 16-bit part uses its full
    // width. An 8-bit part needs no write, since the reset above left BusWidth at 0.
    if (onfi_.Bus16() && (!SetRegister(context, BusWidth, 1) || !SetRegister(context, BusTiming, 0x1800))) {
        error += "Unable to detect Device";
        return false;
    }
    detected_ = true;
    return true;
}

// Follows the address currently selected in the memory window, so Select must come before this
// call and before Row.
uint32_t FlashDriverNAND::TargetAddress(FlashDriverIf& context) const {
    return dataWindow_ + context.Window().Address();
}

uint32_t FlashDriverNAND::Row(FlashDriverIf& context) const {
    return (TargetAddress(context) & RowAddressMask) >> PageShift;
}

// Whole-page access from column 0 of `row`. A row of 0x12345 is written as 0x2345 to RowLow and 1
// to RowHigh. After a read command that returned 0, the page stands at the start of the data
// window.
uint32_t FlashDriverNAND::PageOperation(FlashDriverIf& context, uint16_t command, uint16_t mode, uint32_t row) {
    const std::pair<uint32_t, uint16_t> writes[] = {{Command, command},
                                                    {Mode, mode},
                                                    {Count, 0x4000},
                                                    {Layout, 0x868},
                                                    {Column, 0},
                                                    {RowLow, static_cast<uint16_t>(row)},
                                                    {RowHigh, static_cast<uint16_t>((row >> 16) & 0x3FFF)},
                                                    {RowTop, 0}};
    for (const auto& [reg, value] : writes) {
        if (!SetRegister(context, reg, value))
            return ResultFailed;
    }
    return RunController(context);
}

// Returns false so that a caller can report and leave in one statement.
bool FlashDriverNAND::Refuse(FlashDriverIf& context, const std::string& text) {
    context.ReportText(text);
    return false;
}

// Gives the block driver the data window's base, low word first (0x80000000 goes as 0x0000,
// 0x8000), and the status count for the bus width. `verifying` chooses the result line: a verify
// has to say that it could not run, rather than show an address and words.
bool FlashDriverNAND::UploadDriver(FlashDriverIf& context, bool verifying) {
    const uint16_t parameters[td::NandParameterWords] = {static_cast<uint16_t>(dataWindow_),
                                                         static_cast<uint16_t>(dataWindow_ >> 16),
                                                         onfi_.Bus16() ? NandStatusCount16 : NandStatusCount8};
    std::string error;
    if (context.UploadTargetDriver(error, parameters))
        return true;
    // The upload can fail without a message on chips that have no block driver, and the box and
    // the result line still need a text.
    if (error.empty())
        error = "Unable to upload Driver";
    context.ShowMessage(error, "NAND Flash", FlashBox::Ok);
    if (verifying)
        context.ReportDriverUnavailable(error);
    else
        context.ReportText(error);
    return false;
}

// `words` is the image from the start of block 0. Everything that can be refused is checked, and
// the driver uploaded, before the erase, so those failures leave the old contents in place. After
// that the block is erased as a whole, however short the image is.
bool FlashDriverNAND::Program(FlashDriverIf& context, std::span<const uint16_t> words) {
    if (!detected_)
        return Refuse(context, "No ONFI NAND device detected");
    const uint32_t start = context.Window().Address(), count = static_cast<uint32_t>(words.size());
    if (start != 0)
        return Refuse(context, "NAND programming starts at address 0, not " + HexString8(start));
    if (count > BlockWords())
        return Refuse(context, "Image of " + std::to_string(count) + " words does not fit block 0 (" +
                                   std::to_string(BlockWords()) + " words)");
    uint32_t status = Reset(context, onfi_.Bus16());
    if (status != 0) {
        Fail(context, 0, 0, static_cast<int32_t>(status), FlashStatus::ProgramFailed);
        return false;
    }
    // The pages go through the block driver: without it the block is not erased.
    if (!UploadDriver(context, false))
        return false;
    // The low three bits of `addressCycles`, the count of row address cycles, go to the top bits
    // of the mode: 0x23 gives 3 * 8192 + 0x5D0 = 0x65D0. The row registers are all 0, which
    // selects block 0.
    const std::pair<uint32_t, uint16_t> erase[] = {
        {Command, CmdErase}, {Mode, static_cast<uint16_t>((onfi_.addressCycles & 7) * 8192 + 0x5D0)},
        {Count, 0},          {Layout, 0},
        {Column, 0},         {RowLow, 0},
        {RowHigh, 0},        {RowTop, 0}};
    // A failed write does not end the loop, but it keeps the controller from being started below,
    // so a half-described erase is not run.
    status = 0;
    for (const auto& [reg, value] : erase) {
        if (!SetRegister(context, reg, value))
            status = ResultFailed;
    }
    if (status == 0)
        status = RunController(context);
    if (status != 0) {
        Fail(context, 0, 0, static_cast<int32_t>(status), FlashStatus::SectorEraseFailed);
        return false;
    }
    bool aborted = false;
    // The controller is done once the command is sent, while the part may still be erasing; its
    // own status has to show ready before the first page is written.
    if (!WaitReady(context, ReadyTimeoutMs, aborted)) {
        Fail(context, start, 0, -1, aborted ? FlashStatus::Aborted : FlashStatus::SectorEraseFailed);
        return false;
    }
    context.SetStepRange(0, static_cast<int>(count));
    for (uint32_t done = 0; done < count;) {
        const uint32_t address = start + done;
        // ProgramRun takes both its address and its first row from the window.
        context.Window().Select(address);
        uint32_t programmed = 0;
        if (!ProgramRun(context, words.subspan(done, std::min(NandProgramRunWords, count - done)), programmed))
            return false;
        context.ShowStatus("EXT:" + HexString8(address));
        context.AddStep(static_cast<int>(programmed));
        // Advances by what was really programmed, which can be less than the run when the driver
        // stopped at a slow page; the next run then starts at the page after it.
        done += programmed;
        context.Window().Select(start + done);
        if (context.PollAbort()) {
            Fail(context, start + done, 0, -1, FlashStatus::Aborted);
            return false;
        }
    }
    context.SetResult(FlashStatus::Verifying);
    // The loop left the window behind the last word, and VerifyBlock accepts no start but 0.
    context.Window().Select(start);
    // The block driver that programmed the pages is there still: it sums them too.
    if (!VerifyBlock(context, words, false))
        return false;
    // Replaces the VerifySuccess that VerifyBlock has just set.
    context.SetResult(FlashStatus::ProgramVerified);
    return true;
}

// The run goes to the driver's buffer in one batch without a read-back, each page's wrapping sums
// behind the pages: the driver sums each page as it takes it and refuses one that came wrong,
// which is sent again from there with every word read back.
bool FlashDriverNAND::ProgramRun(FlashDriverIf& context, std::span<const uint16_t> words, uint32_t& programmed) {
    MSComm& link = context.Link();
    const uint32_t address = context.Window().Address(), firstRow = Row(context);
    // The rest of a short last page stays erased rather than taking the previous page's words.
    std::vector<uint16_t> pages(words.begin(), words.end());
    pages.resize((pages.size() + PageWords - 1) / PageWords * PageWords, 0xFFFF);
    const uint32_t pageCount = static_cast<uint32_t>(pages.size()) / PageWords;
    uint32_t from = 0; // the first page not programmed yet
    bool readBack = false;
    for (;;) {
        // Rebuilt on each attempt from the first page still to do: with `from` 1 of 4 pages it
        // holds pages 1 to 3 and then three pairs of sums.
        std::vector<uint16_t> load(pages.begin() + from * PageWords, pages.end());
        for (uint32_t page = from; page < pageCount; ++page) {
            // Each page's sum starts from zero, so the driver can judge a page without those
            // before it.
            const uint32_t wrap = HostQuickSum({}, pages.data() + page * PageWords, PageWords).wrap;
            load.push_back(static_cast<uint16_t>(wrap));
            load.push_back(static_cast<uint16_t>(wrap >> 16));
        }
        const bool sent = WriteDriverBuffer(context, load, readBack);
        // The count covers the pages alone; the sums behind them are not part of it.
        const uint32_t row = firstRow + from, count = (pageCount - from) * PageWords;
        uint8_t answer = 0;
        const bool called = sent && link.WriteIram(td::AddressLowWord, row & 0xFFFF) &&
                            link.WriteIram(td::AddressHighWord, row >> 16) && link.WriteIram(td::CountWord, count) &&
                            CallDriverRoutine(context, td::NandProgram, count, &answer);
        // A call can come back as successful and still carry BufferWrong, so both are tested.
        // `programmed` counts words of the image, without the padding of the last page.
        if (called && answer != td::BufferWrong) {
            programmed = static_cast<uint32_t>(words.size());
            return true;
        }
        // The page the driver stopped at.
        uint32_t page = 0;
        // Only BufferWrong and Failed leave a row worth reading. After a lost link, an abort or no
        // answer there is no stopped page to go by, and the failure is reported at `from`.
        if ((!called && answer != td::Failed) || !StoppedPage(context, firstRow, pageCount, page))
            break;
        if (answer == td::BufferWrong) {
            // Refused again after it was read back: the buffer does not keep it.
            if (readBack && page == from)
                break;
            // The pages before the refused one are programmed and must not be sent again: a
            // refusal at page 2 of 4 keeps 0 and 1 and resends 2 and 3.
            from = page;
            readBack = true;
            continue;
        }
        const uint32_t at = page * PageWords;
        const uint32_t low = link.ReadIram(td::NandResultLowWord), high = link.ReadIram(td::NandResultHighWord);
        if (low == UnknownValue || high == UnknownValue)
            break;
        const uint32_t result = (low & 0xFFFF) | (high & 0xFFFF) << 16;
        // A result other than 0 is the controller's own error and final. With 0 the controller did
        // its work, and the part was merely not seen ready in time.
        if (result != 0) {
            NoteControllerFailure(link, result);
            Fail(context, ProgramErrorAddress, 0, static_cast<int32_t>(result), FlashStatus::ProgramFailed);
            return false;
        }
        // The part did not show the page programmed while the driver polled it: the host waits
        // for it as for any program, and a page that is done after all is done.
        bool aborted = false;
        if (!WaitReady(context, ReadyTimeoutMs, aborted)) {
            // `words[at]` exists for every page of the run, because only the last page is padded
            // and it starts with at least one word of the image.
            Fail(context, address + at, words[at], -1, aborted ? FlashStatus::Aborted : FlashStatus::ProgramFailed);
            return false;
        }
        // Counts up to the end of the page that was waited for: a stop at page 1 gives two pages.
        // The minimum leaves out the padding of a short last page.
        programmed = std::min(at + PageWords, static_cast<uint32_t>(words.size()));
        return true;
    }
    const uint32_t at = from * PageWords;
    Fail(context, address + at, words[at], -1,
         context.LastDriverFailure() == DriverCallFailure::Aborted ? FlashStatus::Aborted : FlashStatus::ProgramFailed);
    return false;
}

// Reads back the row the driver stopped at and turns it into a page index of this run. With
// `firstRow` 0x10 and 4 pages, row 0x12 is page 2, while 0x14 is refused; a row outside the run or
// a failed read gives false and leaves `page` alone.
bool FlashDriverNAND::StoppedPage(FlashDriverIf& context, uint32_t firstRow, uint32_t pages, uint32_t& page) {
    MSComm& link = context.Link();
    const uint32_t low = link.ReadIram(td::AddressLowWord), high = link.ReadIram(td::AddressHighWord);
    const uint32_t row = (low & 0xFFFF) | (high & 0xFFFF) << 16;
    if (low == UnknownValue || high == UnknownValue || row < firstRow || row - firstRow >= pages)
        return false;
    page = row - firstRow;
    return true;
}

bool FlashDriverNAND::Verify(FlashDriverIf& context, std::span<const uint16_t> words) {
    return VerifyBlock(context, words, true);
}

// `upload` is false when the caller knows that the block driver is already on the target. The sums
// run on from the first word of the image, and host and target are compared after each run.
bool FlashDriverNAND::VerifyBlock(FlashDriverIf& context, std::span<const uint16_t> words, bool upload) {
    if (!detected_)
        return Refuse(context, "No ONFI NAND device detected");
    const uint32_t start = context.Window().Address(), count = static_cast<uint32_t>(words.size());
    if (start != 0 || count > BlockWords())
        return Refuse(context, "Only block 0 of a NAND flash can be verified");
    const uint32_t status = Reset(context, onfi_.Bus16());
    if (status != 0) {
        Fail(context, 0, 0, static_cast<int32_t>(status), FlashStatus::VerifyFailed);
        return false;
    }
    if (upload && !UploadDriver(context, true))
        return false;
    context.SetTotalRange(0, static_cast<int>(count));
    QuickSum host;
    for (uint32_t done = 0; done < count;) {
        const uint32_t address = start + done;
        const std::span<const uint16_t> run = words.subspan(done, std::min(NandVerifyRunWords, count - done));
        context.Window().Select(address);
        // Both sides agreed up to here, so this one value can start the target's sum and also the
        // page-by-page comparison.
        const QuickSum before = host;
        host = HostQuickSum(host, run.data(), run.size());
        QuickSum sum = before;
        // A call that failed for another reason than an abort is treated like a difference: the
        // slower page comparison decides, and if it finds every page equal the verify goes on.
        if (!QuickSumRun(context, static_cast<uint32_t>(run.size()), sum) || sum != host) {
            if (context.LastDriverFailure() == DriverCallFailure::Aborted) {
                context.ReportChecksumFailure(TargetAddress(context));
                return false;
            }
            // Page by page the host names the first page and word that differ.
            if (!ComparePages(context, run, before))
                return false;
        }
        context.AddTotal(static_cast<int>(run.size()));
        context.ShowStatus("EXT:" + HexString8(address));
        done += static_cast<uint32_t>(run.size());
        context.Window().Select(start + done);
        if (context.PollAbort()) {
            Fail(context, start + done, 0, -1, FlashStatus::Aborted);
            return false;
        }
    }
    context.Window().Select(start);
    context.SetResult(FlashStatus::VerifySuccess);
    return true;
}

// Lets the driver read and sum `words` words from the selected row on, continuing from `sum`,
// which then holds the target's result. The count is sent as a single 16-bit word, so a run has to
// stay below 65536 words.
bool FlashDriverNAND::QuickSumRun(FlashDriverIf& context, uint32_t words, QuickSum& sum) {
    MSComm& link = context.Link();
    const uint32_t row = Row(context);
    // Set in advance for the plain link accesses below, which record no cause here. An Aborted
    // left from an earlier call would make VerifyBlock report that the user had stopped.
    context.SetDriverFailure(DriverCallFailure::LinkLost);
    return link.WriteIram(td::AddressLowWord, row & 0xFFFF) && link.WriteIram(td::AddressHighWord, row >> 16) &&
           link.WriteIram(td::CountWord, words & 0xFFFF) && WriteDriverSums(link, sum) &&
           CallDriverRoutine(context, td::NandChecksum, words) && ReadDriverSums(link, sum);
}

// `host` is the sum before these words, and both sides continue from it. Each page is loaded into
// the data window and summed there by the block driver; its words travel over the link only when
// the sums differ, to name the first wrong one.
bool FlashDriverNAND::ComparePages(FlashDriverIf& context, std::span<const uint16_t> words, QuickSum host) {
    const uint32_t first = context.Window().Address();
    QuickSum sum = host;
    std::vector<uint16_t> back(PageWords);
    for (uint32_t done = 0; done < words.size();) {
        // A short last page is compared up to the end of the image, not over its padding.
        const uint32_t size = std::min(PageWords, static_cast<uint32_t>(words.size()) - done);
        context.Window().Select(first + done);
        const uint32_t target = TargetAddress(context);
        const uint32_t read = PageOperation(context, CmdRead, 0xB530, Row(context));
        if (read != 0) {
            // For a page at offset 0x800 the subtraction wraps to 0xECC00800, so the page stays
            // readable behind the "ECC".
            Fail(context, (target & RowAddressMask) - EccMarker, 0, static_cast<int32_t>(read),
                 FlashStatus::VerifyFailed);
            return false;
        }
        host = HostQuickSum(host, words.data() + done, size);
        // Summed from the base of the window, not from `target`: the page operation puts whichever
        // row it read at that place.
        if (!context.TargetChecksum(sum, dataWindow_, size)) {
            context.ReportChecksumFailure(target);
            return false;
        }
        if (sum != host) {
            if (!context.Link().ReadMemory(dataWindow_, static_cast<int>(size), back.data())) {
                Fail(context, target, words[done], -1, FlashStatus::VerifyFailed);
                return false;
            }
            uint32_t i = 0;
            while (i < size && back[i] == words[done + i])
                ++i;
            // Sums that differ over words that read back the same are still no verified page.
            if (i == size)
                Fail(context, target, words[done], -1, FlashStatus::VerifyFailed);
            else
                Fail(context, target + i, words[done + i], back[i], FlashStatus::VerifyFailed);
            return false;
        }
        done += size;
    }
    return true;
}

} // namespace qor

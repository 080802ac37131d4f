// The parallel flash driver's description side: selecting a device by identification or by
// name, the preparation before every operation, and the command tables written to the part
// with the waits that follow them.
#include "programmer/FlashDriverTDF.h"

#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/LinkDeadline.h"
#include "debug/link/MSComm.h"
#include "programmer/DriverOption.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/ParallelFlashBlock.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qor {
namespace {

namespace td = targetdriver;
namespace pb = targetdriver::parallel;

constexpr uint32_t A42xLowLimit = 1024;
constexpr uint32_t A42xCommandShift = 2048;
constexpr uint16_t TdfStatusReady = 0x80;
constexpr uint16_t DefaultReadArray = 0xF0;

// Saturates instead of wrapping: an end of 0x100000000 words becomes 0xFFFFFFFF, where a plain
// cast would give 0, the size that Prepare takes for an unidentified device.
uint32_t Clamp32(uint64_t value) {
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// A code of a command pair for the block driver, or nothing for a word it cannot take.
uint16_t AddressCode(int64_t address) {
    if (address == DriverWord::Block)
        return pb::BlockCode;
    if (address == DriverWord::User)
        return pb::UserCode;
    return static_cast<uint16_t>(address);
}

} // namespace

// Copies the description and drops all that was known of the former device. The size stays 0 and
// the sector list empty until SelectDevice or Identify picks a device; until then deviceId_ is
// just the first device's id.
void FlashDriverTDF::UseDescription(const TdfDrv& description) {
    drv_ = description;
    selected_.reset();
    cfiPresent_ = false;
    bufferWords_ = 0;
    deviceId_ = drv_.devices.empty() ? 0 : drv_.devices.front().id.id;
    sizeWords_ = 0;
    name_.clear();
    sectors_.clear();
    SetConfigured(true);
}

// Takes the device from the description alone, without reading the part. An index out of range
// changes nothing; a device without boundaries gets size 0, and otherwise the last boundary is the
// size in words.
void FlashDriverTDF::SelectDevice(size_t index) {
    if (index >= drv_.devices.size())
        return;
    const TdfDevice& device = drv_.devices[index];
    selected_ = index;
    name_ = device.name;
    deviceId_ = device.id.id;
    sectors_ = device.boundaries;
    sizeWords_ = sectors_.empty() ? 0 : Clamp32(sectors_.back());
}

bool FlashDriverTDF::Select(const ParallelDeviceMatch& match) {
    if (!match.description)
        return false;
    UseDescription(*match.description);
    SelectDevice(match.device);
    return true;
}

std::string FlashDriverTDF::GetManufacturerName() const {
    return drv_.manufacturerNames.empty() ? std::string() : drv_.manufacturerNames.front();
}

// Picks the description's device that fits the ids read from the part and rebuilds name, sectors
// and size. The ids read are returned whether or not a device fits, 0x0001 and 0x227E as
// 0x0001227E, so callers must look at the size to learn of a match.
uint32_t FlashDriverTDF::Identify(const ParallelIdRecord& record) {
    const uint16_t m = record.autoselect[0], d = record.autoselect[1];
    // Needs a CFI answer and every listed query byte equal, comparing the low byte only; an index
    // beyond the record fails. With an empty list the CFI answer alone is enough.
    bool cfiMatch = record.cfiPresent;
    for (const auto& [index, value] : drv_.cfiMatch)
        cfiMatch = cfiMatch && index < record.cfi.size() && (record.cfi[index] & 0xFFu) == value;
    // Cleared before the search, so that a part that does not fit leaves no sectors or size of the
    // device identified before.
    selected_.reset();
    cfiPresent_ = record.cfiPresent;
    bufferWords_ = 0;
    deviceId_ = drv_.devices.empty() ? 0 : drv_.devices.front().id.id;
    sizeWords_ = 0;
    name_.clear();
    sectors_.clear();
    if (m == drv_.manufacturerId) {
        // Among several fitting CFI entries the last one stays, as the loop goes on; the first
        // entry whose own id fits ends the search and replaces any of them.
        for (size_t i = 0; i < drv_.devices.size(); ++i) {
            const TdfIdSpec& id = drv_.devices[i].id;
            if (DriverWord::IsCfi(id.id)) {
                // A CFI device holds until a device with its own id answers.
                if (cfiMatch)
                    selected_ = i;
                continue;
            }
            // Devices sharing an id are told apart by further autoselect words, each of which must
            // be present in the record and equal.
            bool holds = id.id == d;
            for (const auto& [index, value] : id.checks)
                holds = holds && index < record.autoselect.size() && record.autoselect[index] == value;
            if (holds) {
                selected_ = i;
                break;
            }
        }
    }
    if (selected_) {
        const TdfDevice& device = drv_.devices[*selected_];
        name_ = device.name;
        // With a CFI layout deviceId_ carries the layout word, not an id, to the region step
        // below, and the sectors stay empty. If the part gave no regions, the size therefore ends
        // up 0.
        if (cfiMatch && DriverWord::IsCfi(device.layout)) {
            deviceId_ = device.layout;
        } else {
            sectors_ = device.boundaries;
            deviceId_ = device.id.id;
        }
    }
    // The sector list of a CFI device comes from its erase-block regions, in the order the query
    // gives them or the other way round, as the description's word and the block sizes say.
    if (selected_ && record.cfiPresent && !record.regions.empty() && m == drv_.manufacturerId &&
        DriverWord::IsCfi(deviceId_)) {
        bufferWords_ = record.bufferWords;
        int64_t order = deviceId_;
        // CfiTop wants the large blocks first and CfiBot the small ones. With regions of 4096 and
        // then 32768 words, CfiTop finds first < last and reverses the list, while CfiBot keeps
        // it. Equal sizes keep the query's order.
        const uint32_t first = record.regions.front().blockWords, last = record.regions.back().blockWords;
        if (order == DriverWord::CfiTop)
            order = first >= last ? DriverWord::Cfi : DriverWord::CfiRev;
        else if (order == DriverWord::CfiBot)
            order = last >= first ? DriverWord::Cfi : DriverWord::CfiRev;
        std::vector<CfiRegion> regions = record.regions;
        if (order == DriverWord::CfiRev)
            std::reverse(regions.begin(), regions.end());
        uint64_t total = 0;
        // The list starts with 0 and then holds the running end of each block, so n blocks give n
        // + 1 values: two blocks of 4096 words and one of 32768 give 0, 4096, 8192, 40960.
        sectors_.assign(1, 0);
        for (const CfiRegion& region : regions) {
            for (uint32_t i = 0; i < region.blocks; ++i) {
                total += region.blockWords;
                sectors_.push_back(total);
            }
        }
        // The order word has done its work; from here on deviceId_ is the id read from the part.
        deviceId_ = d;
    }
    sizeWords_ = sectors_.empty() ? 0 : Clamp32(sectors_.back());
    return (static_cast<uint32_t>(m) << 16) | d;
}

// Lays out what the block driver needs to program by itself: status type, masks, time limit and
// the program commands as address and data pairs. An empty result means failure, with the reason
// added to the error text.
std::vector<uint16_t> FlashDriverTDF::BlockDriverParameters(std::string& error) const {
    std::vector<uint16_t> block(td::BlockBlockWords, 0);
    block[pb::StatusTypeWord] = static_cast<uint16_t>(drv_.statusType);
    block[pb::ErrorMaskWord] = static_cast<uint16_t>(drv_.errorMask);
    block[pb::MaskLowWord] = static_cast<uint16_t>(drv_.maskCmd);
    block[pb::MaskHighWord] = static_cast<uint16_t>(drv_.maskCmd >> 16);
    block[pb::TimeoutWord] = static_cast<uint16_t>(std::min<uint32_t>(Timeout(), 0xFFFF));
    const std::vector<TdfCommand>& table = drv_.hasWordWrite ? drv_.wordWrite : drv_.pageWrite;
    // A word write handles one word at a time. A page write uses the buffer size Identify took
    // from the CFI data, or 1 when it found none.
    const uint32_t count = drv_.hasWordWrite ? 1 : std::max<uint32_t>(bufferWords_, 1);
    // Checked before any pair is stored, because each takes two words of a block of fixed size.
    if (table.size() > pb::MaxPairs) {
        error += "Program command table too long for the target driver";
        return {};
    }
    block[pb::PairCountWord] = static_cast<uint16_t>(table.size());
    size_t at = pb::FirstPairWord;
    for (const TdfCommand& pair : table) {
        uint16_t address = AddressCode(pair.address);
        uint16_t data = static_cast<uint16_t>(pair.data);
        // A data block pair replaces whatever address was coded and carries its length in the data
        // word: with a 16-word buffer that is BlockCountBase + 16.
        if (pair.data == DriverWord::Block) {
            address = pb::BlockCode;
            data = static_cast<uint16_t>(pb::BlockCountBase + count);
        } else if (pair.data == DriverWord::CountBut1) {
            data = pb::CountBut1Code;
        } else if (pair.data == DriverWord::Count) {
            data = pb::CountCode;
        } else if (pair.data == DriverWord::User) {
            data = pb::UserCode;
        }
        block[at++] = address;
        block[at++] = data;
    }
    // The block from internal RAM 67 on: the tag and the two ROM routines come first.
    return std::vector<uint16_t>(block.begin() + (td::FirstParameterWord - td::ParameterBlock), block.end());
}

// Identification has to come first, since the parameters built further down use the buffer size it
// finds. The window must already stand on the flash, as the part itself is read.
bool FlashDriverTDF::Prepare(FlashDriverIf& context, std::string& error) {
    if (!Configured()) {
        error += "No Driver Description for Parallel Flash";
        return false;
    }
    ParallelIdRecord record;
    if (!ReadParallelIdentification(context, record)) {
        error += "Unable to read the identification of the Parallel Flash";
        return false;
    }
    Identify(record);
    // Size 0 covers both a part that fits no device and one that fits but yields no sector list.
    if (sizeWords_ == 0) {
        error += "DeviceID Mismatch:, read " + HexString4(record.autoselect[0]) + ":" +
                 HexString4(record.autoselect[1]) + ",\r\nexpected " + HexString4(drv_.manufacturerId) + ":";
        for (size_t i = 0; i < drv_.devices.size(); ++i)
            error += (i ? ", " : "") + HexString4(static_cast<uint32_t>(drv_.devices[i].id.id) & 0xFFFF);
        return false;
    }
    // The old driver is forgotten on every family. Those below A43x stop here with none loaded;
    // the others get one uploaded with this part's parameters.
    context.DriverImage().Clear();
    context.SetTargetDriverLoaded(false);
    if (context.Family() < FamilyCodeA43x)
        return true;
    const std::vector<uint16_t> parameters = BlockDriverParameters(error);
    if (parameters.empty())
        return false;
    return context.UploadTargetDriver(error, parameters);
}

// Masks the window's address down to where command addresses count from. On A42x a base below 1024
// moves up by 2048, so with base 0 a command for 0x555 is written to 0xD55.
uint32_t FlashDriverTDF::CommandBase(FlashDriverIf& context) const {
    uint32_t base = context.Window().LinkAddress() & drv_.maskCmd;
    if (context.Family() == FamilyCodeA42x && base < A42xLowLimit)
        base += A42xCommandShift;
    return base;
}

// Sends a table that concerns a single word: counts become 1, counts less one become 0, and user
// or block data becomes the given value. User and block addresses mean the window's current
// address. The first failed write ends it, with the rest of the sequence unsent.
bool FlashDriverTDF::RunCommands(FlashDriverIf& context, const std::vector<TdfCommand>& table, uint16_t value) {
    const uint32_t target = context.Window().LinkAddress(), base = CommandBase(context);
    for (const TdfCommand& pair : table) {
        const bool here = pair.address == DriverWord::User || pair.address == DriverWord::Block;
        const uint32_t address = here ? target : base + static_cast<uint32_t>(pair.address);
        uint16_t data = static_cast<uint16_t>(pair.data);
        if (pair.data == DriverWord::Count)
            data = 1;
        else if (pair.data == DriverWord::CountBut1)
            data = 0;
        else if (pair.data == DriverWord::User || pair.data == DriverWord::Block)
            data = value;
        if (!context.Link().WriteWord(address, data))
            return false;
    }
    return true;
}

// The block is written without read-back: until the confirm command the part still reads its
// old contents, so a read-back could only fail (and a second write would load the buffer again).
bool FlashDriverTDF::WriteData(FlashDriverIf& context, const std::vector<TdfCommand>& table,
                               std::span<const uint16_t> data) {
    // Besides having nothing to send, an empty span would make the count less one wrap to 0xFFFF
    // and leave no first word to take.
    if (data.empty())
        return true;
    const uint32_t target = context.Window().LinkAddress(), base = CommandBase(context);
    const uint16_t words = static_cast<uint16_t>(data.size());
    MSComm& link = context.Link();
    for (const TdfCommand& pair : table) {
        // Only a pair with the block word on both sides moves the whole data, in one transfer; a
        // block word on one side alone stands for the target address or the first data word.
        if (pair.address == DriverWord::Block && pair.data == DriverWord::Block) {
            if (!link.WriteMemory(target, static_cast<int>(data.size()), data.data(), false))
                return false;
            continue;
        }
        const bool here = pair.address == DriverWord::User || pair.address == DriverWord::Block;
        const uint32_t address = here ? target : base + static_cast<uint32_t>(pair.address);
        uint16_t value = static_cast<uint16_t>(pair.data);
        // Sixteen words are announced as 15 here and as 16 by the plain count. The count has 16
        // bits, so the caller must keep the data below 65536 words.
        if (pair.data == DriverWord::CountBut1)
            value = static_cast<uint16_t>(words - 1);
        else if (pair.data == DriverWord::Count)
            value = words;
        else if (pair.data == DriverWord::User || pair.data == DriverWord::Block)
            value = data.front();
        if (!link.WriteWord(address, value))
            return false;
    }
    return true;
}

// Polls the word at target + offset until the part is done. Status type 0 waits for the expected
// data, type 1 for the ready bit, and higher types return true without a read. A false result with
// aborted unset means a time-out, an error status or a failed read.
bool FlashDriverTDF::WaitDone(FlashDriverIf& context, uint16_t expected, uint32_t timeoutMs, uint32_t offset,
                              bool& aborted) {
    aborted = false;
    if (drv_.statusType > 1)
        return true;
    MSComm& link = context.Link();
    const uint32_t target = context.Window().LinkAddress();
    uint32_t poll = target + offset;
    // Judged by the target itself and not by the masked base, unlike in CommandBase, so a high
    // target whose base is 0 has its commands shifted but is polled in place.
    if (context.Family() == FamilyCodeA42x && target < A42xLowLimit)
        poll += A42xCommandShift;
    // A mask of 0 names no error bits. The type 0 branch tests for that first, as (word & 0) == 0
    // would hold on every read.
    const uint32_t mask = drv_.errorMask & 0xFFFF;
    LinkDeadline deadline(context.Clock(), timeoutMs);
    bool done = false;
    // A part that is done soon is seen soon: the pause doubles from a millisecond up to
    // PollPauseMs, where a long erase settles.
    uint64_t pauseMs = 1;
    for (;;) {
        const uint32_t word = link.ReadXtMemAt(poll);
        if (word == UnknownValue)
            break;
        if (drv_.statusType == 1) {
            // Error bits count only once the ready bit is up. With a mask of 0x30, a word of 0x80
            // is success, while 0xA0 is a failure whose status is cleared before leaving.
            if (word & TdfStatusReady) {
                done = (word & mask) == 0;
                if (!done)
                    RunCommands(context, drv_.clearStatus, 0);
                break;
            }
        } else {
            // Returns without the read-array command below, since the part already shows its data.
            if (word == expected)
                return true;
            // Every error bit up: the part may just have finished, so one more read decides.
            if (mask != 0 && (word & mask) == mask) {
                const uint32_t again = link.ReadXtMemAt(poll);
                if (again == expected)
                    return true;
                RunCommands(context, drv_.clearStatus, 0);
                break;
            }
        }
        // Tested after the read, so even a time limit of 0 gets one look at the part.
        if (deadline.Passed())
            break;
        if (context.PollAbort()) {
            aborted = true;
            if (drv_.statusType == 0)
                RunCommands(context, drv_.clearStatus, 0);
            break;
        }
        std::this_thread::sleep_until(deadline.NextLook(pauseMs));
        pauseMs = std::min<uint64_t>(2 * pauseMs, PollPauseMs);
    }
    // Each way out of the loop by break passes here, type 1 success included, to put the part back
    // to reading its contents. The outcome of these writes is ignored; done alone decides the
    // result.
    if (drv_.readArray.empty())
        link.WriteWord(target, DefaultReadArray);
    else
        RunCommands(context, drv_.readArray, 0);
    return done;
}

} // namespace qor

/*
 * Models a QSPI controller as hooks on four I/O registers and on a window of external memory.
 * Register writes move it between phases: a new R0 arms a transfer, and the first window access
 * then starts the command on one device or on both. Further accesses stream bytes, and the devices
 * carry out a command only when EndTransfer closes it, so a program or register write changes
 * nothing until then. Control installs the hooks on its first command and sets up the controller
 * and the devices for a test.
 */
#include "tests/support/kyvsim/KyvSimQspi.h"

#include "common/Numbers.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"

namespace qor::kyvsim {
namespace {

// Bit 15 serves two registers: the busy flag when R2 is read, and the memory-mapped switch in R3.
constexpr uint16_t BusyBit = 0x8000;
constexpr uint16_t OpenBit = 0x0400;
constexpr uint16_t DataPhase = 0x0018;

// Leaves `value` alone when the text is refused; "YES" or "y" is refused too.
bool StrictYesNo(const std::string& text, bool& value) {
    if (text != "yes" && text != "no")
        return false;
    value = text == "yes";
    return true;
}

} // namespace

KyvSimQspi::KyvSimQspi(KyvSimMemory& memory, int controller) : memory_(memory), controller_(controller) {
    // Both devices are set up even for a single flash, so that "dual yes" later finds a matching
    // second one.
    for (KyvSimQspiDevice& device : devices_) {
        device.SetSize(0x1000000);
        device.SetId({0xEF, 0x40, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00});
    }
}

// Until a test asks for the flash, the registers and memory stay plain.
void KyvSimQspi::Attach() {
    if (attached_)
        return;
    attached_ = true;
    // The hooks hold this object's address, so it has to exist for as long as the memory may call
    // them.
    memory_.HookWindow([this](uint32_t address) { return ReadWindow(address); },
                       [this](uint32_t address, uint16_t value) { return WriteWindow(address, value); });
    HookRegisters();
}

void KyvSimQspi::HookRegisters() {
    for (int i = 0; i < 4; ++i) {
        uint8_t reg = static_cast<uint8_t>(controller_ + i);
        memory_.HookIo(
            reg,
            [this, i](uint16_t) -> uint16_t {
                uint16_t value = r_[static_cast<size_t>(i)];
                if (i == 2)
                    return static_cast<uint16_t>(controllerBusy_ ? value | BusyBit : value & ~BusyBit);
                // Outside Mapped the bit reads clear, but r_[3] keeps it as written. After R3 =
                // 8000 and a new R0 it reads 0, and an R2 write without bit 10 still finds it and
                // maps the flash.
                if (i == 3 && phase_ != Phase::Mapped)
                    return static_cast<uint16_t>(value & ~BusyBit);
                return value;
            },
            [this, i](uint16_t value) -> uint16_t {
                if (i == 0) {
                    // Closing first lets the devices carry out a write still open before R0 names
                    // the next command. EndTransfer leaves Idle behind, so Armed has to be set
                    // after it.
                    EndTransfer();
                    phase_ = Phase::Armed;
                } else if (i == 2 && !(value & OpenBit) && (r_[3] & BusyBit)) {
                    // R0 to R2 written after R3 with bit 15: memory-mapped reading with that command.
                    EndTransfer();
                    phase_ = Phase::Mapped;
                } else if (i == 2 && !(value & OpenBit) && (phase_ == Phase::Reading || phase_ == Phase::Writing)) {
                    // This ends in Idle, where window accesses are declined until R0 arms a
                    // transfer or mapping is turned on.
                    EndTransfer();
                } else if (i == 3 && (value & BusyBit)) {
                    EndTransfer();
                    phase_ = Phase::Mapped;
                } else if (i == 3 && phase_ == Phase::Mapped) {
                    phase_ = Phase::Armed; // R0 to R2 set up a transfer after all
                }
                r_[static_cast<size_t>(i)] = value;
                return value;
            });
    }
}

// After "window swap" controller 96 answers from 0x40000000 to 0xBFFFFFFF and 100 below that; 104
// keeps its place.
bool KyvSimQspi::InWindow(uint32_t address) const {
    int low = swapped_ ? 100 : 96, middle = swapped_ ? 96 : 100;
    if (address < 0x40000000)
        return controller_ == low;
    if (address < 0xC0000000)
        return controller_ == middle;
    return controller_ == 104;
}

uint32_t KyvSimQspi::Offset(uint32_t address) const {
    // The start depends on the address alone, so a swap changes which controller answers but not
    // the offset: 0x40000010 gives 0x10 either way.
    uint32_t start = address < 0x40000000 ? 0 : address < 0xC0000000 ? 0x40000000 : 0xC0000000;
    return address - start;
}

void KyvSimQspi::StartTransfer(uint8_t command) {
    for (int lane = 0; lane < Lanes(); ++lane)
        devices_[static_cast<size_t>(lane)].Begin(command);
}

void KyvSimQspi::EndTransfer() {
    // Only these two phases have a command open on the devices; in the others just the phase is
    // reset.
    if (phase_ == Phase::Reading || phase_ == Phase::Writing) {
        for (int lane = 0; lane < Lanes(); ++lane)
            devices_[static_cast<size_t>(lane)].End();
    }
    phase_ = Phase::Idle;
}

std::optional<uint16_t> KyvSimQspi::ReadWindow(uint32_t address) {
    if (!InWindow(address) || phase_ == Phase::Idle)
        return std::nullopt;
    uint32_t offset = Offset(address);
    switch (phase_) {
    case Phase::Mapped: {
        // Mapped reads go straight to the array and use up no busy polls. Word offset 0x10 is byte
        // 0x10 of each device in a pair, or bytes 0x20 and 0x21 of a single one, low byte first.
        // With a size of 0x1000000, a single device repeats from word 0x800000.
        KyvSimQspiDevice& first = devices_[0];
        if (dual_)
            return static_cast<uint16_t>(first.ReadArray(offset % first.Size()) |
                                         devices_[1].ReadArray(offset % first.Size()) << 8);
        uint32_t byte = static_cast<uint32_t>((uint64_t{offset} * 2) % first.Size());
        return static_cast<uint16_t>(first.ReadArray(byte) | first.ReadArray(byte + 1) << 8);
    }
    case Phase::Armed:
        // The access that starts the command also answers its first byte. The address plays no
        // part in a read transfer: each access takes the next byte, wherever in the window it
        // falls.
        StartTransfer(static_cast<uint8_t>(r_[0]));
        phase_ = Phase::Reading;
        [[fallthrough]];
    case Phase::Reading: {
        uint8_t low = devices_[0].Read();
        // A single device leaves the high lane floating.
        uint8_t high = dual_ ? devices_[1].Read() : 0xFF;
        return static_cast<uint16_t>(low | high << 8);
    }
    default:
        return 0xFFFF;
    }
}

bool KyvSimQspi::WriteWindow(uint32_t address, uint16_t value) {
    if (!InWindow(address) || phase_ == Phase::Idle)
        return false;
    uint32_t offset = Offset(address);
    const uint8_t code = static_cast<uint8_t>(r_[0]);
    switch (phase_) {
    case Phase::Mapped:
        // Mapped memory is read-only: the word is taken and dropped.
        return true;
    case Phase::Reading:
        // The word only closes the read; its value goes nowhere.
        EndTransfer();
        return true;
    case Phase::Armed: {
        // Begin resets the device's address, so the command has to start before the address is
        // given.
        StartTransfer(static_cast<uint8_t>(r_[0] >> 8));
        if (code == 3 || code == 11) {
            // A word holds one byte of each device in a pair but two of a single one: word offset
            // 0x80 is byte 0x80 in each, or byte 0x100.
            uint32_t byte = dual_ ? offset : static_cast<uint32_t>(uint64_t{offset} * 2);
            for (int lane = 0; lane < Lanes(); ++lane)
                devices_[static_cast<size_t>(lane)].Address(byte);
        }
        if (!(r_[2] & DataPhase)) {
            // EndTransfer closes the devices only in Reading or Writing, so the phase is set just
            // for that call. A write enable (R0 = 0600, R2 without bits 3-4) thus takes effect
            // within this one access.
            phase_ = Phase::Reading;
            EndTransfer();
            return true;
        }
        // The word that starts the command carries its first data too, hence the fall through.
        phase_ = Phase::Writing;
        [[fallthrough]];
    }
    case Phase::Writing:
        if (dual_) {
            devices_[0].Write(static_cast<uint8_t>(value));
            devices_[1].Write(static_cast<uint8_t>(value >> 8));
        } else {
            // For the word 0x3412, code 3 sends 12 and then 34; with another code only 12 goes
            // out.
            devices_[0].Write(static_cast<uint8_t>(value));
            if (code == 3)
                devices_[0].Write(static_cast<uint8_t>(value >> 8));
        }
        return true;
    default:
        return true;
    }
}

std::string KyvSimQspi::Control(const std::vector<std::string>& words) {
    if (words.empty())
        return "error: qspi what?";
    Attach();
    const std::string& what = words[0];
    std::vector<uint32_t> numbers;
    // These commands take names or decimal numbers. The arguments of the others must all be hex,
    // or the command is refused before a setting changes.
    bool numeric =
        what != "dual" && what != "window" && what != "controller-busy" && what != "controller" && what != "busy-polls";
    for (size_t i = 1; numeric && i < words.size(); ++i) {
        uint32_t value = 0;
        if (!ParseHexWord(words[i], value))
            return "error: not a hex number: " + words[i];
        numbers.push_back(value);
    }
    uint32_t number = 0;
    bool flag = false;
    if (what == "controller" && words.size() == 2 && ParseDecimalWord(words[1], number) &&
        (number == 96 || number == 100 || number == 104)) {
        // The old registers are found through controller_, so their hooks go before it changes.
        // The register values and the phase carry over to the new place.
        for (int i = 0; i < 4; ++i)
            memory_.HookIo(static_cast<uint8_t>(controller_ + i), nullptr, nullptr);
        controller_ = static_cast<int>(number);
        HookRegisters();
    } else if (what == "size" && numbers.size() == 1 && numbers[0] >= 0x400 && numbers[0] <= 0x8000000) {
        // The lower limit also rules out zero, as ReadWindow divides by the size.
        for (KyvSimQspiDevice& device : devices_)
            device.SetSize(numbers[0]);
    } else if (what == "id" && !numbers.empty() && numbers.size() <= 8) {
        // Bytes that are not given stay zero.
        std::array<uint8_t, 8> id{};
        for (size_t i = 0; i < numbers.size(); ++i)
            id[i] = static_cast<uint8_t>(numbers[i]);
        for (KyvSimQspiDevice& device : devices_)
            device.SetId(id);
    } else if ((what == "page" || what == "sector") && numbers.size() == 1 && numbers[0] > 0) {
        // Zero is refused in the condition because End divides by the page and the erase unit.
        for (KyvSimQspiDevice& device : devices_) {
            if (what == "page")
                device.SetPage(numbers[0]);
            else
                device.SetSector(numbers[0]);
        }
    } else if (what == "dual" && words.size() == 2 && StrictYesNo(words[1], flag)) {
        dual_ = flag;
    } else if (what == "window" && words.size() == 2 && (words[1] == "swap" || words[1] == "normal")) {
        swapped_ = words[1] == "swap";
    } else if (what == "busy-polls" && words.size() == 2 && ParseDecimalWord(words[1], number)) {
        for (KyvSimQspiDevice& device : devices_)
            device.SetBusyPolls(static_cast<int>(number));
    } else if (what == "never-ready" && words.size() == 1) {
        for (KyvSimQspiDevice& device : devices_)
            device.SetNeverReady(true);
    } else if (what == "controller-busy" && words.size() == 2 && StrictYesNo(words[1], flag)) {
        controllerBusy_ = flag;
    } else if (what == "error-bits" && numbers.size() == 1 && numbers[0] <= 0xFF) {
        for (KyvSimQspiDevice& device : devices_)
            device.SetErrorBits(static_cast<uint8_t>(numbers[0]));
    } else if (what == "reg" && numbers.size() == 3 && numbers[0] <= 1 && numbers[2] <= 0xFF) {
        devices_[numbers[0]].SetRegister(static_cast<uint8_t>(numbers[1]), static_cast<uint8_t>(numbers[2]));
    } else if (what == "registers-locked" && words.size() == 1) {
        for (KyvSimQspiDevice& device : devices_)
            device.SetRegistersLocked(true);
    } else if (what == "mismatch" && words.size() == 1) {
        // Taken from device 0's value, so the two differ whatever it is (00 gives 02), and
        // repeating the command does not undo it.
        devices_[1].SetRegister(0x35, static_cast<uint8_t>(devices_[0].Register(0x35) ^ 0x02));
    } else if (what == "stuck-page" && numbers.size() == 1) {
        for (KyvSimQspiDevice& device : devices_)
            device.SetStuckPage(numbers[0]);
    } else if (what == "flip" && numbers.size() == 2 && numbers[1] < 8) {
        devices_[0].Flip(numbers[0], numbers[1]);
    } else if (what == "poke" && numbers.size() >= 3 && numbers[0] <= 1) {
        // Data starts at the third number: "poke 0 100 AA BB" puts AA at 0x100 and BB at 0x101.
        for (size_t i = 2; i < numbers.size(); ++i)
            devices_[numbers[0]].Poke(numbers[1] + static_cast<uint32_t>(i - 2), static_cast<uint8_t>(numbers[i]));
    } else if (what == "dump" && (numbers.size() == 2 || numbers.size() == 3) && numbers[0] <= 1) {
        // The count is hex like the rest, so the limit is 4096 bytes. Addresses past the device's
        // end read as FF.
        uint32_t count = numbers.size() == 3 ? numbers[2] : 1;
        if (count == 0 || count > 0x1000)
            return "error: dump counts from 1 to 1000 (hex)";
        std::string text;
        for (uint32_t i = 0; i < count; ++i) {
            text += (text.empty() ? "" : " ") + HexMinWidth(devices_[numbers[0]].ReadArray(numbers[1] + i), 2);
        }
        return text;
    } else {
        // An unknown command, a wrong number of arguments and a value out of range all end here.
        std::string line = "qspi";
        for (const std::string& word : words)
            line += " " + word;
        return "error: cannot read '" + line + "'";
    }
    return "ok";
}

} // namespace qor::kyvsim

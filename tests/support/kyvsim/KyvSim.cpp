/*
 * Simulates the target's side of a serial debug line in milliseconds: host bytes enter with a
 * time, and answers wait in a queue with due times until the caller collects them. Receive applies
 * speed mismatch and armed faults, then passes what survives through Arrive, Drain and Process to
 * the decoder; replies go through Queue, which sets due times and applies outbound faults. The two
 * directions meet in busyUntil_, which holds input back while a monitor reply goes out. Restart
 * resets decoder and memory but keeps the fault counters and unlocked_. TakeDue hands out what is
 * due.
 */
#include "tests/support/kyvsim/KyvSim.h"

#include "common/Numbers.h"
#include "debug/link/MonitorProtocol.h"

#include <algorithm>
#include <cstdio>

namespace qor::kyvsim {
namespace {

// What the monitor sends when it starts again after a reset by the board: its acknowledge, as
// at link start-up. An assumption to check on hardware.
constexpr uint8_t ResetAnnouncement = monitor::Acknowledge;
// The legacy board passes the line through to the monitor, whose I/O register 254 divides this
// clock: 256 - value steps per bit.
constexpr uint8_t MonitorBaudIo = 254;
constexpr unsigned MonitorBaudClock = 921600;
// 0xF0 is 240, so 256 - 240 = 16 steps per bit and 921600 / 16 = 57600 baud.
constexpr uint16_t MonitorBaudSlow = 0xF0;
// What a byte sent at the wrong speed arrives as.
constexpr uint8_t GarbleMask = 0xA5;

// `position`: the byte's place in its reply, from 1.
// `replies` counts the replies to the fault's opcode when it names one, `opcode` is that of the
// command this reply answers.
bool HitsOutbound(const Fault& fault, uint64_t bytes, uint64_t replies, int opcode, uint64_t position) {
    // `base` is the counter's value when the fault was armed: number 1 armed after 40 bytes hits
    // byte 41.
    if (!fault.byCommand)
        return bytes - fault.base == fault.number;
    // A fault without an opcode matches a reply to whatever command; `at` 0 hits the whole reply
    // instead of one position.
    return (fault.opcode < 0 || fault.opcode == opcode) && replies - fault.base == fault.number &&
           (fault.at == 0 || fault.at == position);
}

std::string ReplyText(const DecodedCommand& command) {
    if (command.refused)
        return "refused";
    if (command.reply.empty())
        return "none";
    // Up to eight bytes are spelled out in hex, such as "05 12"; a longer reply is given by its
    // size, such as "9 bytes".
    if (command.reply.size() > 8)
        return std::to_string(command.reply.size()) + " bytes";
    std::string text;
    for (uint8_t byte : command.reply) {
        text += (text.empty() ? "" : " ") + HexMinWidth(byte, 2);
    }
    return text;
}

} // namespace

KyvSim::KyvSim(const KyvSimChip& chip, const KyvSimBoardOptions& board)
    : chip_(chip), memory_(chip_), decoder_(chip_, memory_), receiveBuffer_(monitor::MonitorReceiveBytes),
      board_(board) {
    locked_ = chip_.secured != 0;
    if (board_.Kind() == BoardKind::Legacy) {
        memory_.WriteIo(MonitorBaudIo, MonitorBaudSlow);
        // The hook ignores the value written and gives back the slow one, which models a board
        // whose speed change does not take.
        if (board_.RefusesBaud())
            memory_.HookIo(MonitorBaudIo, nullptr, [](uint16_t) { return MonitorBaudSlow; });
    }
    // Has to come after the speed register is written: Restart resets the memory to this state,
    // and with it the line to its slow speed.
    memory_.KeepAsPowerOn();
}

unsigned KyvSim::LineBaud() {
    if (board_.Kind() == BoardKind::Adapter)
        return board_.AdapterBaud();
    if (board_.Kind() != BoardKind::Legacy)
        return 0;
    // The mask keeps the register value within 0 to 255, so steps lies within 1 to 256 and the
    // division below cannot meet zero.
    unsigned steps = 256 - (memory_.ReadIo(MonitorBaudIo) & 0xFF);
    return MonitorBaudClock / steps;
}

bool KyvSim::Mismatched() {
    unsigned line = LineBaud();
    // An unknown speed on either side, 0, counts as a match.
    return line != 0 && hostBaud_ != 0 && line != hostBaud_;
}

std::string KyvSim::SpeedText() {
    unsigned line = LineBaud();
    return "host " + std::to_string(hostBaud_) + " line " + std::to_string(line != 0 ? line : hostBaud_);
}

// True means the byte was consumed here; false hands it on to the decoder. The board sees it
// first, then the erase exchange, then unlocking, which applies just to a locked chip.
bool KyvSim::TakeStartupByte(uint8_t byte, double now) {
    const double ready = now + latency_;
    KyvSimBoard::Answer answer;
    if (board_.Take(byte, answer)) {
        Transcribe(now, "board " + HexMinWidth(byte, 2) +
                            (answer.reply.empty() ? "" : " -> " + std::to_string(answer.reply.size()) + " bytes"));
        if (!answer.reply.empty())
            Queue(answer.reply, ready, false);
        // The board's own reply is queued before the restart, so the monitor's announcement
        // follows it on the line.
        if (answer.resetTarget)
            Restart(now, ready + answer.resetDelayMs, "reset");
        return true;
    }
    if (eraseStarted_) {
        // Cleared before the second byte is checked: a byte that does not complete the request
        // ends the exchange and is then looked at afresh below.
        eraseStarted_ = false;
        if (byte == monitor::EraseRequest[1]) {
            // The chip erases itself, read protection included.
            locked_ = false;
            // Remembered apart from locked_, because Restart works out locked_ again from
            // chip_.secured and this flag.
            unlocked_ = true;
            Transcribe(now, "erase -> EE");
            Queue({monitor::EraseDone}, ready, true);
            return true;
        }
    }
    if (byte == monitor::EraseRequest[0]) {
        eraseStarted_ = true;
        return true;
    }
    // A chip whose sessions are used up takes no unlock request, but the erase exchange above
    // stays open to it.
    if (!locked_ || chip_.secured == monitor::SecuredUsedUp)
        return false;
    if (byte == monitor::UnlockRequest) {
        // The confirm byte below counts only after an unlock request that was acknowledged;
        // another reply, or none (a negative value), leaves the chip locked.
        unlockAnswered_ = chip_.unlockReply == monitor::Acknowledge;
        Transcribe(now,
                   "unlock -> " + (chip_.unlockReply < 0 ? std::string("none")
                                                         : HexMinWidth(static_cast<uint8_t>(chip_.unlockReply), 2)));
        if (chip_.unlockReply >= 0)
            Queue({static_cast<uint8_t>(chip_.unlockReply)}, ready, true);
        return true;
    }
    if (byte == monitor::UnlockConfirm && unlockAnswered_) {
        // Set before Restart, which would otherwise lock the chip again.
        unlocked_ = true;
        Transcribe(now, "unlocked");
        Restart(now, ready, "reset");
        return true;
    }
    return false;
}

// Leaves out_ alone, so bytes already queued still go out ahead of the announcement. The memory is
// reset before the announcement is queued, so the restored speed register decides whether that
// byte is garbled.
void KyvSim::Restart(double now, double due, const std::string& why) {
    decoder_.Reset();
    memory_.Reset();
    received_.clear();
    eraseStarted_ = false;
    locked_ = chip_.secured != 0 && !unlocked_;
    std::string text = "none";
    if (!chip_.silent) {
        uint8_t announcement = locked_ ? chip_.secured : ResetAnnouncement;
        text = HexMinWidth(announcement, 2);
        // Sent as the monitor starts (a board may restart it a while after the byte that asked):
        // nothing waits for it.
        Queue({announcement}, due, false);
    }
    Transcribe(now, why + " -> " + text);
}

// Stores the present value of the counter the fault is measured by, so that its number counts from
// arming. The choice here must agree with what Hits, HitsOutbound and Receive subtract the base
// from.
void KyvSim::ArmFault(Fault fault) {
    // "dead cmd N": the line dies as the Nth command from now begins.
    if (fault.kind == FaultKind::Dead && fault.byCommand) {
        fault.inbound = true;
        fault.base = inCommands_;
        faults_.push_back(fault);
        return;
    }
    if (fault.kind == FaultKind::Dead) {
        // A dead line without a command count takes effect at once and is not kept in faults_;
        // replies still waiting are lost.
        dead_ = true;
        out_.clear();
        return;
    }
    if (fault.kind == FaultKind::ResetAt)
        fault.base = inCommands_;
    else if (fault.inbound && fault.opcode >= 0)
        fault.base = opcodeCommands_[static_cast<size_t>(fault.opcode)];
    else if (fault.inbound)
        fault.base = fault.byCommand ? inCommands_ : inBytes_;
    else if (fault.opcode >= 0)
        fault.base = opcodeReplies_[static_cast<size_t>(fault.opcode)];
    else
        fault.base = fault.byCommand ? outReplies_ : outBytes_;
    faults_.push_back(fault);
}

void KyvSim::ClearFaults() {
    faults_.clear();
    dead_ = false;
}

void KyvSim::Transcribe(double now, const std::string& text) {
    if (!transcript_)
        return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", now);
    transcript_(stamp + text);
}

// Splits the host's bytes into commands independently of the decoder, which may be behind, or may
// miss bytes that a fault drops.
void KyvSim::Track(uint8_t byte) {
    if (lineCommand_.empty()) {
        ++inCommands_;
        ++opcodeCommands_[byte];
    }
    lineCommand_.push_back(byte);
    linePosition_ = lineCommand_.size();
    lineOpcode_ = lineCommand_[0];
    const size_t length = KyvSimDecoder::CommandLength(chip_, lineCommand_);
    // A length of 0 ends the command at this byte, so the next byte counts as the start of a new
    // one. Position and opcode keep their values after the clear, for the fault checks on the last
    // byte.
    lineCommandEnds_ = length == 0 || linePosition_ >= length;
    if (lineCommandEnds_)
        lineCommand_.clear();
}

uint64_t KyvSim::CommandsSince(const Fault& fault) const {
    return (fault.opcode >= 0 ? opcodeCommands_[static_cast<size_t>(fault.opcode)] : inCommands_) - fault.base;
}

bool KyvSim::Hits(const Fault& fault) const {
    if (!fault.byCommand)
        return inBytes_ - fault.base == fault.number;
    return (fault.opcode < 0 || fault.opcode == lineOpcode_) && CommandsSince(fault) == fault.number &&
           (fault.at == 0 || fault.at == linePosition_);
}

// With a byte time of 1, two bytes handed over at 10 arrive at 11 and 12. A byte that is then lost
// has still used its time on the line.
void KyvSim::Receive(uint8_t byte, double now) {
    // The byte has crossed the line one byte time after the line was free and the host sent it.
    inputEnd_ = std::max(now, inputEnd_) + byteTime_;
    const double at = inputEnd_;
    if (dead_)
        return;
    if (Mismatched()) {
        // Garbled bytes are left out of inBytes_ and the command counts, so they do not bring a
        // fault nearer.
        ++garbledIn_;
        return;
    }
    ++inBytes_;
    // Runs before the faults are applied, so a dropped byte still advances the position within its
    // command.
    Track(byte);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->kind == FaultKind::Dead && inCommands_ - it->base >= it->number) {
            faults_.erase(it);
            dead_ = true;
            out_.clear();
            Transcribe(at, "line dead");
            return;
        }
    }
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const bool resetAt =
            it->kind == FaultKind::ResetAt && inCommands_ == it->base + 1 && linePosition_ == it->value;
        if (resetAt || (it->kind == FaultKind::Reset && Hits(*it))) {
            // Built before the erase below, which ends the life of the fault it reads.
            const std::string why =
                resetAt ? "reset after " + std::to_string(it->value) + " bytes"
                        : "reset at byte " + std::to_string(linePosition_) + " of " +
                              (lineOpcode_ <= monitor::LastOpcode ? std::string(monitor::OpcodeNames[lineOpcode_])
                                                                  : HexMinWidth(lineOpcode_, 2));
            // Erased first because Drain and Restart can both reach Queue, which removes entries
            // from faults_ itself and would invalidate the iterator.
            faults_.erase(it);
            // What the monitor would have taken by now it took; the rest is lost with the byte.
            Drain(at);
            Restart(at, at + latency_, why);
            return;
        }
    }
    int copies = 1;
    for (auto it = faults_.begin(); it != faults_.end();) {
        if (!it->inbound || it->kind == FaultKind::ResetAt || it->kind == FaultKind::Reset ||
            it->kind == FaultKind::Dead || !Hits(*it)) {
            ++it;
            continue;
        }
        if (it->kind == FaultKind::Drop)
            copies = 0;
        else if (it->kind == FaultKind::Dup)
            copies = 2;
        else if (it->kind == FaultKind::Corrupt)
            byte = static_cast<uint8_t>(byte ^ it->value);
        // A fault counted by command stays until that command is over.
        if (!it->byCommand || it->at != 0)
            it = faults_.erase(it);
        else
            ++it;
    }
    // Waits until the loop over faults_ is done, since Arrive can lead to Queue, which changes
    // that list.
    for (int i = 0; i < copies; ++i)
        Arrive(byte, at);
    faults_.erase(
        std::remove_if(faults_.begin(), faults_.end(),
                       [&](const Fault& f) {
                           if (!f.inbound || !f.byCommand || f.kind == FaultKind::ResetAt || f.kind == FaultKind::Dead)
                               return false;
                           const uint64_t since = CommandsSince(f);
                           // A fault on the second command with `at` 0 hits its bytes up to the
                           // last and goes here. One whose `at` lies beyond the end of the command
                           // goes here too, without having hit.
                           return since > f.number ||
                                  (since == f.number && lineCommandEnds_ && (f.opcode < 0 || f.opcode == lineOpcode_));
                       }),
        faults_.end());
}

void KyvSim::Arrive(uint8_t byte, double at) {
    // Older bytes are taken first, which keeps the order of arrival and may make the monitor busy
    // again before this byte is judged.
    Drain(at);
    if (received_.empty() && at >= busyUntil_) {
        Process(byte, at);
        return;
    }
    if (received_.size() < receiveBuffer_) {
        received_.push_back({byte, at});
        return;
    }
    ++overruns_;
    Transcribe(at, "receive buffer full: " + HexMinWidth(byte, 2) + " lost");
}

void KyvSim::Drain(double until) {
    while (!received_.empty() && busyUntil_ <= until) {
        // Copied and removed before Process, which can restart the target and clear received_. A
        // reply queued by Process moves busyUntil_ on and so ends the loop: with replies due at
        // 11, 12 and 13, a byte that came at 12 is taken at 13.
        const Arrived next = received_.front();
        received_.pop_front();
        Process(next.byte, std::max(next.at, busyUntil_));
    }
}

void KyvSim::Process(uint8_t byte, double at) {
    // Inside a partly received command a byte with a start-up value is data, so it goes to the
    // decoder.
    if (decoder_.PendingBytes() == 0 && TakeStartupByte(byte, at))
        return;
    // A read-protected chip answers nothing until it is unlocked or erased.
    if (locked_)
        return;
    // Read before Feed, to tell a byte lost to a running core from one that merely continues a
    // command.
    const bool running = decoder_.Running();
    std::optional<DecodedCommand> command = decoder_.Feed(byte);
    if (!command) {
        if (running)
            Transcribe(at, "core running: " + HexMinWidth(byte, 2) + " lost");
        return;
    }
    Transcribe(at, command->text + " -> " + ReplyText(*command));
    // A core left running sends its own bytes, not the monitor's.
    if (!command->refused && !command->reply.empty())
        Queue(command->reply, at + latency_, !decoder_.Running(), command->opcode);
}

void KyvSim::Halt(double now) {
    DecodedCommand command = decoder_.Halt();
    Transcribe(now, command.text + " -> " + ReplyText(command));
    // Measured from the end of the input when bytes are still crossing the line, so the stop reply
    // does not overtake them.
    if (!command.reply.empty())
        Queue(command.reply, std::max(now, inputEnd_) + latency_, true);
}

void KyvSim::Tick(double now) {
    std::optional<DecodedCommand> command = decoder_.Continue();
    if (!command)
        return;
    // The program's own bytes go out as they come; a stop is the monitor's reply.
    const bool stop = command->text != "trace";
    if (stop)
        Transcribe(now, command->text + " -> " + ReplyText(*command));
    Queue(command->reply, std::max(now, inputEnd_) + (stop ? latency_ : 0), stop);
}

void KyvSim::Reset(double now) {
    // Cleared before Restart, because Queue discards everything on a dead line, the announcement
    // included.
    dead_ = false;
    out_.clear();
    Restart(now, now + latency_, "reset");
}

void KyvSim::Queue(const std::vector<uint8_t>& bytes, double ready, bool monitor, int opcode) {
    if (dead_)
        return;
    ++outReplies_;
    if (opcode >= 0)
        ++opcodeReplies_[static_cast<size_t>(opcode)];
    // Decided once for the whole reply, by the speeds at queueing time rather than when the bytes
    // fall due.
    const bool garble = Mismatched();
    uint64_t position = 0;
    for (uint8_t byte : bytes) {
        ++position;
        if (garble)
            byte = static_cast<uint8_t>(byte ^ GarbleMask);
        ++outBytes_;
        int copies = 1;
        double extra = 0;
        for (auto it = faults_.begin(); it != faults_.end();) {
            // For a fault that names an opcode the count of this reply's opcode is used;
            // HitsOutbound then rejects it when the two opcodes differ.
            const uint64_t replies =
                it->opcode >= 0 && opcode >= 0 ? opcodeReplies_[static_cast<size_t>(opcode)] : outReplies_;
            if (it->inbound || !HitsOutbound(*it, outBytes_, replies, opcode, position)) {
                ++it;
                continue;
            }
            switch (it->kind) {
            case FaultKind::Drop:
                copies = 0;
                break;
            case FaultKind::Dup:
                copies = 2;
                break;
            case FaultKind::Corrupt:
                byte = static_cast<uint8_t>(byte ^ it->value);
                break;
            case FaultKind::Late:
                extra = static_cast<double>(it->value);
                break;
            default:
                break;
            }
            if (!it->byCommand)
                it = faults_.erase(it);
            else
                ++it;
        }
        for (int i = 0; i < copies; ++i) {
            // Follows the last byte queued, so a delay moves the later bytes too: ready at 10 with
            // byte time 1 and 5 extra on the second byte gives 11, 17 and 18. A dropped byte takes
            // no time.
            double due = std::max(ready, lastOutDue_) + byteTime_ + extra;
            lastOutDue_ = due;
            out_.push_back({due, byte});
        }
    }
    if (monitor)
        busyUntil_ = std::max(busyUntil_, lastOutDue_);
    // Faults on this reply have now been applied to every byte of it.
    faults_.erase(std::remove_if(faults_.begin(), faults_.end(),
                                 [&](const Fault& f) {
                                     if (f.inbound || !f.byCommand)
                                         return false;
                                     if (f.opcode < 0)
                                         return outReplies_ - f.base >= f.number;
                                     // The opcode comparison comes first, which also keeps a reply
                                     // with opcode -1 from indexing the array.
                                     return f.opcode == opcode &&
                                            opcodeReplies_[static_cast<size_t>(opcode)] - f.base >= f.number;
                                 }),
                  faults_.end());
}

double KyvSim::NextDue() const {
    // Waiting input can produce new output, so the caller must wake for it even when no byte is
    // queued. On a tie the output time serves for both, as TakeDue drains first.
    if (!received_.empty() && (out_.empty() || busyUntil_ < out_.front().due))
        return busyUntil_;
    return out_.empty() ? -1 : out_.front().due;
}

double KyvSim::BatchDue(double window) const {
    if (out_.empty())
        return NextDue();
    double due = out_.front().due;
    for (const Pending& pending : out_) {
        // The window is measured from the first byte, not from the one before: bytes due at 10,
        // 10.5 and 12 with a window of 1 give 10.5.
        if (pending.due > out_.front().due + window)
            break;
        due = pending.due;
    }
    return due;
}

std::vector<uint8_t> KyvSim::TakeDue(double now) {
    // Done first so that a reply to waiting input that is already due leaves with this batch.
    Drain(now);
    std::vector<uint8_t> bytes;
    while (!out_.empty() && out_.front().due <= now) {
        bytes.push_back(out_.front().byte);
        out_.pop_front();
    }
    return bytes;
}

} // namespace qor::kyvsim

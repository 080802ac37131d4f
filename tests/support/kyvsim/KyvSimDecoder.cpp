/*
 * Collects the host's bytes into commands and carries each one out on the simulated memories, the
 * Wyx model or the core, giving back transcript text and a reply. Feed appends to pending_, asks
 * CommandLength whether the command is complete, lets Execute read its operands from pending_,
 * then empties it. Go and Gr hand control to the core. While it runs, Feed gathers nothing, and
 * Continue and Halt produce the later results.
 */
#include "tests/support/kyvsim/KyvSimDecoder.h"

#include "common/Numbers.h"
#include "debug/link/MonitorProtocol.h"

namespace qor::kyvsim {
namespace {

using namespace qor::monitor;

// Low byte goes first, so 0x1234 is sent as 34 12.
void PutWord(std::vector<uint8_t>& reply, uint16_t value) {
    reply.push_back(static_cast<uint8_t>(value));
    reply.push_back(static_cast<uint8_t>(value >> 8));
}

// Three bytes, low first. Bits 24 to 31 are dropped: 0x500801 is sent as 01 08 50.
void Put24(std::vector<uint8_t>& reply, uint32_t value) {
    reply.push_back(static_cast<uint8_t>(value));
    reply.push_back(static_cast<uint8_t>(value >> 8));
    reply.push_back(static_cast<uint8_t>(value >> 16));
}

// Joins two operands into one 32-bit key, so hi=0001 lo=8000 gives 0x00018000. The cast comes
// before the shift because a uint16_t would be promoted to a signed int, which hi values from
// 0x8000 on would overflow.
uint32_t Address(uint16_t lo, uint16_t hi) {
    return (static_cast<uint32_t>(hi) << 16) | lo;
}

// A Wyx core's memory in the DSP commands' second operand, and the instruction that stops it.
constexpr uint16_t WyxCoreMemory = 0x800;
constexpr uint32_t WyxBreakWord = 0x500801;

} // namespace

// Counts a run with the cache model only when one is active. A count of zero is still written, so
// a missing "stale=" means that no cache is modelled.
std::string KyvSimDecoder::RunText() {
    return cache_.Active() ? " stale=" + std::to_string(cache_.Run()) : std::string();
}

// `pending` must hold at least the opcode. Lengths include the opcode byte, and a count is looked
// at only once its bytes are present: a WrBlock is 7 bytes long until its header is in, and with a
// count of 3 it then becomes 7 + 2 * 3 = 13.
size_t KyvSimDecoder::CommandLength(const KyvSimChip& chip, const std::vector<uint8_t>& pending) {
    const bool qorc = chip.qorc, qora = chip.qora, noAck = chip.noAck;
    const size_t have = pending.size();
    auto u16 = [&](size_t at) { return size_t(pending[at] | (pending[at + 1] << 8)); };
    switch (pending[0]) {
    case RdIram:
        return qorc ? 3 : 2;
    case WrIram:
        return qorc ? 6 : 4;
    case RdXtMem:
        // The longer form carries a 16-bit word count after the two address halves; the shorter
        // one reads a single word.
        return noAck ? 7 : 5;
    case WrXtMem:
        // Both forms start at 7 bytes for different reasons. With noAck these are opcode, address
        // and count, with the data still to come; otherwise the last two bytes are already the
        // single data word.
        return noAck ? (have >= 7 ? 7 + 2 * u16(5) : 7) : 7;
    case RdIo:
        return 2;
    case WrIo:
        return 4;
    case RDsp:
        return qora ? 3 : 5;
    case SetDspBrk:
        return qora ? 3 : 4;
    case WDsp:
        return qora ? 7 : 8;
    case Go:
        return 3;
    case Gr:
        return 2;
    case RdBlock:
        return 7;
    // A count over the limit is refused, but its words are still taken off the line so the next
    // command is read from its own first byte.
    case WrBlock:
        return have >= 7 ? 7 + 2 * u16(5) : 7;
    case WaitDspBk:
        return 4;
    case RDspBkData:
        return qorc ? 4 : 3;
    case FuseOrFlash:
        // One opcode serves two commands: a fuse read with a one-byte index on a qorc chip, an
        // internal-flash write on the others.
        if (qorc)
            return 2;
        if (have < 4)
            return 4;
        // The count byte means words or bytes depending on the chip. A count of 8 makes the
        // command 4 + 16 = 20 bytes long with wordFlash and 4 + 8 = 12 without.
        return 4 + (chip.wordFlash ? 2 * size_t(pending[3]) : size_t(pending[3]));
    case BlowEnter:
        return 1;
    case BlowFuse:
        return 3;
    case BlowExit:
        return 1;
    // Operands assumed (only typed by hand so far): a 16-bit address and an 8-bit count.
    case RdIramBlock:
        return 4;
    // Assumed: an 8-bit first register and an 8-bit count.
    case RdIoBlock:
        return 3;
    default:
        return 0;
    }
}

DecodedCommand KyvSimDecoder::Halt() {
    DecodedCommand c;
    c.opcode = StopRequest;
    std::string text;
    c.reply = core_.Halt(text);
    c.text = "halt" + text;
    return c;
}

// Gives nothing when the slice produced neither text nor reply bytes, so a quiet slice leaves no
// entry. Reply bytes without text are labelled "trace". The opcode is Go even when the run was
// resumed by Gr.
std::optional<DecodedCommand> KyvSimDecoder::Continue() {
    std::string text;
    std::vector<uint8_t> reply = core_.Continue(text);
    if (text.empty() && reply.empty())
        return std::nullopt;
    DecodedCommand c;
    c.opcode = Go;
    c.text = text.empty() ? "trace" : "stop" + text;
    c.reply = std::move(reply);
    return c;
}

// Yields at most one command per byte. The running check comes first, so bytes sent during a run
// never reach pending_ and cannot become the start of a later command.
std::optional<DecodedCommand> KyvSimDecoder::Feed(uint8_t byte) {
    if (core_.Running()) {
        if (chip_.qorc && byte == StopRequest)
            return Halt();
        return std::nullopt;
    }
    pending_.push_back(byte);
    size_t length = CommandLength(chip_, pending_);
    // The zero depends on the first byte alone, so just that one byte is dropped and the next is
    // tried as an opcode.
    if (length == 0) {
        pending_.clear();
        return std::nullopt;
    }
    if (pending_.size() < length)
        return std::nullopt;
    // The count of a block or flash write may have made the command longer than first known.
    if (pending_.size() < CommandLength(chip_, pending_))
        return std::nullopt;
    // Operands are read straight from pending_, so it may be cleared only after this call.
    DecodedCommand command = Execute();
    pending_.clear();
    return command;
}

// Relies on Feed having gathered the full command, because U16 and U24 index pending_ without a
// bounds check. The text is set before the Wyx model is called, as the model is handed the same
// string to add to.
DecodedCommand KyvSimDecoder::Execute() {
    DecodedCommand c;
    c.opcode = pending_[0];
    const bool ack = !chip_.noAck;
    std::string name = OpcodeNames[c.opcode];
    // On a noAck chip this adds nothing, so a write there ends with an empty reply.
    auto acknowledge = [&] {
        if (ack)
            c.reply.push_back(Acknowledge);
    };
    switch (c.opcode) {
    case RdIram: {
        // The wider chip sends a 16-bit address with a flag bit that is masked off before the
        // access; the others send an 8-bit index.
        uint32_t index = chip_.qorc ? (U16(1) & ~QorcIramAddressFlag) : pending_[1];
        c.text = name + " a=" + HexMinWidth(index, chip_.qorc ? 3 : 2);
        if (chip_.qorc)
            Put24(c.reply, memory_.ReadIram(index));
        else
            PutWord(c.reply, static_cast<uint16_t>(memory_.ReadIram(index)));
        break;
    }
    case WrIram: {
        uint32_t index = chip_.qorc ? (U16(1) & ~QorcIramAddressFlag) : pending_[1];
        // The value starts right after the address, at byte 3 for the two-byte form and at byte 2
        // for the one-byte form.
        uint32_t value = chip_.qorc ? U24(3) : U16(2);
        memory_.WriteIram(index, value);
        c.text = name + " a=" + HexMinWidth(index, chip_.qorc ? 3 : 2) + " v=" + HexMinWidth(value, chip_.qorc ? 6 : 4);
        // This only marks the transcript; the write itself has already been done like any other.
        if (chip_.qorc && index == KyvSimCore::MailboxFirst && value == KyvSimCore::MailboxAcknowledge)
            c.text += " mailbox acknowledged";
        acknowledge();
        break;
    }
    case RdXtMem: {
        uint16_t count = chip_.noAck ? U16(5) : 1;
        c.text = name + " lo=" + HexMinWidth(U16(1), 4) + " hi=" + HexMinWidth(U16(3), 4);
        if (chip_.noAck)
            c.text += " n=" + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The index is added to the joined 32-bit address, so a block runs on into the next
            // bank: lo=FFFF hi=0000 is followed by 0x00010000.
            const uint32_t address = Address(U16(1), U16(3)) + i;
            // Control words are answered from the Wyx model's state instead of from memory. The
            // test is made for each word, so a block may mix both sources.
            if (!chip_.qora && KyvSimWyx::IsControlWord(address))
                PutWord(c.reply, wyx_.Status(KyvSimWyx::CoreOf(address >> 16), c.text));
            else
                PutWord(c.reply, memory_.ReadWord(address));
        }
        break;
    }
    case WrXtMem: {
        uint16_t count = chip_.noAck ? U16(5) : 1;
        // Data begins after the count when there is one, otherwise directly after the address.
        size_t data = chip_.noAck ? 7 : 5;
        c.text = name + " lo=" + HexMinWidth(U16(1), 4) + " hi=" + HexMinWidth(U16(3), 4);
        if (chip_.noAck)
            c.text += " n=" + std::to_string(count);
        // A single word is shown by value, while a longer block is told by its count alone.
        if (count == 1)
            c.text += " v=" + HexMinWidth(U16(data), 4);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t address = Address(U16(1), U16(3)) + i;
            if (!chip_.qora && KyvSimWyx::IsControlWord(address))
                wyx_.WriteControl(KyvSimWyx::CoreOf(address >> 16), U16(data + 2 * i), c.text);
            else
                WriteExternal(address, U16(data + 2 * i));
        }
        acknowledge();
        break;
    }
    case RdIo:
        c.text = name + " r=" + HexMinWidth(pending_[1], 2);
        PutWord(c.reply, memory_.ReadIo(pending_[1]));
        break;
    case WrIo:
        c.text = name + " r=" + HexMinWidth(pending_[1], 2) + " v=" + HexMinWidth(U16(2), 4);
        memory_.WriteIo(pending_[1], U16(2));
        acknowledge();
        break;
    case RDsp: {
        // A qora chip has one 16-bit DSP address. On the others the second operand selects a space
        // and becomes the upper half of the key.
        uint32_t key = chip_.qora ? U16(1) : Address(U16(1), U16(3));
        c.text = name + " a=" + HexMinWidth(U16(1), 4) + (chip_.qora ? "" : " b=" + HexMinWidth(U16(3), 4));
        if (chip_.qora)
            PutWord(c.reply, static_cast<uint16_t>(memory_.ReadDsp(key)));
        else
            Put24(c.reply, memory_.ReadDsp(key));
        break;
    }
    case SetDspBrk:
        c.text = name + " a=" + HexMinWidth(U16(1), 4) + (chip_.qora ? "" : " b=" + HexMinWidth(pending_[3], 2));
        if (chip_.qora) {
            // The QORAxxx monitor answers the high half of the 32-bit DSP word (the host's
            // ReadDspHigh); RDsp gives the low half.
            PutWord(c.reply, static_cast<uint16_t>(memory_.ReadDsp(U16(1)) >> 16));
        } else {
            // The break word goes into the Wyx core's memory (space 0x800 + core); the reply is the
            // word it replaced.
            const uint32_t key = Address(U16(1), static_cast<uint16_t>(WyxCoreMemory | pending_[3]));
            // The old word has to be read before the break word is stored, or the reply would be
            // the break word itself.
            Put24(c.reply, memory_.ReadDsp(key));
            memory_.WriteDsp(key, WyxBreakWord);
        }
        break;
    case WDsp: {
        uint32_t key = chip_.qora ? U16(1) : Address(U16(1), U16(3));
        // A qora value is 32 bits wide with its low half first: 78 56 34 12 is 0x12345678. The
        // others send 24 bits after two address operands.
        uint32_t value = chip_.qora ? (U16(3) | (static_cast<uint32_t>(U16(5)) << 16)) : U24(5);
        memory_.WriteDsp(key, value);
        // The text shows the low 24 bits, so 0x12345678 appears as 345678 although the full value
        // was passed to memory.
        c.text = name + " a=" + HexMinWidth(U16(1), 4) + (chip_.qora ? "" : " b=" + HexMinWidth(U16(3), 4)) +
                 " v=" + HexMinWidth(value & 0xFFFFFF, 6);
        // Word 0 of a control space also drives the core model. The memory write above still
        // happens, and the model comes after the text because it is given c.text.
        if (!chip_.qora && U16(1) == 0 && KyvSimWyx::IsControlSpace(U16(3)))
            wyx_.WriteControl(KyvSimWyx::CoreOf(U16(3)), value, c.text);
        acknowledge();
        break;
    }
    case Go: {
        std::string run;
        // A routine of a loaded target driver runs on the core like any program.
        const std::string call = driver_.Describe(U16(1));
        // The answer shape is taken before the run starts, since the run may already produce the
        // answer. A Go that is no driver call leaves the shape waiting for the next one that is.
        if (!call.empty())
            core_.ShapeNextAnswer(driver_.TakeAnswerShape());
        c.reply = core_.Go(U16(1), run, !call.empty());
        c.text = name + " a=" + HexMinWidth(U16(1), 4) + call + RunText() + run;
        break;
    }
    case Gr: {
        std::string run;
        // The operand byte goes into the transcript only; Resume is not given it.
        c.reply = core_.Resume(run);
        c.text = name + " v=" + HexMinWidth(pending_[1], 2) + RunText() + run;
        break;
    }
    case RdBlock: {
        uint16_t count = U16(5);
        c.text =
            name + " lo=" + HexMinWidth(U16(1), 4) + " hi=" + HexMinWidth(U16(3), 4) + " n=" + std::to_string(count);
        // The text is already set here, so a refused command is still named in full, with an empty
        // reply.
        if (count > MaxReadBlockWords) {
            c.refused = true;
            break;
        }
        for (uint32_t i = 0; i < count; ++i)
            PutWord(c.reply, memory_.ReadWord(Address(U16(1), U16(3)) + i));
        break;
    }
    case WrBlock: {
        uint16_t count = U16(5);
        c.text =
            name + " lo=" + HexMinWidth(U16(1), 4) + " hi=" + HexMinWidth(U16(3), 4) + " n=" + std::to_string(count);
        // This check precedes the loop, so a refused block changes no word and gets no
        // acknowledge.
        if (count > MaxWriteBlockWords) {
            c.refused = true;
            break;
        }
        for (uint32_t i = 0; i < count; ++i)
            WriteExternal(Address(U16(1), U16(3)) + i, U16(7 + 2 * i));
        acknowledge();
        break;
    }
    case WaitDspBk:
        c.text = name + " a=" + HexMinWidth(U16(1), 4) + " b=" + HexMinWidth(pending_[3], 2);
        PutWord(c.reply, wyx_.Status(pending_[3], c.text));
        break;
    case RDspBkData:
        // The first operand is two bytes on a qorc chip and one on the others, which moves the
        // second from byte 2 to byte 3. BreakData takes them in the opposite order.
        c.text = name + (chip_.qorc ? " a=" + HexMinWidth(U16(1), 4) + " b=" + HexMinWidth(pending_[3], 2)
                                    : " a=" + HexMinWidth(pending_[1], 2) + " b=" + HexMinWidth(pending_[2], 2));
        if (chip_.qorc)
            Put24(c.reply, wyx_.BreakData(pending_[3], U16(1), c.text));
        else
            Put24(c.reply, wyx_.BreakData(pending_[2], pending_[1], c.text));
        break;
    case FuseOrFlash:
        if (chip_.qorc) {
            c.text = name + " i=" + HexMinWidth(pending_[1], 2);
            PutWord(c.reply, memory_.ReadFuse(pending_[1]));
            break;
        }
        // Here address and count are in words, and each address is mapped separately by
        // FlashWordAddress. The other branch gets both in bytes and halves them: a=0100 bytes=8
        // writes 4 words from word 0x80.
        if (chip_.wordFlash) {
            uint16_t address = U16(1);
            size_t count = pending_[3];
            c.text = std::string(FlashWriteName) + " a=" + HexMinWidth(address, 4) + " n=" + std::to_string(count);
            for (size_t i = 0; i < count; ++i)
                memory_.WriteFlashWord(memory_.FlashWordAddress(address + static_cast<uint32_t>(i)), U16(4 + 2 * i));
        } else {
            uint32_t address = U16(1) / 2u;
            size_t count = pending_[3] / 2u;
            c.text =
                std::string(FlashWriteName) + " a=" + HexMinWidth(U16(1), 4) + " bytes=" + std::to_string(pending_[3]);
            for (size_t i = 0; i < count; ++i)
                memory_.WriteFlashWord(address + static_cast<uint32_t>(i), U16(4 + 2 * i));
        }
        acknowledge();
        break;
    // Entering and leaving fuse mode changes no state here; the host just gets its acknowledge.
    case BlowEnter:
    case BlowExit:
        c.text = name;
        acknowledge();
        break;
    // The value is recorded and acknowledged, but the fuses that ReadFuse returns are not altered.
    case BlowFuse:
        c.text = name + " v=" + HexMinWidth(U16(1), 4);
        acknowledge();
        break;
    case RdIramBlock: {
        uint32_t index = chip_.qorc ? (U16(1) & ~QorcIramAddressFlag) : U16(1);
        c.text = name + " a=" + HexMinWidth(index, 3) + " n=" + std::to_string(pending_[3]);
        for (uint32_t i = 0; i < pending_[3]; ++i) {
            if (chip_.qorc)
                Put24(c.reply, memory_.ReadIram(index + i));
            else
                PutWord(c.reply, static_cast<uint16_t>(memory_.ReadIram(index + i)));
        }
        break;
    }
    case RdIoBlock:
        c.text = name + " r=" + HexMinWidth(pending_[1], 2) + " n=" + std::to_string(pending_[2]);
        // The register number wraps at 8 bits: r=FE n=4 reads FE, FF, 00 and 01. A count of 0
        // gives an empty reply.
        for (uint32_t i = 0; i < pending_[2]; ++i)
            PutWord(c.reply, memory_.ReadIo(static_cast<uint8_t>(pending_[1] + i)));
        break;
    }
    return c;
}

} // namespace qor::kyvsim

// Batches of commands (CommandBatch.h): each sent at once, possibly behind others whose replies are
// not in yet, their replies taken in the order sent. A batch that goes wrong anywhere (an
// acknowledge, a reply that does not come, one byte too many) is not resent, as the download's
// pieces are: its commands need not bear running twice. The line is made quiet again, the batches
// behind it are lost too, and the caller, who knows what its commands did, decides what follows.
// Where commands cannot share the line (the modem-line board, chips without acknowledges, words
// of the internal flash) a batch runs one command after the other when it is sent.
#include "debug/link/LinkBatches.h"

namespace qor {

using namespace monitor;

using Wait = LinkReplies::Wait;

namespace {

void AppendAddress(std::vector<uint8_t>& bytes, uint32_t address) {
    LinkProtocol::AppendWord(bytes, static_cast<uint16_t>(address));
    LinkProtocol::AppendWord(bytes, static_cast<uint16_t>(address >> 16));
}

bool IsRead(CommandBatch::Command::Kind kind) {
    return kind == CommandBatch::Command::Kind::ReadIo || kind == CommandBatch::Command::Kind::ReadWord ||
           kind == CommandBatch::Command::Kind::ReadIram;
}

// An acknowledge, a word, or an internal-RAM word of the chip's width.
size_t ReplyBytes(CommandBatch::Command::Kind kind, bool qorc) {
    if (kind == CommandBatch::Command::Kind::ReadIram)
        return qorc ? 3 : 2;
    return IsRead(kind) ? 2 : 1;
}

} // namespace

bool LinkBatches::RunBatchOneByOne(CommandBatch& batch) {
    using Kind = CommandBatch::Command::Kind;
    size_t read = 0;
    for (const CommandBatch::Command& c : batch.Commands()) {
        uint32_t value = 0;
        switch (c.kind) {
        case Kind::WriteIo:
            if (!commands_.WriteIo(static_cast<uint8_t>(c.address), c.value))
                return false;
            break;
        case Kind::WriteWord:
            if (!commands_.WriteWord(c.address, c.value))
                return false;
            break;
        case Kind::WriteBlock:
            if (!download_.WriteMemory(c.address, static_cast<int>(c.words.size()), c.words.data(), false))
                return false;
            break;
        case Kind::ReadIo:
        case Kind::ReadWord:
            value = c.kind == Kind::ReadIo ? commands_.ReadIo(static_cast<uint8_t>(c.address))
                                           : commands_.ReadXtMemAt(c.address);
            if (value > 0xFFFF)
                return false;
            batch.Values()[read++] = value;
            break;
        case Kind::ReadIram:
            value = commands_.ReadIram(static_cast<uint16_t>(c.address));
            if (value == UnknownValue)
                return false;
            batch.Values()[read++] = value;
            break;
        }
    }
    return true;
}

void LinkBatches::LoseBatches() {
    batchLineBytes_ = 0;
    batchesOut_ = 0;
    ++batchGeneration_;
}

bool LinkBatches::SendBatch(CommandBatch& batch) {
    using Kind = CommandBatch::Command::Kind;
    CommandBatch::LinkState& state = batch.Link();
    state = {};
    if (!session_.linked)
        return false;
    bool shared = session_.Uart() && !session_.traits.noAcknowledge && !session_.traits.IsQorA42x();
    for (const CommandBatch::Command& c : batch.Commands()) {
        const bool flash = session_.traits.MapsFlash() && c.address < session_.traits.internalFlashWords;
        shared = shared && !(c.kind == Kind::WriteWord && flash) &&
                 !(c.kind == Kind::WriteBlock && (flash || c.words.empty() || c.words.size() > MaxWriteBlockWords));
    }
    if (!shared) {
        // Batches still on the line come first.
        if (batchesOut_ > 0)
            return false;
        state.ranAlready = RunBatchOneByOne(batch) ? 1 : -1;
        return state.ranAlready > 0;
    }

    std::vector<uint8_t> bytes;
    for (const CommandBatch::Command& c : batch.Commands()) {
        switch (c.kind) {
        case Kind::WriteIo:
            bytes.insert(bytes.end(), {WrIo, static_cast<uint8_t>(c.address)});
            LinkProtocol::AppendWord(bytes, c.value);
            break;
        case Kind::WriteWord:
            bytes.push_back(WrXtMem);
            AppendAddress(bytes, c.address);
            LinkProtocol::AppendWord(bytes, c.value);
            break;
        case Kind::WriteBlock:
            bytes.push_back(WrBlock);
            AppendAddress(bytes, c.address);
            LinkProtocol::AppendWord(bytes, static_cast<uint16_t>(c.words.size()));
            for (uint16_t word : c.words)
                LinkProtocol::AppendWord(bytes, word);
            break;
        case Kind::ReadIo:
            bytes.insert(bytes.end(), {RdIo, static_cast<uint8_t>(c.address)});
            break;
        case Kind::ReadWord:
            bytes.push_back(RdXtMem);
            AppendAddress(bytes, c.address);
            break;
        case Kind::ReadIram:
            bytes.push_back(RdIram);
            if (session_.traits.IsQorC())
                LinkProtocol::AppendWord(bytes, static_cast<uint16_t>(c.address | QorcIramAddressFlag));
            else
                bytes.push_back(static_cast<uint8_t>(c.address));
            break;
        }
        state.replyBytes += ReplyBytes(c.kind, session_.traits.IsQorC());
    }
    // Only the first batch on a quiet line may throw away what came unasked.
    if (batchesOut_ == 0)
        protocol_.BeginCommand(0);
    for (const CommandBatch::Command& c : batch.Commands()) {
        // Marked before they go: a word may be written even when its acknowledge goes wrong.
        if (c.kind == Kind::WriteWord)
            session_.MarkWritten(c.address, 1);
        else if (c.kind == Kind::WriteBlock)
            session_.MarkWritten(c.address, c.words.size());
    }
    if (!session_.SendRaw(bytes.data(), bytes.size())) {
        LoseBatches();
        session_.LoseLink(nullptr);
        return false;
    }
    if (!protocol_.FlushCommand()) {
        LoseBatches();
        return false;
    }
    state.lineBytes = bytes.size() + state.replyBytes;
    state.generation = batchGeneration_;
    batchLineBytes_ += state.lineBytes;
    ++batchesOut_;
    return true;
}

bool LinkBatches::TakeBatch(CommandBatch& batch) {
    CommandBatch::LinkState& state = batch.Link();
    if (state.ranAlready != 0)
        return state.ranAlready > 0;
    if (state.lineBytes == 0 || state.generation != batchGeneration_ || batchesOut_ == 0 || !session_.linked)
        return false;
    // Everything still on the line ahead of this batch's last reply may take its time first.
    Wait wait =
        replies_.WaitForCount(state.replyBytes, LinkReplies::ReplyTimeoutMs + session_.LineTimeMs(batchLineBytes_));
    // Once nothing more is asked for, a byte still coming was one too many.
    if (wait == Wait::Ready && batchesOut_ == 1)
        wait = replies_.CheckSurplus(state.replyBytes);
    bool ok = wait == Wait::Ready;
    size_t read = 0;
    for (const CommandBatch::Command& c : batch.Commands()) {
        if (!ok)
            break;
        const size_t length = ReplyBytes(c.kind, session_.traits.IsQorC());
        uint32_t value = 0;
        for (size_t i = 0; ok && i < length; ++i) {
            uint8_t byte = 0;
            double stamp = 0;
            ok = session_.transport.TakeReceivedByte(byte, stamp);
            value |= uint32_t{byte} << (8 * i);
        }
        if (ok && IsRead(c.kind))
            batch.Values()[read++] = value;
        else if (ok)
            ok = value == Acknowledge;
    }
    if (ok) {
        batchLineBytes_ -= state.lineBytes;
        --batchesOut_;
        return true;
    }
    const size_t lost = batchesOut_;
    LoseBatches();
    if (wait == Wait::Aborted) {
        session_.LoseLink(nullptr);
        return false;
    }
    session_.transport.NoteInCapture("a batch of " + std::to_string(batch.Commands().size()) +
                                     " commands went wrong (" + std::to_string(lost) + " on the line)");
    // The monitor may still be reading a command of a batch: it is found again, and what it
    // still sends is thrown away.
    protocol_.QuietenLine();
    return false;
}

} // namespace qor

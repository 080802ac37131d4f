// Block transfers of external memory: reads in requests of at most 512 words, writes in pieces of
// at most 128 words (flash pieces through the internal-flash commands), and the verify, which
// reads every word of every piece back. The QORA42x chips have no block commands: they read one
// word per request and write with the counted external-memory command.
//
// A verified write is a download. The protocol carries no checksum, so the verify is what tells
// a download that went wrong; a download that needed a recovery on the way is read back whole
// once more at its end (LinkDownload.cpp).
#include "debug/link/LinkDownload.h"

#include <algorithm>
#include <vector>

namespace qor {

using namespace monitor;

namespace {

// Where the first word of `count` differs, `count` when none does.
size_t FirstDifference(const uint16_t* expected, const uint16_t* actual, size_t count) {
    return static_cast<size_t>(std::mismatch(expected, expected + count, actual).first - expected);
}

// The words of a piece as they cross the line, low byte first.
std::vector<uint8_t> LineBytes(const uint16_t* words, size_t count) {
    std::vector<uint8_t> data;
    data.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        data.push_back(static_cast<uint8_t>(words[i]));
        data.push_back(static_cast<uint8_t>(words[i] >> 8));
    }
    return data;
}

} // namespace

bool LinkDownload::SendBlockCommand(uint8_t command, uint32_t address, size_t count) {
    return protocol_.SendCommand(command) && protocol_.SendWord(static_cast<uint16_t>(address)) &&
           protocol_.SendWord(static_cast<uint16_t>(address >> 16)) && protocol_.SendWord(static_cast<uint16_t>(count));
}

bool LinkDownload::ReadBlockPiece(uint32_t address, size_t count, uint16_t* words) {
    if (session_.traits.IsQorA42x()) {
        for (size_t i = 0; i < count; ++i) {
            uint32_t value = commands_.ReadXtMemAt(address + static_cast<uint32_t>(i));
            if (value == UnknownValue)
                return false;
            words[i] = static_cast<uint16_t>(value);
        }
        return true;
    }
    protocol_.BeginCommand(2 * count);
    if (!SendBlockCommand(RdBlock, address, count))
        return false;
    // A long reply takes its time on the line on top of the monitor's own.
    if (!protocol_.AwaitReply(2 * count, LinkReplies::ReplyTimeoutMs + session_.LineTimeMs(2 * count)))
        return false;
    return protocol_.ReceiveWords(count, words);
}

// Both requests go out in one write: the second waits in the monitor's receive buffer while the
// first is answered, so the pair costs the line one turnaround. It is one record for the retry.
bool LinkDownload::ReadBlockPieceTwice(uint32_t address, size_t count, uint16_t* words) {
    std::vector<uint16_t> second(count);
    for (int attempt = 0; attempt < CheckedReadAttempts; ++attempt) {
        if (session_.traits.IsQorA42x()) {
            if (!ReadBlockPiece(address, count, words) || !ReadBlockPiece(address, count, second.data()))
                return false;
        } else {
            protocol_.BeginCommand(4 * count);
            if (!SendBlockCommand(RdBlock, address, count) || !SendBlockCommand(RdBlock, address, count) ||
                !protocol_.AwaitReply(4 * count, LinkReplies::ReplyTimeoutMs +
                                                     session_.LineTimeMs(BlockCommandBytes + 4 * count)) ||
                !protocol_.ReceiveWords(count, words) || !protocol_.ReceiveWords(count, second.data()))
                return false;
        }
        if (std::equal(words, words + count, second.begin()))
            return true;
        session_.transport.NoteInCapture("two reads of the same words differed; reading again");
    }
    return false;
}

bool LinkDownload::ReadBlock(uint16_t lo, uint16_t hi, int count, uint16_t* words) {
    if (count <= 0)
        return true;
    if (!session_.linked)
        return false;
    uint32_t address = lo | (static_cast<uint32_t>(hi) << 16);
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        size_t piece = std::min(left, MaxReadBlockWords);
        if (!ReadBlockPieceTwice(address, piece, words))
            return false;
        address += static_cast<uint32_t>(piece);
        words += piece;
        left -= piece;
    }
    return true;
}

bool LinkDownload::ReadStream(uint32_t address, int count, uint16_t* words) {
    if (count <= 0)
        return true;
    if (!session_.linked)
        return false;
    size_t left = static_cast<size_t>(count);
    while (left > 0) {
        size_t piece = std::min(left, MaxReadBlockWords);
        if (!ReadBlockPiece(address, piece, words))
            return false;
        address += static_cast<uint32_t>(piece);
        words += piece;
        left -= piece;
    }
    return true;
}

bool LinkDownload::WriteRamPiece(uint32_t address, size_t count, const uint16_t* words) {
    protocol_.BeginAckCommand();
    const std::vector<uint8_t> data = LineBytes(words, count);
    bool ok = SendBlockCommand(session_.traits.IsQorA42x() ? WrXtMem : WrBlock, address, count) &&
              protocol_.SendBlock(data.data(), data.size()) && protocol_.WaitAck();
    session_.MarkWritten(address, count);
    return ok;
}

// The piece and the request that reads it back go out in one write. The monitor takes commands
// one after the other, so the read waits at its input while it writes and acknowledges: the
// piece costs the line one turnaround instead of two. The pair is one record for the retry (a
// lost byte resends both, as a lost acknowledge resends the write alone), and the acknowledge
// is checked only once the read's reply is in, so a retry finds the line quiet.
bool LinkDownload::WriteRamPieceReadBack(uint32_t address, size_t count, const uint16_t* words, uint16_t* back) {
    const size_t reply = 2 * count;
    protocol_.BeginCommand((session_.traits.noAcknowledge ? 0 : 1) + reply);
    const std::vector<uint8_t> data = LineBytes(words, count);
    const bool sent = SendBlockCommand(WrBlock, address, count) && protocol_.SendBlock(data.data(), data.size()) &&
                      SendBlockCommand(RdBlock, address, count);
    session_.MarkWritten(address, count);
    // Both commands cross the line before the whole reply can be in.
    const size_t onLine = 2 * BlockCommandBytes + reply + 1 + reply;
    if (!sent || !protocol_.AwaitAcknowledged(reply, LinkReplies::ReplyTimeoutMs + session_.LineTimeMs(onLine)))
        return false;
    return protocol_.ReceiveWords(count, back);
}

bool LinkDownload::WritePiece(uint32_t address, size_t count, const uint16_t* words, bool verify, bool writtenBefore) {
    const bool flash = session_.traits.MapsFlash() && address < session_.traits.internalFlashWords;
    // Over the modem lines the monitor clocks each byte itself and cannot take the read while it
    // answers the write; the QORA42x chips have no block commands.
    const bool together = verify && !flash && session_.Uart() && !session_.traits.IsQorA42x();
    std::vector<uint16_t> back(count);
    size_t at = count;
    // What follows a recovery is read twice.
    auto readBack = [&] {
        if (!ReadBlockPieceTwice(address, count, back.data()))
            return false;
        at = FirstDifference(words, back.data(), count);
        return true;
    };
    if (writtenBefore) {
        at = 0;
    } else if (together) {
        if (!WriteRamPieceReadBack(address, count, words, back.data()))
            return false;
        at = FirstDifference(words, back.data(), count);
    } else {
        if (flash ? !flash_.WriteFlash(address, static_cast<int>(count), words) : !WriteRamPiece(address, count, words))
            return false;
        if (verify) {
            if (!ReadBlockPiece(address, count, back.data()))
                return false;
            at = FirstDifference(words, back.data(), count);
        }
    }
    if (!verify)
        return true;
    if (at < count) {
        // A word read wrong on the way is read again; only a word that still differs was
        // written wrong.
        ++session_.recoveries;
        if (!readBack())
            return false;
    }
    // RAM gets one more write; flash is never written twice over.
    if (at < count && !flash && (!WriteRamPiece(address, count, words) || !readBack()))
        return false;
    if (at == count)
        return true;
    verifyMismatch_ = address + static_cast<uint32_t>(at);
    return false;
}

bool LinkDownload::WritePieces(uint32_t address, size_t count, const uint16_t* words, bool verify) {
    while (count > 0) {
        size_t piece = std::min(count, MaxWriteBlockWords);
        if (!WritePiece(address, piece, words, verify))
            return false;
        address += static_cast<uint32_t>(piece);
        words += piece;
        count -= piece;
    }
    return true;
}

bool LinkDownload::WriteBlock(uint16_t lo, uint16_t hi, int count, const uint16_t* words, bool verify) {
    verifyMismatch_ = UnknownValue;
    if (count <= 0)
        return true;
    if (!session_.linked)
        return false;
    const uint32_t address = lo | (static_cast<uint32_t>(hi) << 16);
    if (!verify)
        return WritePieces(address, static_cast<size_t>(count), words, false);
    const DownloadScope download(*this);
    if (!WritePieces(address, static_cast<size_t>(count), words, true))
        return false;
    std::vector<LinkCodes::DownloadPiece> pieces;
    for (size_t done = 0; done < static_cast<size_t>(count); done += MaxWriteBlockWords)
        pieces.push_back({address + static_cast<uint32_t>(done), words + done,
                          std::min(MaxWriteBlockWords, static_cast<size_t>(count) - done)});
    return EndDownload(pieces) == pieces.size();
}

} // namespace qor

// Verified downloads of many pieces. One piece at a time leaves the line idle while the host
// waits for each read-back; instead several pieces (each a block write with the request that
// reads it back) are kept on the line, and their replies are taken in the order sent. The
// monitor takes its commands one after the other, so the replies come in that order too.
//
// Between two replies nothing tells where one ends, so a byte lost or duplicated on the way
// shifts every reply after it. The pieces are therefore streamed in runs: a run ends with the
// line drained and the check that no surplus byte follows, and only then do its pieces count as
// verified. Anything wrong inside a run (an acknowledge, a word that differs, a reply that does
// not come) ends the streaming: the monitor is resynchronised with 00 55, the line made quiet, and
// the run is finished one piece at a time with the verify of WriteBlock. Pieces that went out are
// read again and written once more only if they still differ; writing RAM twice is harmless.
#include "debug/link/MSComm.h"

#include <algorithm>
#include <vector>

namespace qor {

using namespace monitor;

namespace {

// When a reply is in, the line still carries the commands of the pieces behind it: the host has
// that long to send the next piece before the line goes idle. A busy host is late by
// milliseconds; this much is 25 ms at 921600 baud (eight pieces of 128 words, sixteen of 64).
constexpr size_t CommandBytesInFlight = 2304;
// Pieces of one run: a fault costs at most this many pieces read again, each run one turnaround.
constexpr size_t PiecesPerRun = 64;
constexpr size_t BlockCommandBytes = 7;

// The write with its words and the read that follows it.
size_t CommandBytes(const MSComm::DownloadPiece& piece) {
    return 2 * BlockCommandBytes + 2 * piece.count;
}

void AppendWord(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendBlockCommand(std::vector<uint8_t>& bytes, uint8_t command, uint32_t address, size_t count) {
    bytes.push_back(command);
    AppendWord(bytes, static_cast<uint16_t>(address));
    AppendWord(bytes, static_cast<uint16_t>(address >> 16));
    AppendWord(bytes, static_cast<uint16_t>(count));
}

} // namespace

bool MSComm::PipelineFits(std::span<const DownloadPiece> pieces) const {
    // Over the modem lines the monitor clocks each byte itself; the QORA42x chips have no block
    // commands; flash is written by its own commands.
    if (!Uart() || traits_.IsQorA42x())
        return false;
    return std::all_of(pieces.begin(), pieces.end(), [&](const DownloadPiece& piece) {
        const bool flash = traits_.MapsFlash() && piece.address < traits_.internalFlashWords;
        return !flash && piece.count > 0 && piece.count <= MaxWriteBlockWords;
    });
}

// The acknowledge of a piece's write and the words its read returned; false unless the
// acknowledge is right and every word is the one written.
bool MSComm::TakePieceReply(const DownloadPiece& piece, uint64_t timeoutMs) {
    const size_t ack = traits_.noAcknowledge ? 0 : 1;
    const Wait wait = WaitForCount(ack + 2 * piece.count, timeoutMs);
    if (wait == Wait::Aborted)
        LoseLink(nullptr);
    if (wait != Wait::Ready)
        return false;
    uint8_t byte = 0;
    double stamp = 0;
    if (ack == 1 && (!transport_.TakeReceivedByte(byte, stamp) || byte != Acknowledge))
        return false;
    bool same = true;
    for (size_t i = 0; i < piece.count; ++i) {
        uint8_t low = 0, high = 0;
        if (!transport_.TakeReceivedByte(low, stamp) || !transport_.TakeReceivedByte(high, stamp))
            return false;
        same = same && static_cast<uint16_t>(low | (high << 8)) == piece.words[i];
    }
    return same;
}

// Streams one run; `sent` tells how many of its pieces went out and `answered` how many gave the
// reply expected, whatever happened.
bool MSComm::StreamPieces(std::span<const DownloadPiece> pieces, size_t& sent, size_t& answered) {
    BeginCommand(0);
    sent = 0;
    answered = 0;
    std::vector<uint8_t> bytes;
    size_t inFlight = 0;
    while (answered < pieces.size()) {
        while (sent < pieces.size() &&
               (sent == answered || inFlight + CommandBytes(pieces[sent]) <= CommandBytesInFlight)) {
            const DownloadPiece& piece = pieces[sent];
            inFlight += CommandBytes(piece);
            bytes.clear();
            AppendBlockCommand(bytes, WrBlock, piece.address, piece.count);
            for (size_t i = 0; i < piece.count; ++i)
                AppendWord(bytes, piece.words[i]);
            AppendBlockCommand(bytes, RdBlock, piece.address, piece.count);
            ++sent;
            MarkCacheLines(piece.address, piece.count);
            if (!SendRaw(bytes.data(), bytes.size())) {
                LoseLink(nullptr);
                return false;
            }
        }
        if (!FlushCommand())
            return false;
        // The commands and replies still ahead on the line come before this reply is whole.
        size_t ahead = 0;
        for (size_t i = answered; i < sent; ++i)
            ahead += CommandBytes(pieces[i]) + 1 + 2 * pieces[i].count;
        if (!TakePieceReply(pieces[answered], ReplyTimeoutMs + LineTimeMs(ahead)))
            return false;
        inFlight -= CommandBytes(pieces[answered]);
        ++answered;
    }
    // Nothing more is asked for: a byte still coming was one too many somewhere in the run.
    return CheckSurplus(0) == Wait::Ready;
}

bool MSComm::QuietenLine() {
    Sync sync = Sync::Failed;
    for (int attempt = 0; attempt < ResyncAttempts && sync == Sync::Failed; ++attempt)
        sync = Resynchronise(attempt);
    const Wait wait = sync == Sync::Synced ? DiscardUntilQuiet() : Wait::TimedOut;
    if (wait == Wait::Ready)
        return true;
    LoseLink(sync == Sync::Aborted || wait == Wait::Aborted ? nullptr : "Timeout\nPlease Reset");
    return false;
}

size_t MSComm::WriteVerifiedPieces(std::span<const DownloadPiece> pieces, const DownloadProgress& progress) {
    verifyMismatch_ = UnknownValue;
    if (pieces.empty())
        return 0;
    if (!linked_)
        return 0;
    for (size_t first = 0; first < pieces.size();) {
        const std::span<const DownloadPiece> run = pieces.subspan(first, std::min(PiecesPerRun, pieces.size() - first));
        size_t sent = 0, answered = 0;
        const bool streamed = PipelineFits(run) && StreamPieces(run, sent, answered);
        if (!streamed) {
            // A lost target leaves the first piece that gave no right reply unwritten.
            if (!linked_ || (sent > 0 && !QuietenLine()))
                return first + std::min(answered, run.size() - 1);
            for (size_t i = 0; i < run.size(); ++i) {
                const DownloadPiece& piece = run[i];
                const bool ok = i < sent ? WritePiece(piece.address, piece.count, piece.words, true, true)
                                         : WriteMemory(piece.address, static_cast<int>(piece.count), piece.words, true);
                if (!ok)
                    return first + i;
            }
        }
        first += run.size();
        if (progress)
            progress(first);
    }
    return pieces.size();
}

} // namespace qor

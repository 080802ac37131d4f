// Verified downloads of many pieces. One piece at a time leaves the line idle while the host
// waits for each read-back; instead several pieces (each a block write with the request that
// reads it back) are kept on the line, and their replies are taken in the order sent. The
// monitor takes its commands one after the other, so the replies come in that order too.
//
// What the monitor can keep is bounded by its receive buffer (MonitorProtocol.h): bytes wait
// there only while it sends a reply, and the line brings one per character time. The pieces go
// on the line in StreamPieceWords: a piece's read is answered with 128 bytes, which the buffer
// holds with the turnaround, and the next piece's commands (142 bytes) take longer on the line
// than that reply and the acknowledge that follows, so the monitor has taken all that waited
// before its next reply begins. However many pieces are on the way, what waits is one reply's
// worth. How far ahead the host writes is bounded for other reasons: it must cover a busy host's
// delay in taking an acknowledge (2,304 bytes are 25 ms at 921600 baud), and a fault makes the
// monitor read what is on the line as commands. The host counts the bytes the monitor may not
// have taken yet (a write until its acknowledge is in, a read until its first word is).
//
// Between two replies nothing tells where one ends, so a byte lost or duplicated on the way
// shifts every reply after it. The pieces are therefore streamed in runs: a run ends with the
// line drained and the check that no surplus byte follows, and only then do its pieces count as
// verified. Anything wrong inside a run (an acknowledge, a word that differs, a reply that does
// not come) ends the streaming: the monitor is resynchronised with 00 55, the line made quiet, and
// the run is finished one piece at a time with the verify of WriteBlock. Pieces that went out are
// read again and written once more only if they still differ; writing RAM twice is harmless.
//
// A lost byte can also make the monitor read data as commands and carry them out, a write
// among them, into a piece already verified. The protocol has no checksum to tell; so once a
// download needed any recovery, the whole region is read back at its end, each read twice, and
// the download fails if a word still differs. What stray commands did elsewhere no read-back
// sees: such a download is reported (RecoveredDownloadText), never passed off as a plain success.
#include "debug/link/MSComm.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <set>
#include <vector>

namespace qor {

using namespace monitor;

namespace {

// Pieces of one run: a fault costs at most this many pieces read again, each run one turnaround.
constexpr size_t PiecesPerRun = 64;
// The pieces as they go on the line (the caller's are split).
constexpr size_t StreamPieceWords = 64;
// A read's reply and its turnaround fit in the monitor's buffer...
static_assert(2 * StreamPieceWords + MonitorTurnaroundChars + 1 <= MonitorReceiveBytes);
// ...and the next piece's commands take longer on the line than that reply, the acknowledge of
// the next write and both turnarounds, so the replies never follow each other without a pause.
static_assert(2 * BlockCommandBytes + 2 * StreamPieceWords >= 2 * StreamPieceWords + 1 + 2 * MonitorTurnaroundChars);
constexpr size_t CommandBytesInFlight = 2304;

size_t WriteBytes(const MSComm::DownloadPiece& piece) {
    return BlockCommandBytes + 2 * piece.count;
}

void AppendBlockCommand(std::vector<uint8_t>& bytes, uint8_t command, uint32_t address, size_t count) {
    bytes.push_back(command);
    MSComm::AppendWord(bytes, static_cast<uint16_t>(address));
    MSComm::AppendWord(bytes, static_cast<uint16_t>(address >> 16));
    MSComm::AppendWord(bytes, static_cast<uint16_t>(count));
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

// Streams one run; `sent` tells how many of its pieces went out and `answered` how many gave the
// reply expected, whatever happened.
bool MSComm::StreamPieces(std::span<const DownloadPiece> pieces, size_t& sent, size_t& answered) {
    BeginCommand(0);
    sent = 0;
    answered = 0;
    const size_t ack = traits_.noAcknowledge ? 0 : 1;
    // Bytes sent that the monitor may not have taken yet.
    size_t untaken = 0;
    // Reply bytes of pieces[answered] taken so far, and whether its words were all right.
    size_t taken = 0;
    bool same = true;
    std::vector<uint8_t> bytes;
    while (answered < pieces.size()) {
        while (sent < pieces.size()) {
            const DownloadPiece& piece = pieces[sent];
            const size_t length = WriteBytes(piece) + BlockCommandBytes;
            if (sent > answered && untaken + length > CommandBytesInFlight)
                break;
            bytes.clear();
            AppendBlockCommand(bytes, WrBlock, piece.address, piece.count);
            for (size_t i = 0; i < piece.count; ++i)
                AppendWord(bytes, piece.words[i]);
            AppendBlockCommand(bytes, RdBlock, piece.address, piece.count);
            untaken += length;
            ++sent;
            MarkCacheLines(piece.address, piece.count);
            if (!SendRaw(bytes.data(), bytes.size())) {
                LoseLink(nullptr);
                return false;
            }
        }
        if (!FlushCommand())
            return false;
        const DownloadPiece& piece = pieces[answered];
        const size_t reply = ack + 2 * piece.count;
        // The acknowledge and the first word each let more go out; the rest of the reply is
        // awaited whole.
        const size_t wanted = taken <= ack ? 1 : reply - taken;
        // The commands and replies still ahead on the line come before these bytes are in.
        size_t ahead = 0;
        for (size_t i = answered; i < sent; ++i)
            ahead += WriteBytes(pieces[i]) + BlockCommandBytes + ack + 2 * pieces[i].count;
        const Wait wait = WaitForCount(wanted, ReplyTimeoutMs + LineTimeMs(ahead));
        if (wait == Wait::Aborted)
            LoseLink(nullptr);
        if (wait != Wait::Ready)
            return false;
        uint8_t byte = 0;
        double stamp = 0;
        while (taken < reply && transport_.TakeReceivedByte(byte, stamp)) {
            if (taken < ack) {
                if (byte != Acknowledge)
                    return false;
                untaken -= WriteBytes(piece);
            } else {
                const size_t index = taken - ack;
                if (index == 0)
                    untaken -= BlockCommandBytes + (ack == 0 ? WriteBytes(piece) : 0);
                const uint16_t expected = piece.words[index / 2];
                same = same && byte == static_cast<uint8_t>(index % 2 == 0 ? expected : expected >> 8);
            }
            ++taken;
        }
        if (taken < reply)
            continue;
        if (!same)
            return false;
        ++answered;
        taken = 0;
    }
    // Nothing more is asked for: a byte still coming was one too many somewhere in the run.
    return CheckSurplus(0) == Wait::Ready;
}

bool MSComm::QuietenLine() {
    ++recoveries_;
    Sync sync = Sync::Failed;
    for (int attempt = 0; attempt < ResyncAttempts && sync == Sync::Failed; ++attempt)
        sync = Resynchronise(attempt);
    const Wait wait = sync == Sync::Synced ? DiscardUntilQuiet() : Wait::TimedOut;
    if (wait == Wait::Ready)
        return true;
    LoseLink(sync == Sync::Aborted || wait == Wait::Aborted ? nullptr : "Timeout\nPlease Reset");
    return false;
}

void MSComm::BeginDownload() {
    recoveriesAtDownload_ = recoveries_;
    downloadRecovered_ = false;
}

size_t MSComm::EndDownload(std::span<const DownloadPiece> pieces) {
    downloadRecovered_ = recoveries_ != recoveriesAtDownload_;
    if (!downloadRecovered_)
        return pieces.size();
    const size_t failed = VerifyAfterRecovery(pieces);
    if (failed == pieces.size())
        prompt_.MessageBox(RecoveredDownloadText, "Alert", PromptButtons::Ok, PromptIcon::Warning);
    return failed;
}

size_t MSComm::VerifyAfterRecovery(std::span<const DownloadPiece> pieces) {
    // The block writes written once more, by address.
    std::set<uint32_t> rewritten;
    std::vector<uint16_t> back;
    for (int pass = 0; pass < VerifyPassesAfterRecovery; ++pass) {
        const uint64_t before = recoveries_;
        bool differed = false;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // In the pieces a block write takes.
            for (size_t done = 0; done < pieces[i].count; done += MaxWriteBlockWords) {
                const uint32_t address = pieces[i].address + static_cast<uint32_t>(done);
                const uint16_t* words = pieces[i].words + done;
                const size_t count = std::min(MaxWriteBlockWords, pieces[i].count - done);
                back.resize(count);
                if (!ReadBlockPieceTwice(address, count, back.data()))
                    return i;
                const size_t at = static_cast<size_t>(std::mismatch(words, words + count, back.begin()).first - words);
                if (at == count)
                    continue;
                // Written over after its own verify: read again, and RAM written once more.
                differed = true;
                if (!rewritten.insert(address).second) {
                    verifyMismatch_ = address + static_cast<uint32_t>(at);
                    return i;
                }
                if (!WritePiece(address, count, words, true, true))
                    return i;
            }
        }
        if (!differed && recoveries_ == before)
            return pieces.size();
        transport_.NoteInCapture("the download is read back once more");
    }
    // The line never let a pass through without a fault.
    return 0;
}

size_t MSComm::WriteVerifiedPieces(std::span<const DownloadPiece> pieces, const DownloadProgress& progress) {
    verifyMismatch_ = UnknownValue;
    BeginDownload();
    if (pieces.empty())
        return 0;
    if (!linked_)
        return 0;
    std::vector<DownloadPiece> stream;
    // The piece of the run each streamed piece belongs to.
    std::vector<size_t> owner;
    for (size_t first = 0; first < pieces.size();) {
        const std::span<const DownloadPiece> run = pieces.subspan(first, std::min(PiecesPerRun, pieces.size() - first));
        size_t sent = 0, answered = 0;
        bool streamed = false;
        if (PipelineFits(run)) {
            stream.clear();
            owner.clear();
            for (size_t i = 0; i < run.size(); ++i) {
                for (size_t at = 0; at < run[i].count; at += StreamPieceWords) {
                    stream.push_back({run[i].address + static_cast<uint32_t>(at), run[i].words + at,
                                      std::min(StreamPieceWords, run[i].count - at)});
                    owner.push_back(i);
                }
            }
            streamed = StreamPieces(stream, sent, answered);
        }
        if (!streamed) {
            const size_t sentPieces = sent == 0 ? 0 : owner[sent - 1] + 1;
            const size_t answeredPieces = answered < owner.size() ? owner[answered] : run.size();
            // A lost target leaves the first piece that gave no right reply unwritten.
            if (!linked_ || (sent > 0 && !QuietenLine()))
                return first + std::min(answeredPieces, run.size() - 1);
            for (size_t i = 0; i < run.size(); ++i) {
                const DownloadPiece& piece = run[i];
                const bool ok = i < sentPieces ? WritePiece(piece.address, piece.count, piece.words, true, true)
                                               : WritePieces(piece.address, piece.count, piece.words, true);
                if (!ok)
                    return first + i;
            }
        }
        first += run.size();
        if (progress)
            progress(first);
    }
    return EndDownload(pieces);
}

} // namespace qor

// Verified downloads of many pieces. One piece at a time leaves the line idle while the host
// waits for each read-back; instead several pieces (each a block write with the request that
// reads it back) are kept on the line, and their replies are taken in the order sent. The
// monitor takes its commands one after the other, so the replies come in that order too.
//
// What the host may keep on the line is bounded by what the monitor can hold while it does not
// read (MonitorProtocol.h). The monitor reads nothing from the moment a command is complete until
// the last byte of its reply has gone out, and nothing bounds how long that takes: a reply byte
// may come late by any time. Whatever the host sent after that command then waits in the
// receive buffer, so at every moment the bytes sent after the oldest command whose reply is not
// yet all in must fit the buffer. The monitor is never behind the host's view of it, so what
// waits in its buffer is never more than that. A late reply then only holds the host back, and
// costs no byte. The host learns that a command's reply is over from its last byte (a write's
// acknowledge, a read's last word).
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
// sees: such a download is reported (LinkCodes::RecoveredDownloadText), never passed off as a plain success.
#include "debug/link/LinkDownload.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <set>
#include <vector>

namespace qor {

using namespace monitor;

using Wait = LinkReplies::Wait;

namespace {

// The words the check at a download's end reads back.
constexpr size_t InStepWords = 4;
// Pieces of one run: a fault costs at most this many pieces read again, each run one turnaround.
constexpr size_t PiecesPerRun = 64;
// The pieces as they go on the line (the caller's are split). A read's reply keeps the monitor
// from reading while it goes out, and the host sends no more until it is in: what is left of the
// buffer beside the reply covers the host's delay in taking it.
constexpr size_t StreamPieceWords = 64;
static_assert(2 * StreamPieceWords <= MonitorReceiveBytes / 2);

size_t WriteBytes(const LinkCodes::DownloadPiece& piece) {
    return BlockCommandBytes + 2 * piece.count;
}

void AppendBlockCommand(std::vector<uint8_t>& bytes, uint8_t command, uint32_t address, size_t count) {
    bytes.push_back(command);
    LinkProtocol::AppendWord(bytes, static_cast<uint16_t>(address));
    LinkProtocol::AppendWord(bytes, static_cast<uint16_t>(address >> 16));
    LinkProtocol::AppendWord(bytes, static_cast<uint16_t>(count));
}

} // namespace

bool LinkDownload::PipelineFits(std::span<const DownloadPiece> pieces) const {
    // Over the modem lines the monitor clocks each byte itself; the QORA42x chips have no block
    // commands; flash is written by its own commands.
    if (!session_.Uart() || session_.traits.IsQorA42x())
        return false;
    return std::all_of(pieces.begin(), pieces.end(), [&](const DownloadPiece& piece) {
        const bool flash = session_.traits.MapsFlash() && piece.address < session_.traits.internalFlashWords;
        return !flash && piece.count > 0 && piece.count <= MaxWriteBlockWords;
    });
}

// Streams one run; `sent` tells how many of its pieces went out and `answered` how many gave the
// reply expected, whatever happened.
bool LinkDownload::StreamPieces(std::span<const DownloadPiece> pieces, size_t& sent, size_t& answered) {
    protocol_.BeginCommand(0);
    sent = 0;
    answered = 0;
    const size_t ack = session_.traits.noAcknowledge ? 0 : 1;
    // The run's commands as they go on the line, and where each piece's write and read end.
    std::vector<uint8_t> line;
    std::vector<size_t> writeEnd(pieces.size()), readEnd(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        AppendBlockCommand(line, WrBlock, pieces[i].address, pieces[i].count);
        for (size_t w = 0; w < pieces[i].count; ++w)
            LinkProtocol::AppendWord(line, pieces[i].words[w]);
        writeEnd[i] = line.size();
        AppendBlockCommand(line, RdBlock, pieces[i].address, pieces[i].count);
        readEnd[i] = line.size();
    }
    size_t sentBytes = 0;
    // Reply bytes of pieces[answered] taken so far, and whether its words were all right.
    size_t taken = 0;
    bool same = true;
    // The streaming ends on a fault: a piece cut where the buffer was full goes out whole first,
    // so that the resynchronisation does not find the monitor waiting for the rest of a write.
    auto stop = [&] {
        const size_t end = sent == 0 ? 0 : readEnd[sent - 1];
        if (session_.linked && sentBytes < end && session_.SendRaw(line.data() + sentBytes, end - sentBytes))
            protocol_.FlushCommand();
        return false;
    };
    while (answered < pieces.size()) {
        // What may be sent after the oldest command whose reply is not all in: what waits in the
        // monitor's buffer if that reply stalls now. The bytes go out as they fit, a command cut
        // anywhere, so that the buffer is used to the last byte.
        const size_t oldestEnd = taken < ack ? writeEnd[answered] : readEnd[answered];
        const size_t until = std::min(line.size(), oldestEnd + MonitorReceiveBytes);
        if (sentBytes < until) {
            // A piece counts as sent once its first byte is.
            for (; sent < pieces.size() && (sent == 0 ? 0 : readEnd[sent - 1]) < until; ++sent)
                session_.MarkWritten(pieces[sent].address, pieces[sent].count);
            if (!protocol_.SendUnrecorded(line.data() + sentBytes, until - sentBytes))
                return false;
            sentBytes = until;
        }
        if (!protocol_.FlushCommand())
            return false;
        const DownloadPiece& piece = pieces[answered];
        const size_t reply = ack + 2 * piece.count;
        // The acknowledge lets the read's request count as taken; the read's words are awaited
        // whole, as only their end lets more go out.
        const size_t wanted = taken < ack ? 1 : reply - taken;
        // The commands and replies still ahead on the line come before these bytes are in.
        size_t ahead = 0;
        for (size_t i = answered; i < sent; ++i)
            ahead += WriteBytes(pieces[i]) + BlockCommandBytes + ack + 2 * pieces[i].count;
        const Wait wait = replies_.WaitForCount(wanted, LinkReplies::ReplyTimeoutMs + session_.LineTimeMs(ahead));
        if (wait == Wait::Aborted)
            session_.LoseLink(nullptr);
        if (wait != Wait::Ready)
            return stop();
        uint8_t byte = 0;
        double stamp = 0;
        while (taken < reply && session_.transport.TakeReceivedByte(byte, stamp)) {
            if (taken < ack) {
                if (byte != Acknowledge)
                    return stop();
            } else {
                const size_t index = taken - ack;
                const uint16_t expected = piece.words[index / 2];
                same = same && byte == static_cast<uint8_t>(index % 2 == 0 ? expected : expected >> 8);
            }
            ++taken;
        }
        if (taken < reply)
            continue;
        if (!same)
            return stop();
        ++answered;
        taken = 0;
    }
    // Nothing more is asked for: a byte still coming was one too many somewhere in the run.
    return replies_.CheckSurplus(0) == Wait::Ready;
}

void LinkDownload::BeginDownload() {
    recoveriesAtDownload_ = session_.recoveries;
    downloadRecovered_ = false;
    session_.downloading = true;
}

bool LinkDownload::InStep(const DownloadPiece& last) {
    // Over the modem lines the board clocks each byte; the QORA42x chips have no block read.
    if (!session_.Uart() || session_.traits.IsQorA42x())
        return true;
    const size_t count = std::min(InStepWords, last.count);
    const size_t first = last.count - count;
    std::vector<uint8_t> bytes;
    AppendBlockCommand(bytes, RdBlock, last.address + static_cast<uint32_t>(first), count);
    protocol_.BeginCommand(0);
    if (!session_.SendRaw(bytes.data(), bytes.size()) || !protocol_.FlushCommand())
        return false;
    if (replies_.WaitForCount(2 * count, LinkReplies::ReplyTimeoutMs + session_.LineTimeMs(bytes.size() + 2 * count)) !=
        Wait::Ready)
        return false;
    bool same = true;
    for (size_t i = 0; i < 2 * count; ++i) {
        uint8_t byte = 0;
        double stamp = 0;
        if (!session_.transport.TakeReceivedByte(byte, stamp))
            return false;
        const uint16_t expected = last.words[first + i / 2];
        same = same && byte == static_cast<uint8_t>(i % 2 == 0 ? expected : expected >> 8);
    }
    return same && replies_.CheckSurplus(0) == Wait::Ready;
}

size_t LinkDownload::EndDownload(std::span<const DownloadPiece> pieces) {
    // Every reply came right, yet a byte too many at the very end (the last byte arrived twice)
    // leaves the monitor inside a command that no reply shows, and the next command would be
    // misframed: a request it must answer tells. Out of step, it is resynchronised, which counts
    // as a recovery, so the download is read back whole.
    if (!pieces.empty() && session_.linked && !InStep(pieces.back())) {
        if (!session_.linked || !protocol_.QuietenLine())
            return pieces.size() - 1;
        if (!InStep(pieces.back())) {
            session_.LoseLink(LinkProtocol::TimeoutText);
            return pieces.size() - 1;
        }
    }
    downloadRecovered_ = session_.recoveries != recoveriesAtDownload_;
    if (!downloadRecovered_)
        return pieces.size();
    const size_t failed = VerifyAfterRecovery(pieces);
    if (failed == pieces.size())
        session_.prompt.MessageBox(LinkCodes::RecoveredDownloadText, "Alert", PromptButtons::Ok, PromptIcon::Warning);
    return failed;
}

size_t LinkDownload::VerifyAfterRecovery(std::span<const DownloadPiece> pieces) {
    // The block writes written once more, by address.
    std::set<uint32_t> rewritten;
    std::vector<uint16_t> back;
    for (int pass = 0; pass < VerifyPassesAfterRecovery; ++pass) {
        const uint64_t before = session_.recoveries;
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
        if (!differed && session_.recoveries == before)
            return pieces.size();
        session_.transport.NoteInCapture("the download is read back once more");
    }
    // The line never let a pass through without a fault.
    return 0;
}

size_t LinkDownload::WriteVerifiedPieces(std::span<const DownloadPiece> pieces, const DownloadProgress& progress) {
    verifyMismatch_ = UnknownValue;
    const DownloadScope download(*this);
    if (pieces.empty())
        return 0;
    if (!session_.linked)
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
            if (!session_.linked || (sent > 0 && !protocol_.QuietenLine()))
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

// Block transfers of external memory and verified downloads: reads in requests of at most 512
// words, writes in pieces of at most 128 words (flash pieces through the internal-flash
// commands), the verify that reads every word back, and downloads of many pieces with several
// on the line at once (LinkDownload.cpp tells how they get over line faults).
#pragma once
#include "debug/link/LinkCodes.h"
#include "debug/link/LinkCommands.h"
#include "debug/link/LinkFlash.h"
#include "debug/link/LinkProtocol.h"
#include "debug/link/LinkReplies.h"
#include "debug/link/LinkSession.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qor {

class LinkDownload {
public:
    // A read asked for twice whose two answers differ is asked for again, this often in all.
    static constexpr int CheckedReadAttempts = 3;
    // After a recovery the written region is read back whole until one pass finds every word
    // right without a recovery of its own, at most this often.
    static constexpr int VerifyPassesAfterRecovery = 3;

    using DownloadPiece = LinkCodes::DownloadPiece;
    using DownloadProgress = LinkCodes::DownloadProgress;

    LinkDownload(LinkSession& session, LinkProtocol& protocol, LinkReplies& replies, LinkCommands& commands,
                 LinkFlash& flash)
        : session_(session), protocol_(protocol), replies_(replies), commands_(commands), flash_(flash) {}

    // Memory read in requests of at most 512 words. Nothing in a reply tells which address the
    // monitor read: a request whose address was hit on the way is answered with the words of
    // another address. Each request is therefore sent twice and the two answers must agree
    // (CheckedReadAttempts pairs at most), so the words come from the address asked for unless
    // the same fault hits both requests. Only memory that reads the same twice can be read so.
    bool ReadBlock(uint16_t lo, uint16_t hi, int count, uint16_t* words);
    bool ReadMemory(uint32_t address, int count, uint16_t* words) {
        return ReadBlock(static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16), count, words);
    }
    // One read of a device's data window that hands out the next words at each read (a transfer
    // in progress): asked for once, so a wrong address is not detected.
    bool ReadStream(uint32_t address, int count, uint16_t* words);
    // With `verify` every word written is read back. A differing piece is read again; if it still
    // differs, RAM is written once more and read back, flash is not; a difference left is a
    // failure at VerifyMismatchAddress(). A download that needed a recovery (a resynchronisation
    // or a word that read back wrong) is read back whole once more, each read twice, before it
    // counts as done (see LastDownloadRecovered()).
    bool WriteBlock(uint16_t lo, uint16_t hi, int count, const uint16_t* words, bool verify);
    bool WriteMemory(uint32_t address, int count, const uint16_t* words, bool verify) {
        return WriteBlock(static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16), count, words, verify);
    }
    // Writes every piece with the verify of WriteBlock, several pieces on the line at once where
    // the link allows it, in pieces whose replies the monitor's receive buffer can wait through.
    // Answers the index of the piece that failed (VerifyMismatchAddress() names its word when the
    // verify failed), pieces.size() when all were written.
    size_t WriteVerifiedPieces(std::span<const DownloadPiece> pieces, const DownloadProgress& progress);

    // The first word that still differed after the last failed verify; UnknownValue when none.
    uint32_t VerifyMismatchAddress() const { return verifyMismatch_; }
    // Whether the last verified download needed a recovery. Stray commands may have run on the
    // target meanwhile (a byte lost makes the monitor read data as commands), which no read-back
    // of the download can see: a download that succeeded so is reported with
    // RecoveredDownloadText, and its callers do not report a plain success either.
    bool LastDownloadRecovered() const { return downloadRecovered_; }

private:
    // The command byte, the address's two words and the word count of a block command.
    bool SendBlockCommand(uint8_t command, uint32_t address, size_t count);
    bool ReadBlockPiece(uint32_t address, size_t count, uint16_t* words);
    // The piece asked for twice; true once two answers agree.
    bool ReadBlockPieceTwice(uint32_t address, size_t count, uint16_t* words);
    bool WriteRamPiece(uint32_t address, size_t count, const uint16_t* words);
    bool WriteRamPieceReadBack(uint32_t address, size_t count, const uint16_t* words, uint16_t* back);
    // `writtenBefore`: the piece went out already and what it read back is not to be trusted;
    // it is read again first and written once more only if it still differs.
    bool WritePiece(uint32_t address, size_t count, const uint16_t* words, bool verify, bool writtenBefore = false);
    // WriteBlock's pieces, without what ends a download.
    bool WritePieces(uint32_t address, size_t count, const uint16_t* words, bool verify);

    // Downloads. A scope marks one from its start to its end, however it ends.
    void BeginDownload();
    class DownloadScope {
    public:
        explicit DownloadScope(LinkDownload& download) : download_(download) { download_.BeginDownload(); }
        ~DownloadScope() { download_.session_.downloading = false; }
        DownloadScope(const DownloadScope&) = delete;
        DownloadScope& operator=(const DownloadScope&) = delete;

    private:
        LinkDownload& download_;
    };
    // Whether the monitor answers a read of the last words of `last` and nothing more: false
    // when a byte too many left it inside a command.
    bool InStep(const DownloadPiece& last);
    // The whole written region read back after a recovery: the index of the piece that still
    // differs or could not be read, pieces.size() when all is right. Reports the recovery.
    size_t EndDownload(std::span<const DownloadPiece> pieces);
    size_t VerifyAfterRecovery(std::span<const DownloadPiece> pieces);
    bool PipelineFits(std::span<const DownloadPiece> pieces) const;
    bool StreamPieces(std::span<const DownloadPiece> pieces, size_t& sent, size_t& answered);

    LinkSession& session_;
    LinkProtocol& protocol_;
    LinkReplies& replies_;
    LinkCommands& commands_;
    LinkFlash& flash_;
    uint32_t verifyMismatch_ = UnknownValue;
    uint64_t recoveriesAtDownload_ = 0;
    bool downloadRecovered_ = false;
};

} // namespace qor

// The link to the chip's monitor: the one object that talks to the target board. It owns the
// serial transport (SerialTransport.h) and adds the command protocol on top of it, one layer per
// file:
//
//   MSCommFraming.cpp   beginning a command, sending and recording its bytes, taking reply bytes
//   MSCommReplies.cpp   waiting for replies, resynchronising and resending a command
//   MSCommMemory.cpp    I/O registers, internal RAM, external memory words, DSP words, run
//   MSCommBlocks.cpp    block reads and writes of external memory with their verify
//   MSCommDownload.cpp  verified downloads of many pieces with several pieces on the line at once
//   MSCommBatch.cpp     short runs of commands sent at once, their replies taken in order
//   MSCommFlash.cpp     internal flash, fuses, the session key and the configuration words
//   MSCommCache.cpp     the QORCxxx cache lines written since the core last ran
//   MSCommStartup.cpp   opening the link: the debug-interface board, the target's reset, secured
//                       chips, the fast baud rate, and ending the session
//   MSCommChipDetect.cpp recognising the chip family, model and memories
//   MSCommChipSetup.cpp setting the chip up for debugging (clocks, memories, cache set-up program)
//
// Every wait is bounded and polls CQorComIf::AbortRequested at least every millisecond. Once the
// target is lost (`Linked()` false) reads give their none value and writes send nothing, until
// the link start-up marks it linked again.
#pragma once
#include "common/TargetProfile.h"
#include "debug/link/CQorComIf.h"
#include "debug/link/SerialTransport.h"
#include "debug/link/TargetLinkTraits.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qor {

class ClockIf;
class CommandBatch;
class PromptIf;

class MSComm {
public:
    static constexpr int CommandRetries = 3;
    static constexpr size_t RecordBytes = 512;
    // The longest reply: a 512-word block read asked for twice.
    static constexpr size_t ReplayBytes = 4 * monitor::MaxReadBlockWords;
    // A read asked for twice whose two answers differ is asked for again, this often in all.
    static constexpr int CheckedReadAttempts = 3;
    // After a recovery the written region is read back whole until one pass finds every word
    // right without a recovery of its own, at most this often.
    static constexpr int VerifyPassesAfterRecovery = 3;
    // Shown when a download needed a recovery and still ended with every word right.
    static constexpr const char* RecoveredDownloadText =
        "Line faults during the download were recovered and every word was read back again;\n"
        "target state may be disturbed: reset recommended";
    // The advice of an alert that ends a download: the monitor may have read data as commands.
    static constexpr const char* StrayCommandsText = "the target may have executed stray commands; reset it";
    // The status line of a load that succeeded so.
    static constexpr const char* RecoveredLoadStatus =
        "Loaded after line faults: target state may be disturbed: reset recommended";
    static constexpr uint64_t ReplyTimeoutMs = 1000;
    static constexpr int ResyncAttempts = 4;
    // The first resynchronisation waits as long as a reply may take, so the bytes of a late
    // reply come in and are thrown away with it; the later ones only as long as the monitor
    // takes to answer.
    static constexpr uint64_t LaterResyncWaitMs = 50;
    // Input is thrown away until the line has been quiet this long (at most a reply time-out).
    static constexpr int QuietBeforeResendMs = 10;

    // Interface kinds set by the link start-up; 2 is the modem-line board.
    static constexpr int InterfaceClosed = 0;
    static constexpr int InterfaceModemLines = 2;
    static constexpr int LastInterfaceKind = 6;

    // Interface kinds (the debug-interface board between the PC and the chip).
    static constexpr int InterfaceLegacySerial = 1;
    static constexpr int InterfaceUsb2 = 3;
    static constexpr int InterfaceUsb3 = 4;
    static constexpr int InterfaceAdapter = 5;
    static constexpr int InterfaceQorcBoard = 6;

    // Results of the start-up operations; ErrorText gives their texts.
    enum LinkError : int {
        LinkOk = 0,
        ErrorOpenPort = 1,
        ErrorNoTarget = 2,
        ErrorNoAck = 3,
        ErrorHighBaud = 4,
        ErrorNoLink = 5,
        ErrorInvalidResponse = 6,
        ErrorSecured = 7,
        ErrorNoSessions = 8,
    };
    static const char* ErrorText(int code);
    // "LNK-BX3", "USB-LNK-BX.2", ...; empty for kind 0.
    static const char* InterfaceName(int kind);
    // A word as it goes on the line, low byte first, after the command bytes gathered so far.
    static void AppendWord(std::vector<uint8_t>& bytes, uint16_t value);

    static constexpr uint64_t StartupAckWaitMs = 1500;
    // The chip's reply to an unlock request and the cache set-up program's report are bounded
    // like every other wait; running out gives the error of that step.
    static constexpr uint64_t UnlockReplyWaitMs = 1000;
    static constexpr uint64_t CacheSetupWaitMs = 1000;
    static constexpr uint64_t EraseReplyWaitMs = 1000;
    static constexpr int SdramReadyPolls = 1000;
    static constexpr size_t DeviceTextLimit = 127;
    // Link options: the QORA43x debug RAM at CDPG.
    static constexpr unsigned LinkOption32kCdpg = 1;
    static constexpr unsigned LinkOption64kCdpg = 2;
    // A target image by its resource id (the cache set-up program is 11006); nothing when the
    // program carries none.
    using TargetImageLookup = std::function<std::optional<std::span<const uint8_t>>(uint32_t id)>;
    static constexpr uint32_t CacheSetupResource = 11006;

    MSComm(SerialPortOpenerIf& opener, PromptIf& prompt, const ClockIf& clock);
    MSComm(const MSComm&) = delete;
    MSComm& operator=(const MSComm&) = delete;

    SerialTransport& Transport() { return transport_; }

    // Link state, set by the link start-up and the session.
    void SetInterfaceKind(int kind) { interfaceKind_ = kind; }
    int InterfaceKind() const { return interfaceKind_; }
    void SetLinked(bool linked) { linked_ = linked; }
    bool Linked() const { return linked_; }
    void SetTraits(const TargetLinkTraits& traits) { traits_ = traits; }
    const TargetLinkTraits& Traits() const { return traits_; }
    // Null restores the built-in callback (which reports nothing and never aborts).
    void SetComIf(CQorComIf* comIf) { comIf_ = comIf ? comIf : &defaultComIf_; }
    // The QORCxxx cache as the chip set-up configured it: ways (0 to 4), the tag base and the
    // tag word of each way.
    void SetCacheLayout(int ways, uint32_t tagBase, const std::array<uint16_t, monitor::MaxCacheWays>& tags);

    // Framing and primitives.
    // A fresh command: 3 retries, the reply length in bytes, nothing recorded. Output still
    // buffered is sent first and bytes that arrived unasked are thrown away (noted in the capture).
    void BeginCommand(size_t replyLength);
    // Sends one byte of a command. Unless `force`, nothing is sent while the target is lost.
    bool SendCommand(uint8_t byte, bool doNotRecord = false, bool force = false);
    bool SendWord(uint16_t value);
    bool SendWord24(uint32_t value);
    bool SendBlock(const uint8_t* bytes, size_t count);
    // The next reply byte: from the replay after a resent command, else from the line (waiting up
    // to a reply time-out). False when the target is lost, nothing came, or the replay is used up.
    bool ReceiveByte(uint8_t& byte, double& stamp);
    // Reply bytes waiting to be taken, without waiting; 0 while the target is lost.
    size_t ReceiveCount() { return linked_ ? Available() : 0; }
    uint32_t ReadReplyWord();
    uint32_t ReadReply24();
    bool WaitAck();
    bool RetryCommand();

    // Commands. Reads answer UnknownValue when they fail (ReadIo: 0xFFFFFFFF while the target is
    // lost); writes answer whether the target acknowledged.
    uint32_t ReadIo(uint8_t reg);
    bool WriteIo(uint8_t reg, uint16_t value);
    uint32_t ReadIram(uint16_t address);
    bool WriteIram(uint16_t address, uint32_t value);
    uint32_t ReadXtMem(uint16_t lo, uint16_t hi);
    uint32_t ReadXtMemAt(uint32_t address) {
        return ReadXtMem(static_cast<uint16_t>(address), static_cast<uint16_t>(address >> 16));
    }
    bool WriteXtMem(uint32_t address, uint16_t value);
    bool WriteWord(uint32_t address, uint16_t value);
    // DSP words. QORAxxx chips take 16-bit operands and answer words; the others 24-bit values.
    uint32_t ReadDsp(uint16_t a, uint16_t b);
    bool WriteDsp(uint16_t a, uint16_t b, uint32_t value);
    uint32_t SetDspBreak(uint16_t a, uint8_t b);
    uint32_t WaitDspBreak(uint16_t a, uint8_t b);
    uint32_t ReadDspBreakData(uint16_t a, uint8_t b);
    bool Go(uint16_t start);
    bool GoRun();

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
    // The first word that still differed after the last failed verify; UnknownValue when none.
    uint32_t VerifyMismatchAddress() const { return verifyMismatch_; }
    // Whether the last verified download needed a recovery. Stray commands may have run on the
    // target meanwhile (a byte lost makes the monitor read data as commands), which no read-back
    // of the download can see: a download that succeeded so is reported with
    // RecoveredDownloadText, and its callers do not report a plain success either.
    bool LastDownloadRecovered() const { return downloadRecovered_; }

    // One piece of a download: `count` words (at most MaxWriteBlockWords) for `address`.
    struct DownloadPiece {
        uint32_t address = 0;
        const uint16_t* words = nullptr;
        size_t count = 0;
    };
    // Called with how many leading pieces are written and verified.
    using DownloadProgress = std::function<void(size_t verified)>;
    // Writes every piece with the verify of WriteBlock, several pieces on the line at once where
    // the link allows it, in pieces whose replies the monitor's receive buffer can wait through.
    // Answers the index of the piece that failed (VerifyMismatchAddress() names its word when the
    // verify failed), pieces.size() when all were written.
    size_t WriteVerifiedPieces(std::span<const DownloadPiece> pieces, const DownloadProgress& progress);

    // Batches (MSCommBatch.cpp). SendBatch puts the batch's commands on the line at once, behind
    // the batches sent before it; TakeBatch takes its replies, in the order the batches were sent,
    // and gives the reads' words to it. No other command may go out while a batch's replies are
    // still to be taken. False when anything went wrong: the line is quiet again, every batch not
    // yet taken is lost with it, and which of their commands took effect is not known.
    bool SendBatch(CommandBatch& batch);
    bool TakeBatch(CommandBatch& batch);
    bool RunBatch(CommandBatch& batch) { return SendBatch(batch) && TakeBatch(batch); }

    bool WriteFlashPage(uint32_t address, int count, const uint16_t* words);
    bool WriteFlash(uint32_t address, int count, const uint16_t* words);
    // Options in the order the programmer takes them from the image's configuration word.
    // Only on the QORB7x0 family; false when a word could not be written.
    bool WriteConfigWords(bool first, bool second, bool third, unsigned fourth, unsigned fifth);
    // Only with `on`, on chips with word-addressed flash.
    bool SetSecurityBit(bool on);

    // QORCxxx only (0 on other chips and while the target is lost).
    uint32_t ReadFuse(uint8_t index);
    // The key of the first unused session; false when every session is used up or a read failed.
    // The key's bytes never reach the capture.
    bool ReadFuseKey(std::array<uint16_t, monitor::SessionKeyWords>& key);
    bool LoadSessionKey(const std::array<uint16_t, monitor::SessionKeyWords>& key);

    void InvalidateDirtyCacheLines();
    bool CacheLineDirty(uint32_t line) const { return dirtyLines_.test(line % monitor::CacheLines); }

    // Bytes thrown away at the start of commands since the port was opened.
    uint64_t StaleBytesDiscarded() const { return staleBytes_; }

    // The chip the link talks to from now on (the command layouts follow its family).
    void UseProfile(const TargetProfile& profile);

    // Start-up (MSCommStartup.cpp). Each answers a LinkError.
    // The rate the line of a USB board (kinds 3, 4, 6) takes with the high-baud option: these
    // boards carry whatever rate the host sets. 0, the default, keeps the rate the port opened at;
    // the serial boards have fast rates of their own.
    void SetFastBaud(unsigned baud) { fastBaud_ = baud; }
    bool OpenLink(unsigned port);
    int Attach(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions);
    void IdentifyInterface();
    int LinkTarget(CQorComIf* comIf, unsigned port, bool highBaud, unsigned linkOptions, bool noResetPrompt);
    void Close(bool alternate);
    void EndSession(bool alternate);
    bool EraseSecuredChip();

    // Chip recognition (MSCommChipDetect.cpp). Null when no chip could be told.
    const CpuClass* DetectTargetChip(CQorComIf* comIf, unsigned port, bool highBaud);
    bool DetectTargetProfile(TargetProfile& profile);

    // Chip set-up (MSCommChipSetup.cpp); port 0 keeps the link as it is. A cache resource id of
    // 0 writes the tag words from the host instead of running the set-up program.
    int ConnectChip(CQorComIf* comIf, unsigned port, bool highBaud, const TargetProfile& profile, unsigned linkOptions,
                    uint32_t cacheResource);
    // Where ConnectChip finds target images (the compiled-in ones unless replaced).
    void SetTargetImageLookup(TargetImageLookup lookup) { imageLookup_ = std::move(lookup); }

    // What the board and the chip told at start-up.
    int InterfaceVersion() const { return interfaceVersion_; }
    bool TargetPresent() const { return targetPresent_; }
    bool BoardCanReset() const { return boardCanReset_; }
    bool ExtendedClose() const { return extendedClose_; }
    const std::string& DeviceText() const { return deviceText_; }
    uint16_t PackageCode() const { return packageCode_; }
    const TargetProfile& Profile() const { return profile_; }
    int CacheWays() const { return cacheWays_; }
    uint32_t CacheTagBase() const { return tagBase_; }
    // The tag word that leaves a line of the way invalid.
    uint16_t CacheTag(int way) const { return tags_[static_cast<size_t>(way)]; }

private:
    enum class Wait { Ready, TimedOut, Surplus, Aborted };

    // Framing.
    void BeginAckCommand() { BeginCommand(traits_.noAcknowledge ? 0 : 1); }
    bool SendRaw(const uint8_t* bytes, size_t count);
    void Record(const uint8_t* bytes, size_t count);
    bool FlushCommand();
    size_t Available();
    bool Uart() const { return interfaceKind_ != InterfaceModemLines; }
    void EndReplay() {
        replayActive_ = false;
        replayIndex_ = replayLength_ = 0;
    }
    bool ReplayPending() const { return replayActive_ && replayIndex_ < replayLength_; }

    // Replies.
    Wait WaitForCount(size_t count, uint64_t timeoutMs);
    Wait CheckSurplus(size_t inRing);
    bool AwaitReply(size_t size, uint64_t timeoutMs = ReplyTimeoutMs);
    // The acknowledge of a command and `following` reply bytes of the commands sent behind it;
    // true when the acknowledge was right, the following bytes then wait to be received.
    bool AwaitAcknowledged(size_t following, uint64_t timeoutMs);
    enum class Sync { Synced, Failed, Aborted };
    Sync Resynchronise(int attempt);
    Wait DiscardUntilQuiet();
    bool Resend();
    Wait CollectReplay();
    void LoseLink(const char* alert);
    uint64_t LineTimeMs(size_t bytes) const;

    // Memory and blocks.
    bool WriteXtMemMarking(uint32_t address, uint16_t value, bool mark);
    void MarkCacheLines(uint32_t address, size_t count);
    // The command byte, the address's two words and the word count of a block command.
    bool SendBlockCommand(uint8_t command, uint32_t address, size_t count);
    bool ReceiveWords(size_t count, uint16_t* words);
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
        explicit DownloadScope(MSComm& link) : link_(link) { link_.BeginDownload(); }
        ~DownloadScope() { link_.downloading_ = false; }
        DownloadScope(const DownloadScope&) = delete;
        DownloadScope& operator=(const DownloadScope&) = delete;

    private:
        MSComm& link_;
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
    bool QuietenLine();
    bool RunBatchOneByOne(CommandBatch& batch);
    void LoseBatches();
    bool FlashRequest(uint32_t address, size_t count, const uint16_t* words);
    bool FindSessionWithKey(int& session);

    // Start-up.
    bool SendBoardByte(uint8_t byte);
    bool WaitLineByte(uint8_t& byte, uint64_t timeoutMs);
    bool WaitForBoardEnd(uint64_t timeoutMs);
    enum class Announcement { Heard, Silent, Restart, Error };
    Announcement AwaitAnnouncement(bool& unlockedOnce, int& error);
    int SwitchToHighBaud();
    // Chip set-up.
    int SetUpFamily();
    int SetUpQorc();
    void SetCacheBookkeeping();
    void FormDeviceText();
    bool MemoryBusCheck();
    int RunCacheSetup(uint32_t resource);
    bool WriteTagBlocks();

    TargetImageLookup imageLookup_;
    TargetProfile profile_;
    bool profileKnown_ = false;
    bool highBaud_ = false;
    unsigned fastBaud_ = 0;
    unsigned linkOptions_ = 0;
    int interfaceVersion_ = 0;
    bool targetPresent_ = true;
    bool boardCanReset_ = false;
    bool extendedClose_ = false;
    std::string deviceText_;
    uint16_t packageCode_ = 0;

    SerialTransport transport_;
    PromptIf& prompt_;
    const ClockIf& clock_;
    CQorComIf defaultComIf_;
    CQorComIf* comIf_ = &defaultComIf_;
    TargetLinkTraits traits_;
    int interfaceKind_ = InterfaceClosed;
    bool linked_ = false;

    int retriesLeft_ = 0;
    size_t expectedReply_ = 0;
    std::array<uint8_t, RecordBytes> record_{};
    size_t recordLength_ = 0;
    bool recordOverflow_ = false;
    std::array<uint8_t, ReplayBytes> replay_{};
    size_t replayLength_ = 0;
    size_t replayIndex_ = 0;
    bool replayActive_ = false;
    uint64_t staleBytes_ = 0;
    uint32_t verifyMismatch_ = UnknownValue;
    // Batches sent whose replies are not taken yet: their bytes on the line both ways, and the
    // generation a failure ends.
    size_t batchLineBytes_ = 0;
    size_t batchesOut_ = 0;
    uint64_t batchGeneration_ = 0;
    // Resynchronisations and words that read back wrong since the port was opened.
    uint64_t recoveries_ = 0;
    uint64_t recoveriesAtDownload_ = 0;
    bool downloadRecovered_ = false;
    bool downloading_ = false;

    std::bitset<monitor::CacheLines> dirtyLines_;
    int cacheWays_ = 0;
    uint32_t tagBase_ = 0;
    std::array<uint16_t, monitor::MaxCacheWays> tags_{};
};

} // namespace qor

/*
 * Carries out single monitor commands, each as one exchange: check the link, announce the command
 * to the protocol, send the opcode and its operands in order, then take the reply. BeginCommand is
 * given 2 before a 16-bit reply, 3 before a 24-bit one and 0 where no reply is read here; writes
 * use BeginAckCommand and end in WaitAck. The && chains stop at the first failed send, so no reply
 * is awaited for a command that did not go out whole. The chip's traits decide operand widths, and
 * the key functions at the end are built from the fuse reads and I/O writes.
 */
#include "debug/link/LinkCommands.h"

namespace qor {

using namespace monitor;

uint32_t LinkCommands::ReadIo(uint8_t reg) {
    // A register word is at most 0xFFFF, so this result cannot be mistaken for register content;
    // callers must test it before narrowing to 16 bits.
    if (!session_.linked)
        return 0xFFFFFFFFu;
    protocol_.BeginCommand(2);
    if (!protocol_.SendCommand(RdIo) || !protocol_.SendCommand(reg))
        return UnknownValue;
    return protocol_.ReadReplyWord();
}

bool LinkCommands::WriteIo(uint8_t reg, uint16_t value) {
    if (!session_.linked)
        return false;
    protocol_.BeginAckCommand();
    return protocol_.SendCommand(WrIo) && protocol_.SendCommand(reg) && protocol_.SendWord(value) &&
           protocol_.WaitAck();
}

uint32_t LinkCommands::ReadIram(uint16_t address) {
    if (!session_.linked)
        return UnknownValue;
    // These chips take a flagged 16-bit address and answer 24 bits. The others take one address
    // byte and answer 16 bits, so only the low 8 bits of the address reach them: 0x0123 would read
    // 0x23.
    if (session_.traits.IsQorC()) {
        protocol_.BeginCommand(3);
        if (!protocol_.SendCommand(RdIram) || !protocol_.SendWord(address | QorcIramAddressFlag))
            return UnknownValue;
        return protocol_.ReadReply24();
    }
    protocol_.BeginCommand(2);
    if (!protocol_.SendCommand(RdIram) || !protocol_.SendCommand(static_cast<uint8_t>(address)))
        return UnknownValue;
    return protocol_.ReadReplyWord();
}

bool LinkCommands::WriteIram(uint16_t address, uint32_t value) {
    if (!session_.linked)
        return false;
    protocol_.BeginAckCommand();
    if (!protocol_.SendCommand(WrIram))
        return false;
    // Address and value widths change together: a word and 24 bits, or a byte and 16 bits. The
    // monitor must get exactly the operand bytes its chip expects, or it would take the next
    // command's bytes as the rest of this one.
    bool sent =
        session_.traits.IsQorC()
            ? protocol_.SendWord(address | QorcIramAddressFlag) && protocol_.SendWord24(value)
            : protocol_.SendCommand(static_cast<uint8_t>(address)) && protocol_.SendWord(static_cast<uint16_t>(value));
    return sent && protocol_.WaitAck();
}

uint32_t LinkCommands::ReadXtMem(uint16_t lo, uint16_t hi) {
    if (!session_.linked)
        return UnknownValue;
    // Chips without acknowledges take one more word, 1, after the address. WriteXtMemMarking sends
    // it in the same place, before the value.
    protocol_.BeginCommand(2);
    if (!protocol_.SendCommand(RdXtMem) || !protocol_.SendWord(lo) || !protocol_.SendWord(hi) ||
        (session_.traits.noAcknowledge && !protocol_.SendWord(1)))
        return UnknownValue;
    return protocol_.ReadReplyWord();
}

// The address goes low word first: 0x00012345 is sent as 0x2345, then 0x0001. Pass false for mark
// only when the write must not be entered in the session's record of written words.
bool LinkCommands::WriteXtMemMarking(uint32_t address, uint16_t value, bool mark) {
    if (!session_.linked)
        return false;
    protocol_.BeginAckCommand();
    bool ok = protocol_.SendCommand(WrXtMem) && protocol_.SendWord(static_cast<uint16_t>(address)) &&
              protocol_.SendWord(static_cast<uint16_t>(address >> 16)) &&
              (!session_.traits.noAcknowledge || protocol_.SendWord(1)) && protocol_.SendWord(value) &&
              protocol_.WaitAck();
    // Marked even when the acknowledge went wrong: the word may have been written all the same.
    if (mark)
        session_.MarkWritten(address, 1);
    return ok;
}

bool LinkCommands::WriteXtMem(uint32_t address, uint16_t value) {
    return WriteXtMemMarking(address, value, true);
}

bool LinkCommands::WriteWord(uint32_t address, uint16_t value) {
    // Words of mapped internal flash go through the flash programmer as a page write of one word;
    // internalFlashWords itself is the first address that does not. WriteXtMem makes no such test,
    // so callers that may hit flash need this method.
    if (session_.traits.MapsFlash() && address < session_.traits.internalFlashWords)
        return flash_.WriteFlashPage(address, 1, &value);
    return WriteXtMem(address, value);
}

uint32_t LinkCommands::ReadDsp(uint16_t a, uint16_t b) {
    if (!session_.linked)
        return UnknownValue;
    // Here b is not sent and the answer is 16 bits; the other chips get both operands and answer
    // 24 bits.
    if (session_.traits.IsQorA()) {
        protocol_.BeginCommand(2);
        return protocol_.SendCommand(RDsp) && protocol_.SendWord(a) ? protocol_.ReadReplyWord() : UnknownValue;
    }
    protocol_.BeginCommand(3);
    return protocol_.SendCommand(RDsp) && protocol_.SendWord(a) && protocol_.SendWord(b) ? protocol_.ReadReply24()
                                                                                         : UnknownValue;
}

bool LinkCommands::WriteDsp(uint16_t a, uint16_t b, uint32_t value) {
    if (!session_.linked)
        return false;
    protocol_.BeginAckCommand();
    // The value takes the place of b, as two words, low first: 0x00123456 goes out as 0x3456, then
    // 0x0012. The other chips get b and the low-level 24-bit form.
    if (session_.traits.IsQorA()) {
        return protocol_.SendCommand(WDsp) && protocol_.SendWord(a) &&
               protocol_.SendWord(static_cast<uint16_t>(value)) &&
               protocol_.SendWord(static_cast<uint16_t>(value >> 16)) && protocol_.WaitAck();
    }
    return protocol_.SendCommand(WDsp) && protocol_.SendWord(a) && protocol_.SendWord(b) &&
           protocol_.SendWord24(value) && protocol_.WaitAck();
}

uint32_t LinkCommands::SetDspBreak(uint16_t a, uint8_t b) {
    if (!session_.linked)
        return UnknownValue;
    if (session_.traits.IsQorA()) {
        protocol_.BeginCommand(2);
        return protocol_.SendCommand(SetDspBrk) && protocol_.SendWord(a) ? protocol_.ReadReplyWord() : UnknownValue;
    }
    protocol_.BeginCommand(3);
    return protocol_.SendCommand(SetDspBrk) && protocol_.SendWord(a) && protocol_.SendCommand(b)
               ? protocol_.ReadReply24()
               : UnknownValue;
}

uint32_t LinkCommands::WaitDspBreak(uint16_t a, uint8_t b) {
    if (!session_.linked)
        return UnknownValue;
    protocol_.BeginCommand(2);
    return protocol_.SendCommand(WaitDspBk) && protocol_.SendWord(a) && protocol_.SendCommand(b)
               ? protocol_.ReadReplyWord()
               : UnknownValue;
}

uint32_t LinkCommands::ReadDspBreakData(uint16_t a, uint8_t b) {
    if (!session_.linked)
        return UnknownValue;
    // The reply is 24 bits on every chip; only the width of a differs, a word on QORC chips and a
    // byte elsewhere.
    protocol_.BeginCommand(3);
    bool sent = protocol_.SendCommand(RDspBkData) &&
                (session_.traits.IsQorC() ? protocol_.SendWord(a) : protocol_.SendCommand(static_cast<uint8_t>(a))) &&
                protocol_.SendCommand(b);
    return sent ? protocol_.ReadReply24() : UnknownValue;
}

bool LinkCommands::Go(uint16_t start) {
    if (!session_.linked)
        return false;
    // The monitor answers when the core stops again; the run control reads that reply.
    protocol_.BeginCommand(0);
    // True means only that the command went out. The monitor:: prefix is needed because plain Go
    // names this member function here.
    return protocol_.SendCommand(monitor::Go) && protocol_.SendWord(start) && protocol_.FlushCommand();
}

bool LinkCommands::GoRun() {
    // Must come before Gr: the tag writes are commands with acknowledges of their own, which the
    // monitor has to answer before the core runs.
    InvalidateDirtyCacheLines();
    if (!session_.linked)
        return false;
    protocol_.BeginCommand(0);
    if (!protocol_.SendCommand(Gr))
        return false;
    // The modem-line board streams what the running core sends from the operand on.
    if (session_.interfaceKind == LinkCodes::InterfaceModemLines)
        session_.transport.SetStreamingReceive(true);
    // Sent apart from the opcode so that streaming is already on when the operand leaves.
    return protocol_.SendCommand(0) && protocol_.FlushCommand();
}

void LinkCommands::InvalidateDirtyCacheLines() {
    if (!session_.traits.IsQorC())
        return;
    CacheLineBook& cache = session_.cache;
    for (uint32_t line = 0; line < CacheLines; ++line) {
        if (!cache.Dirty(line))
            continue;
        cache.Clean(line);
        // The book keeps one dirty mark per line, not per way, so every way's tag is rewritten:
        // with two ways a dirty line costs two acknowledged writes, a clean one none.
        for (int way = 0; way < cache.Ways(); ++way) {
            // Tag words lie above the cached range; they never mark a line themselves.
            if (!WriteXtMemMarking(cache.TagAddress(line, way), cache.Tag(way), false))
                return;
        }
    }
}

// On other chip families this gives 0 without any traffic, which is why FindSessionWithKey tests
// the family itself as well as the mask.
uint32_t LinkCommands::ReadFuse(uint8_t index) {
    if (!session_.traits.IsQorC() || !session_.linked)
        return 0;
    protocol_.BeginCommand(2);
    return protocol_.SendCommand(FuseOrFlash) && protocol_.SendCommand(index) ? protocol_.ReadReplyWord()
                                                                              : UnknownValue;
}

bool LinkCommands::FindSessionWithKey(int& session) {
    uint32_t mask = ReadFuse(SessionMaskFuse);
    if (!session_.traits.IsQorC() || mask == UnknownValue)
        return false;
    for (int n = FirstKeySession; n <= LastKeySession; ++n) {
        // Session n belongs to bit 7 + n, so session 2 is tested with 0x200. The first session
        // whose bit is clear is taken.
        if ((mask & (1u << (7 + n))) == 0) {
            session = n;
            return true;
        }
    }
    return false;
}

bool LinkCommands::ReadFuseKey(std::array<uint16_t, SessionKeyWords>& key) {
    int session = 0;
    if (!FindSessionWithKey(session))
        return false;
    // Switched on after the mask was read, so only the key words are hidden in the capture. The
    // loop ends through ok rather than a return, so the withholding is lifted on failure too.
    session_.transport.WithholdFromCapture(true);
    bool ok = true;
    for (int i = 0; i < SessionKeyWords && ok; ++i) {
        uint32_t word = ReadFuse(static_cast<uint8_t>(SessionKeyWords * session + i));
        ok = word != UnknownValue;
        key[static_cast<size_t>(i)] = ok ? static_cast<uint16_t>(word) : 0;
    }
    session_.transport.WithholdFromCapture(false);
    // A failed read leaves no partial key behind. When no session was found, the caller's array is
    // untouched.
    if (!ok)
        key.fill(0);
    return ok;
}

bool LinkCommands::LoadSessionKey(const std::array<uint16_t, SessionKeyWords>& key) {
    // The session number is not used further: finding one is only the condition for sending the
    // key.
    int session = 0;
    if (!FindSessionWithKey(session))
        return false;
    session_.transport.WithholdFromCapture(true);
    bool ok = true;
    for (int i = 0; i < SessionKeyWords && ok; ++i)
        ok = WriteIo(static_cast<uint8_t>(SessionKeyFirstIo + i), key[static_cast<size_t>(i)]);
    session_.transport.WithholdFromCapture(false);
    return ok;
}

} // namespace qor

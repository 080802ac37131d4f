// The single-word commands: I/O registers, internal RAM (24-bit and addressed with bit 15 set on
// QORCxxx chips), external memory words (with a word count on the QORA42x chips), the DSP words,
// and starting the Kyv core.
#include "debug/link/MSComm.h"

namespace qor {

using namespace monitor;

uint32_t MSComm::ReadIo(uint8_t reg) {
    if (!linked_)
        return 0xFFFFFFFFu;
    // The length given here is what a resend collects into the replay area, so it must match the
    // read that follows: 2 for ReadReplyWord, 3 for ReadReply24.
    BeginCommand(2);
    if (!SendCommand(RdIo) || !SendCommand(reg))
        return UnknownValue;
    return ReadReplyWord();
}

bool MSComm::WriteIo(uint8_t reg, uint16_t value) {
    if (!linked_)
        return false;
    BeginAckCommand();
    // The chain stops at the first step that fails. On chips without acknowledges WaitAck only
    // flushes the output, so true then means sent, not confirmed.
    return SendCommand(WrIo) && SendCommand(reg) && SendWord(value) && WaitAck();
}

// QORCxxx chips get a full address word and answer with 24 bits. The others get only the low
// address byte, so 0x123 reads 0x23, and answer with 16 bits.
uint32_t MSComm::ReadIram(uint16_t address) {
    if (!linked_)
        return UnknownValue;
    if (traits_.IsQorC()) {
        BeginCommand(3);
        if (!SendCommand(RdIram) || !SendWord(address | QorcIramAddressFlag))
            return UnknownValue;
        return ReadReply24();
    }
    BeginCommand(2);
    if (!SendCommand(RdIram) || !SendCommand(static_cast<uint8_t>(address)))
        return UnknownValue;
    return ReadReplyWord();
}

bool MSComm::WriteIram(uint16_t address, uint32_t value) {
    if (!linked_)
        return false;
    BeginAckCommand();
    if (!SendCommand(WrIram))
        return false;
    // Off the QORCxxx chips the value is cut to 16 bits: 0x123456 is written as 0x3456.
    bool sent = traits_.IsQorC() ? SendWord(address | QorcIramAddressFlag) && SendWord24(value)
                                 : SendCommand(static_cast<uint8_t>(address)) && SendWord(static_cast<uint16_t>(value));
    return sent && WaitAck();
}

// Takes the address in halves, low half first: 0x00012345 is passed as lo 0x2345 and hi 0x0001.
uint32_t MSComm::ReadXtMem(uint16_t lo, uint16_t hi) {
    if (!linked_)
        return UnknownValue;
    BeginCommand(2);
    // The chips that send no acknowledge are also the ones that expect a word count, here 1, after
    // the address.
    if (!SendCommand(RdXtMem) || !SendWord(lo) || !SendWord(hi) || (traits_.noAcknowledge && !SendWord(1)))
        return UnknownValue;
    return ReadReplyWord();
}

bool MSComm::WriteXtMemMarking(uint32_t address, uint16_t value, bool mark) {
    if (!linked_)
        return false;
    BeginAckCommand();
    // The count must stand between address and value, or the monitor would take the value for the
    // count.
    bool ok = SendCommand(WrXtMem) && SendWord(static_cast<uint16_t>(address)) &&
              SendWord(static_cast<uint16_t>(address >> 16)) && (!traits_.noAcknowledge || SendWord(1)) &&
              SendWord(value) && WaitAck();
    // Marked even when the acknowledge went wrong: the word may have been written all the same.
    if (mark)
        MarkCacheLines(address, 1);
    return ok;
}

bool MSComm::WriteXtMem(uint32_t address, uint16_t value) {
    return WriteXtMemMarking(address, value, true);
}

// Addresses inside mapped internal flash need the flash command; all others are written as
// external memory, with their cache line marked.
bool MSComm::WriteWord(uint32_t address, uint16_t value) {
    if (traits_.MapsFlash() && address < traits_.internalFlashWords)
        return WriteFlashPage(address, 1, &value);
    return WriteXtMem(address, value);
}

// On QORA chips b is ignored and the reply is 16 bits; the other families are sent both words and
// reply with 24.
uint32_t MSComm::ReadDsp(uint16_t a, uint16_t b) {
    if (!linked_)
        return UnknownValue;
    if (traits_.IsQorA()) {
        BeginCommand(2);
        return SendCommand(RDsp) && SendWord(a) ? ReadReplyWord() : UnknownValue;
    }
    BeginCommand(3);
    return SendCommand(RDsp) && SendWord(a) && SendWord(b) ? ReadReply24() : UnknownValue;
}

bool MSComm::WriteDsp(uint16_t a, uint16_t b, uint32_t value) {
    if (!linked_)
        return false;
    BeginAckCommand();
    if (traits_.IsQorA()) {
        // QORA chips take all 32 bits as two words, low first: 0x12345678 goes out as 0x5678, then
        // 0x1234. The other form sends 24 bits and drops the top byte.
        return SendCommand(WDsp) && SendWord(a) && SendWord(static_cast<uint16_t>(value)) &&
               SendWord(static_cast<uint16_t>(value >> 16)) && WaitAck();
    }
    return SendCommand(WDsp) && SendWord(a) && SendWord(b) && SendWord24(value) && WaitAck();
}

// Returns the monitor's reply word, not a success flag; failure shows as UnknownValue. QORA chips
// are not sent b.
uint32_t MSComm::SetDspBreak(uint16_t a, uint8_t b) {
    if (!linked_)
        return UnknownValue;
    if (traits_.IsQorA()) {
        BeginCommand(2);
        return SendCommand(SetDspBrk) && SendWord(a) ? ReadReplyWord() : UnknownValue;
    }
    BeginCommand(3);
    return SendCommand(SetDspBrk) && SendWord(a) && SendCommand(b) ? ReadReply24() : UnknownValue;
}

uint32_t MSComm::WaitDspBreak(uint16_t a, uint8_t b) {
    if (!linked_)
        return UnknownValue;
    BeginCommand(2);
    return SendCommand(WaitDspBk) && SendWord(a) && SendCommand(b) ? ReadReplyWord() : UnknownValue;
}

uint32_t MSComm::ReadDspBreakData(uint16_t a, uint8_t b) {
    if (!linked_)
        return UnknownValue;
    BeginCommand(3);
    // Only the width of a differs between families; outside QORCxxx its high byte is dropped. The
    // reply is 24 bits either way.
    bool sent = SendCommand(RDspBkData) && (traits_.IsQorC() ? SendWord(a) : SendCommand(static_cast<uint8_t>(a))) &&
                SendCommand(b);
    return sent ? ReadReply24() : UnknownValue;
}

bool MSComm::Go(uint16_t start) {
    if (!linked_)
        return false;
    // The monitor answers when the core stops again; the run control reads that reply.
    BeginCommand(0);
    // The qualifier is needed because plain Go names this method here. The flush is needed because
    // no reply is read here, and waiting for one is what otherwise pushes buffered bytes out.
    return SendCommand(monitor::Go) && SendWord(start) && FlushCommand();
}

bool MSComm::GoRun() {
    // Comes before the link check, so a link lost during this step also stops the start.
    InvalidateDirtyCacheLines();
    if (!linked_)
        return false;
    BeginCommand(0);
    if (!SendCommand(Gr))
        return false;
    // The modem-line board streams what the running core sends from the operand on.
    if (interfaceKind_ == InterfaceModemLines)
        transport_.SetStreamingReceive(true);
    // The operand goes last, after the receive mode is switched, so that nothing the started core
    // sends arrives in the old mode.
    return SendCommand(0) && FlushCommand();
}

} // namespace qor

// The simulated SPI controller with a serial memory behind it: the controller's I/O pair (16/17
// on QORB6xx chips, 28/29 otherwise), a port pin whose level selects the device, and a DataFlash
// or an SPI EEPROM whose words are the serial store the target driver's page routines use.
//
// The controller takes the mode from its first register: on QORCxxx chips the high byte (0x87
// send, 0x9F receive a word, 0x97 receive a byte), elsewhere the low two bits (2, 1, 3). A byte
// is sent by writing it in the data register's high byte; a word is received most significant
// byte first; the byte receive (the host's erase poll) answers in the low byte. Bytes reach the
// device only while it is selected. These readings are this model's assumptions, made to agree
// with the host's.
//
// The DataFlash answers its id (0x9F), its status (0xD7: ready in bit 7, binary pages in bit 0),
// erases a page (0x81 and the page address) or the whole chip (C7 94 80 9A), programs a page
// through its buffer with built-in erase (0x82, the page address and the bytes, which fill the
// buffer from the address's offset on, wrapping inside it; at the deselect the page becomes the
// buffer), reads a page (0xD2, the page address and four bytes of no meaning, then the page's
// bytes from the offset on, wrapping inside the page), and takes the binary page-size
// configuration (3D 2A 80 A6), which shows in the status at once and changes the page size at the
// next power cycle. A page address has the page number above the bits of the byte offset: as many
// as a page's bytes need (9 for 264, 8 for 256, 12 for 2112). Bytes are the serial store's (byte
// 2n the high byte of word n).
//
// The EEPROM answers nothing to an id; it takes the write enable (0x06) and disable (0x04),
// answers its status (0x05: bit 0 busy, bit 1 write enabled), writes (0x02, the byte address and
// the bytes, wrapping inside the page; only while write enabled, which the write then clears) and
// reads from a byte address on (0x03).
//
// While the device is busy after a program or an erase it takes no other program or erase, and
// reads of the array answer FF.
//
// The model takes over the controller's registers with the first control command.
//
// Control commands (after "spi"; hex unless noted):
//   device dataflash|eeprom       the kind (default dataflash)
//   select REG BIT LEVEL          the I/O register bit that selects the device at LEVEL (0/1)
//   id B0 B1 ...                  id bytes (default 1F 24 00 01 00)
//   page BYTES                    the page in 264-byte mode, an EEPROM's page (default 108 = 264)
//   address-bytes N               bytes of a page address (default 3)
//   binary yes|no                 pages of a power of two now (and after power cycles)
//   busy-polls N                  status reads an erase stays busy (decimal, default 1)
//   never-ready                   the device never gets ready
//   power-cycle                   the configured page size takes effect
//   stuck-page WORD               the page holding that word address ignores writes
//   flip WORD BIT                 that bit of the word reads inverted
//   sent                          the bytes sent to the device since the last "sent" (hex)
//   state                         "selected" or "idle"
#pragma once
#include "tests/support/kyvsim/KyvSimChip.h"
#include "tests/support/kyvsim/KyvSimMemory.h"
#include "tests/support/kyvsim/KyvSimSerialStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::kyvsim {

class KyvSimSpi {
public:
    KyvSimSpi(const KyvSimChip& chip, KyvSimMemory& memory, KyvSimSerialStore& store);
    KyvSimSpi(const KyvSimSpi&) = delete;
    KyvSimSpi& operator=(const KyvSimSpi&) = delete;

    std::string Control(const std::vector<std::string>& words);

private:
    enum class Mode { None, Send, ReceiveWord, ReceiveByte };

    void HookController();
    void HookSelect(uint8_t reg);
    void Selected(bool on);
    void Take(uint8_t byte);
    uint8_t Give();
    void End();
    uint32_t PageBytes() const { return binary_ && !eeprom_ ? page_ & ~0xFFu : page_; }
    // The device's byte at a page address (the page number above the offset bits).
    uint32_t ByteAt(uint32_t pageAddress) const;
    uint32_t Address() const;
    // The command's bytes after its address (and after `skip` further bytes).
    size_t DataStart(size_t skip = 0) const { return 1 + addressBytes_ + skip; }
    uint8_t Status();
    uint8_t EepromStatus();
    uint8_t ReadArray();
    void EndDataFlash(bool busy);
    void EndEeprom(bool busy);

    KyvSimMemory& memory_;
    KyvSimSerialStore& store_;
    bool attached_ = false;
    uint8_t register_ = 28;
    bool qorc_ = false;
    Mode mode_ = Mode::None;
    bool eeprom_ = false;
    int selectRegister_ = -1;
    int selectBit_ = 0;
    int selectLevel_ = 0;
    bool selected_ = false;
    std::vector<uint8_t> id_ = {0x1F, 0x24, 0x00, 0x01, 0x00};
    uint32_t page_ = 264;
    uint32_t addressBytes_ = 3;
    bool binary_ = false;
    bool binaryConfigured_ = false;
    int busyPolls_ = 1;
    int busyLeft_ = 0;
    bool neverReady_ = false;
    // The command being received since the select went low.
    std::vector<uint8_t> command_;
    size_t readIndex_ = 0;
    std::vector<uint8_t> buffer_;
    bool writeEnabled_ = false;
    std::vector<uint8_t> sent_;
};

} // namespace qor::kyvsim

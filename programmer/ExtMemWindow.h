// The window through which the link reaches external memory: the current word address of an
// operation in the device's address space and the base that turns it into the address the link
// reads and writes. Which base a range needs, and which I/O registers switch it, depends on the
// chip family. Without an owner (before Attach, after Restore) the window only keeps the address.
#pragma once
#include <cstdint>

namespace qor {

class FlashDriverIf;

class ExtMemWindow {
public:
    uint32_t Address() const { return address_; }
    uint32_t Base() const { return base_; }
    uint32_t LinkAddress() const { return base_ + address_; }
    bool LowSelected() const { return low_; }

    void Attach(FlashDriverIf& owner);
    void Select(uint32_t address);
    // Switches the window to the range of `address`; answers whether the low range is selected.
    bool Update(uint32_t address);
    // Keeps the current range for every later address until Attach or Restore. A QSPI device
    // answers behind one controller, and the range decides the controller: an operation from a
    // low start must not move on to the other controller past the end of the low range.
    void Hold() { held_ = true; }
    bool Held() const { return held_; }
    // The low range back, as before the operation; the owner is let go.
    void Restore();

private:
    void SelectLowB7x0(bool low);

    FlashDriverIf* owner_ = nullptr;
    uint32_t address_ = 0;
    uint32_t base_ = 0;
    uint16_t saved9_ = 0;
    uint16_t value13_ = 0;
    uint16_t value33_ = 0;
    bool low_ = false;
    bool held_ = false;
};

} // namespace qor

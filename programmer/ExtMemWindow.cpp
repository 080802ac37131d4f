/*
 * Tracks which base belongs to the external-memory address in use. Attach ties the window to a
 * context, Select and Update choose between the low range and the rest, and Restore leaves the low
 * window chosen and lets the context go. On most families this is plain arithmetic; on B7x0 it
 * also writes I/O registers.
 */
#include "programmer/ExtMemWindow.h"

#include "common/ChipClasses.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"

namespace qor {
namespace {

struct FamilyWindow {
    uint32_t lowLimit;
    uint32_t lowBase;
};

// The families whose window is one base for a low range; B7x0 and B630 are handled apart.
FamilyWindow WindowOf(int family) {
    switch (family) {
    case FamilyCodeB6xx:
        return {0x10000, 0x1000000};
    case FamilyCodeA43x:
        return {0x10000, 0x4000000};
    case FamilyCodeCxxx:
        return {0x10000, 0x80000000};
    default:
        return {1024, 2048};
    }
}

} // namespace

void ExtMemWindow::Attach(FlashDriverIf& owner) {
    owner_ = &owner;
    low_ = false;
    held_ = false;
    if (owner.Family() != FamilyCodeB7x0)
        return;
    const uint32_t read = owner.Link().ReadIo(9);
    // A result above 0xFFFF is no 16-bit register value, so 0 is kept instead.
    saved9_ = static_cast<uint16_t>(read <= 0xFFFF ? read : 0);
    // The stored values match the zeros written next; SelectLowB7x0 builds on them by adding bit
    // 2.
    value13_ = value33_ = 0;
    owner.Link().WriteIo(13, 0);
    owner.Link().WriteIo(33, 0);
}

void ExtMemWindow::Select(uint32_t address) {
    address_ = address;
    Update(address);
}

void ExtMemWindow::SelectLowB7x0(bool low) {
    MSComm& link = owner_->Link();
    if (low) {
        link.WriteIo(13, value13_ | 4);
        link.WriteIo(9, 0);
        link.WriteIo(33, value33_ | 4);
        base_ = 0x20000;
    } else {
        // Register 9 gets back the value read in Attach, which the low setting had replaced by 0.
        link.WriteIo(9, saved9_);
        link.WriteIo(13, value13_);
        link.WriteIo(33, value33_);
        base_ = 0;
    }
    low_ = low;
}

bool ExtMemWindow::Update(uint32_t address) {
    // With no owner or while held, the last choice stands whatever the address.
    if (!owner_ || held_)
        return low_;
    const int family = owner_->Family();
    if (family == FamilyCodeB630)
        return low_;
    if (family == FamilyCodeB7x0) {
        const bool low = address < 0x20000;
        // The registers are written only when the address changes sides.
        if (low != low_)
            SelectLowB7x0(low);
        return low_;
    }
    const FamilyWindow window = WindowOf(family);
    // On Cxxx, 0x8000 is low and gets base 0x80000000, while 0x20000 gets base 0.
    low_ = address < window.lowLimit;
    base_ = low_ ? window.lowBase : 0;
    return low_;
}

void ExtMemWindow::Restore() {
    held_ = false;
    if (!owner_)
        return;
    const int family = owner_->Family();
    if (family == FamilyCodeB7x0) {
        if (!low_)
            SelectLowB7x0(true);
    } else if (family != FamilyCodeB630) {
        base_ = WindowOf(family).lowBase;
        low_ = true;
    }
    // From here on Update changes nothing until the next Attach.
    owner_ = nullptr;
}

} // namespace qor

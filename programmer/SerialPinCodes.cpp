/*
 * Translates a packed pin code into register and bit pairs for one chip: one that selects the pin,
 * one that prepares its function and one for its direction. DecodeSerialPin clears the result,
 * checks the family and hands port pins to DecodePortPin and matrix lines to DecodeMatrixLine; the
 * remaining kinds it fills in itself. The code carries a kind, a number in its low four bits and a
 * level flag. Nothing is written to the chip here, and a refused code adds its reason to `error`
 * and leaves the pairs at their defaults.
 */
#include "programmer/SerialPinCodes.h"

namespace qor {
namespace {

using namespace SerialPinBits;

constexpr uint32_t SelectRegisters = 0xC000000;

// The bit number shares one 16-bit word with the flags, so callers pass 0 to 15.
SerialPinPair Set(uint32_t reg, int bit, bool noRead = false) {
    return {reg, static_cast<uint16_t>(Used | Value | (noRead ? NoRead : 0) | bit)};
}

SerialPinPair Clear(uint32_t reg, int bit) {
    return {reg, static_cast<uint16_t>(Used | bit)};
}

// Unlike Set and Clear, the bit's value comes from the code: it is 1 when the code has LevelHigh
// and 0 otherwise.
SerialPinPair Select(uint32_t reg, int bit, uint16_t code) {
    return {reg, static_cast<uint16_t>(Used | (code & SerialPinKind::LevelHigh ? Value : 0) | bit)};
}

// Pair B of a port pin on the families with a pin-function register; false for a pin not
// listed. Ports 4 and up are handled by the caller.
bool PortFunction(const CpuClass& chip, int port, int pin, SerialPinPair& pair) {
    // True with the pair left empty means that the pin is usable and has no function bit to
    // change; callers must not take an empty pair for a refusal.
    pair = {};
    const int family = chip.familyCode;
    if (family == FamilyCodeB6xx) {
        const bool b61x = chip.chipId == 0xB610 || chip.chipId == 0xB611;
        const bool b62x = chip.chipId == 0xB620 || chip.chipId == 0xB621;
        if (!b61x && !b62x)
            return false;
        if (port == 0) {
            // Pins 0 to 8 share one function bit, so choosing one of them switches the whole
            // group.
            if (pin <= 8)
                pair = Set(0, 4);
            else if (pin == 9)
                pair = Set(0, 5);
            else
                return false;
            return true;
        }
        if (port == 1 && b61x) {
            // Pins 2 to 5 map to bits 8 to 11. Pins 0, 1, 6 to 8 and 11 to 15 pass with no pair.
            if (pin >= 2 && pin <= 5)
                pair = Set(0, 8 + pin - 2);
            else if (pin == 9 || pin == 10)
                return false;
            return true;
        }
        if (port == 1) {
            // Pins 0 to 5 map to bits 6 to 11, and pins 8 and 9 share bit 14. Pins 6 and 15 need
            // no pair, while 11 to 14 are refused.
            if (pin <= 5)
                pair = Set(0, 6 + pin);
            else if (pin == 7)
                pair = Set(0, 12);
            else if (pin == 8 || pin == 9)
                pair = Set(0, 14);
            else if (pin == 10)
                pair = Set(0, 13);
            else if (pin != 6 && pin != 15)
                return false;
            return true;
        }
        // Only ports 2 and 3 get here, since DecodePortPin refuses higher ones for this family;
        // all their pins share bit 15.
        pair = Set(0, 15);
        return true;
    }
    if (family == FamilyCodeB630) {
        if (port == 0) {
            if (pin <= 8)
                pair = Set(0, 6);
            else if (pin != 14 && pin != 15)
                return false;
            return true;
        }
        // Pins 0 to 8 of port 1 and the whole of port 2 need no function bit; port 3 is refused.
        if (port == 1)
            return pin <= 8;
        return port == 2;
    }
    if (family == FamilyCodeB7x0) {
        switch (port) {
        case 0:
            // Pin 9 must be tested before the range that contains it, because it clears a bit of
            // its own instead of setting the shared one.
            if (pin == 9)
                pair = Clear(32, 1);
            else if (pin <= 14)
                pair = Set(32, 0);
            else
                return false;
            return true;
        case 1:
            if (pin > 13)
                return false;
            pair = Set(33, pin);
            return true;
        case 2:
            if (pin > 14)
                return false;
            pair = Set(34, pin);
            return true;
        default:
            if (pin > 14)
                return false;
            // This is port 3, where pins 8 to 14 share one bit and pins 0 to 7 need none.
            if (pin >= 8)
                pair = Set(32, 3);
            return true;
        }
    }
    return false;
}

bool DecodePortPin(const CpuClass& chip, uint16_t code, SerialPin& pin, std::string& error) {
    const int port = (code >> 4) & 7, bit = code & 0xF;
    const int family = chip.familyCode;
    auto refuse = [&] {
        error += "P" + std::to_string(port) + "." + std::to_string(bit) + " can't be used on " + chip.name;
        return false;
    };
    if (family == FamilyCodeCxxx) {
        pin.select = Select(0xE0 + port, bit, code);
        // This is the same bit that SPICS number 0 sets in DecodeSerialPin, here with the opposite
        // value.
        if (port == 7 && bit == 15)
            pin.prepare = Clear(11, 5);
        pin.direction = Set(0x70 + port, bit);
        return true;
    }
    if (family == FamilyCodeA43x)
        return refuse();
    // Port 4 needs registers of its own: the rule for ports 0 to 3 would give 8 + 4 = 12 for its
    // select, which is the direction register of port 0.
    if (family == FamilyCodeB7x0 && port == 4) {
        pin.select = Select(16, bit, code);
        pin.prepare = Set(34, 15);
        pin.direction = Set(17, bit);
        return true;
    }
    if (port >= 4 || !PortFunction(chip, port, bit, pin.prepare))
        return refuse();
    // P2.5 gives bit 5 of register 10 here and bit 5 of register 14 for the direction.
    pin.select = Select(8 + port, bit, code);
    pin.direction = Set(12 + port, bit);
    return true;
}

// The four kinds share two select registers, each with a direction register two above it. The
// first holds BR in bits 0 to 10, ROW in 11 to 14 and SEL0 in 15; the second holds MK in bits 0 to
// 10 and SEL1 in 15.
bool DecodeMatrixLine(const CpuClass& chip, uint16_t code, SerialPin& pin, std::string& error) {
    const bool allowed = chip.familyCode == FamilyCodeCxxx || chip.chipId == 0xB710 || chip.chipId == 0xB720;
    if (!allowed) {
        error += "SELx, ROWx, MKx and BRx only available on QORB710, QORB720 and QORCxxx";
        return false;
    }
    const int n = code & 0xF;
    const uint16_t kind = code & 0xF0;
    const char* name = kind == SerialPinKind::Sel   ? "SEL"
                       : kind == SerialPinKind::Row ? "ROW"
                       : kind == SerialPinKind::Mk  ? "MK"
                                                    : "BR";
    // These limits keep the kinds apart: a BR11 would land on the bit of ROW0.
    const int limit = kind == SerialPinKind::Sel ? 1 : kind == SerialPinKind::Row ? 3 : 10;
    if (n > limit) {
        error += name + std::to_string(n) + " can't be used on " + chip.name;
        return false;
    }
    switch (kind) {
    case SerialPinKind::Sel:
        pin.select = Select(SelectRegisters + n, 15, code);
        pin.direction = Set(SelectRegisters + 2 + n, 15, true);
        break;
    case SerialPinKind::Row:
        pin.select = Select(SelectRegisters, 11 + n, code);
        pin.direction = Set(SelectRegisters + 2, 11 + n, true);
        break;
    case SerialPinKind::Mk:
        pin.select = Select(SelectRegisters + 1, n, code);
        pin.direction = Set(SelectRegisters + 3, n, true);
        break;
    default:
        pin.select = Select(SelectRegisters, n, code);
        pin.direction = Set(SelectRegisters + 2, n, true);
        break;
    }
    return true;
}

} // namespace

bool DecodeSerialPin(const CpuClass& chip, uint16_t code, SerialPin& pin, std::string& error) {
    pin = {};
    const int family = chip.familyCode;
    if (family != FamilyCodeB6xx && family != FamilyCodeB630 && family != FamilyCodeB7x0 && family != FamilyCodeA43x &&
        family != FamilyCodeCxxx) {
        error += "DF communication not implemented on " + chip.name;
        return false;
    }
    const uint16_t kind = code & 0xF0;
    const int n = code & 0xF;
    // This must come before the switch: a port pin has its port number in bits 4 to 6, so its kind
    // takes several values and would not match a single case.
    if (kind >= SerialPinKind::Port)
        return DecodePortPin(chip, code, pin, error);
    switch (kind) {
    case SerialPinKind::Dfcs:
        if (family != FamilyCodeB6xx) {
            error += "DFCS only available on QORB6xx";
            return false;
        }
        // These are the pairs P1.5 gets through DecodePortPin: registers 8 + 1 and 12 + 1, with
        // function bit 11.
        pin.select = Select(9, 5, code);
        pin.prepare = Set(0, 11);
        pin.direction = Set(13, 5);
        return true;
    case SerialPinKind::Line:
        if (family != FamilyCodeA43x) {
            error += "Px only available on QORA43x";
            return false;
        }
        if (n > 3) {
            error += "P" + std::to_string(n) + " can't be used on " + chip.name;
            return false;
        }
        pin.select = Select(1, n, code);
        pin.direction = Set(0, n);
        return true;
    case SerialPinKind::SpiCs: {
        if (family != FamilyCodeCxxx) {
            error += "SPICSx only available on QORCxxx";
            return false;
        }
        if (n > 3) {
            error += "Invalid SPICS Number";
            return false;
        }
        static const SerialPinPair selects[] = {Set(11, 5), Set(13, 7), Set(13, 9), Set(13, 10)};
        // Only the prepare pair is filled; select and direction keep their defaults, so the level
        // in the code has no effect here. The check on n above keeps the index inside the four
        // entries.
        pin.prepare = selects[n];
        return true;
    }
    case SerialPinKind::Sel:
    case SerialPinKind::Row:
    case SerialPinKind::Mk:
    case SerialPinKind::Br:
        return DecodeMatrixLine(chip, code, pin, error);
    default:
        error += "DF communication not implemented on " + chip.name;
        return false;
    }
}

} // namespace qor

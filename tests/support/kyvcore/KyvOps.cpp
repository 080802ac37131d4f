// The op table of the Kyv core.
#include "tests/support/kyvcore/KyvOps.h"

#include <array>

namespace qor::kyv {

namespace {

// Entries stand in enumerator order because Op is expanded from the same list, and InfoOf relies
// on that when it uses an op's value as the index. The array takes its length from the
// initialisers.
constexpr std::array Ops = {
#define QOR_KYV_INFO(name, text, size, family) OpInfo{Op::name, text, size, Family::family},
    QOR_KYV_OPS(QOR_KYV_INFO)
#undef QOR_KYV_INFO
};

} // namespace

bool FindOp(std::string_view mnemonic, Op& op) {
    // A linear scan with an exact comparison, so op keeps its old value when nothing matches.
    for (const OpInfo& info : Ops)
        if (info.mnemonic == mnemonic) {
            op = info.op;
            return true;
        }
    return false;
}

const OpInfo& InfoOf(Op op) {
    return Ops[static_cast<size_t>(op)];
}

bool AvailableOn(Op op, bool cxxx) {
    switch (InfoOf(op).family) {
    case Family::All:
        return true;
    case Family::CxxxOnly:
        return cxxx;
    case Family::NotCxxx:
        return !cxxx;
    }
    // Reached only by a family value outside the three cases; such an op counts as available on
    // neither chip class.
    return false;
}

bool EffectIsOpen(Op op) {
    switch (op) {
    case Op::LFW:
    case Op::STL:
    case Op::LBI:
    case Op::STBI:
    case Op::LWHB:
    case Op::SMUL:
    case Op::DMUL:
    case Op::BSWAP:
    case Op::DPUSH:
    case Op::DPOP:
    case Op::DXPUSH:
    case Op::QPUSH:
    case Op::QPOP:
    case Op::CALL:
    case Op::ROM:
    case Op::RDFIFO:
    case Op::FFL:
    case Op::FFR:
    case Op::DRDIO:
    case Op::DWRIO:
    case Op::RDQOR:
    case Op::WRQOR:
    case Op::RDSP:
    case Op::WDSP:
    case Op::CPC:
    case Op::DI:
    case Op::EI:
    case Op::IRET:
    case Op::LDP1HS:
    case Op::RETS:
    case Op::STF:
    case Op::LF:
    case Op::PUSHS:
    case Op::POPS:
    case Op::LWIS:
    case Op::STWIS:
    case Op::TSET:
    case Op::TDEC:
    case Op::DADC:
    case Op::DSBB:
    case Op::DFFL:
    case Op::DFFR:
    case Op::BLXI:
    case Op::BSTXI:
    case Op::LXI24:
    case Op::STXI24:
    case Op::DLRL:
    case Op::DLRU:
    case Op::DLRS:
    case Op::DSTL:
    case Op::DSTH:
    case Op::DST:
    case Op::DLRI:
    case Op::DSTI:
        return true;
    // An op missing from the list above counts as having a known effect, so a new op without a
    // description must be added there by hand; the op table does not carry this fact.
    default:
        return false;
    }
}

} // namespace qor::kyv

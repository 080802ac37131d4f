// The op table of the Kyv core.
#include "tests/support/kyvcore/KyvOps.h"

#include <array>

namespace qor::kyv {

namespace {

constexpr std::array Ops = {
#define QOR_KYV_INFO(name, text, size, family) OpInfo{Op::name, text, size, Family::family},
    QOR_KYV_OPS(QOR_KYV_INFO)
#undef QOR_KYV_INFO
};

} // namespace

bool FindOp(std::string_view mnemonic, Op& op) {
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
    return false;
}

} // namespace qor::kyv

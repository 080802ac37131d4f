// The rule of one opcode that the register following applies to a line (see FollowLine.cpp):
// what the line leaves in the registers it changes, and whether it is redundant (8) or its value
// already sits in another register (0-7; the caller rewrites the line to *suggested with that
// register as operand 2). One step per family of opcodes, each in the file named below.
#pragma once
#include "optimiser/RegisterUse.h"

#include <string>
#include <string_view>

namespace qor {

class RegisterFollowing;
struct Line;

class LineFollower {
public:
    // suggested: null when the caller rewrites nothing, else the opcode of the rewrite (LW
    // unless a step names another); handled: the registers the step gave a value.
    LineFollower(RegisterFollowing& optim, int index, int* suggested, RegisterMask& handled);
    LineFollower(const LineFollower&) = delete;
    LineFollower& operator=(const LineFollower&) = delete;

    // Mode 1 follows only loads and symbol arithmetic. -1: no rewrite.
    int Follow(int mode);

private:
    // Constants, arithmetic and logic (FollowArithmetic.cpp).
    int FollowLoadImmediate();
    int FollowCompareImmediate();
    int FollowAddImmediate(int mode);
    int FollowLogicImmediate();
    int FollowAdd();
    int FollowRegisterOperation();
    int FollowClear();
    int FollowStep();
    int FollowProduct();
    int FollowImmediateProduct();
    // Register moves, the hardware stack and frame addresses (FollowMoves.cpp).
    int FollowCopy();
    int FollowStoreWord();
    int FollowPush();
    int FollowPop();
    int FollowLoadIndirect();
    int FollowFrameAddress();
    // Loads and stores of memory cells (FollowMemory.cpp).
    int FollowMemoryLoad();
    int FollowMemoryStore();
    // Calls (FollowCalls.cpp).
    int FollowRegisterCall();
    int FollowRoutineCall();

    // The register offered in place of the line's value, unless the line is protected or the
    // rewrite would lose flags that code after it reads.
    int Offer(int reg) const;
    // 8 (the line is redundant) on the same terms.
    int Remove() const;
    void Store(int reg, std::string_view value);
    void Copy(int from, int to);
    // The arithmetic rule: the value lands in the line's register; another register holding it
    // is offered.
    int TakeValue(std::string_view value);
    // The rule of ADI, ANI, ORI and SBI: as TakeValue, and the register form of the line
    // (registerForm) offered with a register that holds the immediate.
    int ImmediateRule(std::string_view value, int registerForm);

    RegisterFollowing& o_;
    const int index_;
    Line& line_;
    const int opcode_;
    // The register of operand 1; -1 for none.
    const int d_;
    RegisterTable& table_;
    int* const suggested_;
    RegisterMask& handled_;
    // A rewrite to LW or a removal drops the line's flags: only when nothing reads them. The carry
    // walk that answers it is made only when a step offers or removes, unless the caller asks for
    // a rewrite: the code move reads how far that walk went up to decide whether to re-follow
    // with its waiting loads inserted, so for it the walk is made whatever the step finds.
    bool FlagsNeeded() const;
    mutable signed char flagsNeeded_ = -1;
};

} // namespace qor

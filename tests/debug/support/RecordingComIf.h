// The link callback of tests: counts the losses the link reports and the abort polls, and
// answers an abort from a chosen poll on.
#pragma once
#include "debug/link/CQorComIf.h"

namespace qor::test {

class RecordingComIf : public CQorComIf {
public:
    void OnLinkLost() override { ++losses_; }
    bool AbortRequested() override {
        ++polls_;
        return abortFrom_ >= 0 && polls_ > abortFrom_;
    }

    // Polls after the first `polls` answer true; a negative count never aborts.
    void AbortAfter(int polls) {
        polls_ = 0;
        abortFrom_ = polls;
    }
    int Losses() const { return losses_; }
    int Polls() const { return polls_; }

private:
    int losses_ = 0;
    int polls_ = 0;
    int abortFrom_ = -1;
};

} // namespace qor::test

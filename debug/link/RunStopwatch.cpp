#include "debug/link/RunStopwatch.h"

#include "platform/MonotonicClock.h"

namespace qor {

void RunStopwatch::Reset() {
    std::lock_guard lock(mutex_);
    running_ = false;
    stored_ = 0;
    start_ = clock_.NowMillisecondsPrecise();
}

void RunStopwatch::Start() {
    std::lock_guard lock(mutex_);
    if (running_)
        return;
    start_ = clock_.NowMillisecondsPrecise();
    running_ = true;
}

void RunStopwatch::Stop(double value) {
    std::lock_guard lock(mutex_);
    if (!running_)
        return;
    running_ = false;
    stored_ = value;
}

double RunStopwatch::Elapsed() const {
    std::lock_guard lock(mutex_);
    return running_ ? stored_ + clock_.NowMillisecondsPrecise() - start_ : stored_;
}

bool RunStopwatch::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

} // namespace qor

// The run stopwatch of the target link: started when the Kyv core runs and stopped when it
// halts, so that every received byte (trace output above all) carries the run time at which it
// arrived. Read by the port's reader thread while the user-interface thread starts and stops it.
#pragma once
#include <mutex>

namespace qor {

class ClockIf;

class RunStopwatch {
public:
    explicit RunStopwatch(const ClockIf& clock) : clock_(clock) {}

    // Stopped at 0.
    void Reset();
    // Does nothing while running.
    void Start();
    // Stops it at `value` (the elapsed time the caller read just before); nothing while stopped.
    void Stop(double value);
    // While running the stored value plus the time since the start; while stopped the stored value.
    double Elapsed() const;
    bool Running() const;

private:
    const ClockIf& clock_;
    mutable std::mutex mutex_;
    bool running_ = false;
    double start_ = 0;
    double stored_ = 0;
};

} // namespace qor

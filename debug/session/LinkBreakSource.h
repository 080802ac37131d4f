// The received bytes of the target link as the break decoder reads them while the Kyv runs.
#pragma once
#include "debug/link/MSComm.h"
#include "debug/session/BreakStreamDecoder.h"

#include <chrono>
#include <thread>

namespace qor {

class LinkBreakSource : public BreakByteSourceIf {
public:
    explicit LinkBreakSource(MSComm& link) : link_(link) {}
    size_t Available() override { return link_.ReceiveCount(); }
    bool Take(uint8_t& byte, double& stamp) override { return link_.ReceiveByte(byte, stamp); }
    // The reader thread fills the ring meanwhile.
    void Idle() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

private:
    MSComm& link_;
};

} // namespace qor

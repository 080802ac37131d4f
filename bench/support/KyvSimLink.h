// kyvsim started for a benchmark, behind a COM port number, and the host's link over it with the
// opener, prompt and clock the link takes: made once here, as every benchmark against the
// simulated target makes them. The link goes before the simulated target it talks to.
#pragma once
#include "debug/link/MSComm.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qor::bench {

struct KyvSimLink {
    test::KyvSimProcess sim;
    ComPortOpener opener{nullptr};
    ScriptedPrompt prompt;
    MonotonicClock clock;
    MSComm link{opener, prompt, clock};

    // Starts kyvsim with the arguments as COM port `port`; false when it did not start, after
    // telling why on standard error under the benchmark's name.
    bool Start(const char* program, const std::vector<std::string>& arguments, unsigned port) {
        std::string error;
        if (!sim.Start(arguments, error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return false;
        }
        sim.UseAsComPort(port);
        return true;
    }
};

} // namespace qor::bench

// What the programmer's tests need of a target without a chip: a profile parsed from its text
// and a link that is never opened, for the parts that send nothing.
#pragma once
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ParsedProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::test {

struct Unlinked {
    ComPortOpener opener{nullptr};
    ScriptedPrompt prompt;
    MonotonicClock clock;
    MSComm link{opener, prompt, clock};
};

} // namespace qor::test

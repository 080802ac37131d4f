// The end of a debug session against the simulated chip as the user ends it: Debug > Start Target
// again stops the session (the step commands go off), nothing asks anything on the way, the
// program closes and the simulated chip's program ends cleanly.
#pragma once
#include "QorlanInProcess.h"

#include "tests/support/kyvsim/KyvSimProcess.h"

namespace qor::test {

void EndSessionAndClose(QorlanInProcess& qorlan, KyvSimProcess& sim);

} // namespace qor::test

/*
 * Builds the session; the header's initialisers then bind each part to it.
 */
#include "debug/link/MSComm.h"

namespace qor {

MSComm::MSComm(SerialPortOpenerIf& opener, PromptIf& prompt, const ClockIf& clock) : session_(opener, prompt, clock) {}

} // namespace qor

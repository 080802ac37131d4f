// Scripted stand-in for the C optimiser's dialog in the shell's tests.
#pragma once
#include "shell/OptimiserServiceIf.h"

namespace qor {

class FakeOptimiserService : public OptimiserServiceIf {
public:
  bool dialogOk = true;
  OptimiserSwitches chosen;
  OptimiserSwitches shown;
  int runs = 0;

  bool RunOptimiserDialog(OptimiserSwitches& switches) override {
    ++runs;
    shown = switches;
    if (!dialogOk) return false;
    switches = chosen;
    return true;
  }
};

} // namespace qor

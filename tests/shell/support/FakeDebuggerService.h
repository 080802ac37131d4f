// Scripted stand-in for the debug engine in the shell's tests.
#pragma once
#include "shell/DebuggerServiceIf.h"

#include <string>
#include <vector>

namespace qor {

class FakeDebuggerService : public DebuggerServiceIf {
public:
  struct TraceStatement {
    int group = 0;
    bool enabled = false;
  };
  std::vector<std::string> calls;
  TargetState target;
  // The COM port dialog's answer: OK with these values, or cancel when `comDialogOk` is false.
  bool comDialogOk = true;
  int comChosen = 0;
  bool legacyChosen = false;
  std::vector<TraceStatement> trace;

  TargetState Target() const override { return target; }
  bool SelectComPort(int& com, bool& legacyLinkSpeed) override {
    calls.push_back("SelectComPort " + std::to_string(com) + (legacyLinkSpeed ? " legacy" : ""));
    if (!comDialogOk) return false;
    com = comChosen;
    legacyLinkSpeed = legacyChosen;
    return true;
  }
  void RunTrapConfiguration() override { calls.push_back("RunTrapConfiguration"); }
  void RunVerifyFirmware() override { calls.push_back("RunVerifyFirmware"); }
  void LoadDebugFile() override { calls.push_back("LoadDebugFile"); }
  void DiscardDebugInfo() override { calls.push_back("DiscardDebugInfo"); }
  void RestoreBreakpointMarkers() override { calls.push_back("RestoreBreakpointMarkers"); }

  int TraceStatementCount() const override { return static_cast<int>(trace.size()); }
  int TraceStatementGroup(int index) const override { return Valid(index) ? trace[static_cast<size_t>(index)].group : 0; }
  bool TraceStatementEnabled(int index) const override {
    return Valid(index) && trace[static_cast<size_t>(index)].enabled;
  }
  void SetTraceStatementEnabled(int index, bool enabled) override {
    if (Valid(index)) trace[static_cast<size_t>(index)].enabled = enabled;
  }
  void GoToTraceStatementSource(int index) override { calls.push_back("GoToTraceStatementSource " + std::to_string(index)); }

private:
  bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < trace.size(); }
};

} // namespace qor

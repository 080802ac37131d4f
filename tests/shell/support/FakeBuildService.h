// Scripted stand-in for the build subsystem in the shell's tests: records each call as a line
// in `calls` and answers from its public fields.
#pragma once
#include "shell/BuildServiceIf.h"

#include <string>
#include <vector>

namespace qor {

class FakeBuildService : public BuildServiceIf {
public:
  std::vector<std::string> calls;
  std::vector<std::string> buildLines;
  bool buildSucceeds = true;
  bool sessionActive = false;

  bool BuildProject(bool rebuild) override {
    calls.push_back(rebuild ? "BuildProject rebuild" : "BuildProject");
    return buildSucceeds;
  }
  void BuildSingleFile(const std::string& path) override { calls.push_back("BuildSingleFile " + path); }
  void AppendBuildLine(const std::string& text) override { buildLines.push_back(text); }
  void ClearBuildLog() override {
    calls.push_back("ClearBuildLog");
    buildLines.clear();
  }
  bool DebugSessionActive() const override { return sessionActive; }
  void StartTarget(int flag) override {
    calls.push_back("StartTarget " + std::to_string(flag));
    sessionActive = !sessionActive;
  }
  void ShowBuildReport() override { calls.push_back("ShowBuildReport"); }
  void FindInFiles() override { calls.push_back("FindInFiles"); }
  void GoToNextListEntry(bool previous) override { calls.push_back(previous ? "GoToPreviousListEntry" : "GoToNextListEntry"); }
};

} // namespace qor

// The windows around a project session start, recording each call as one line; the link-up
// is handed to a function (the debug bar's InitTarget of the test's session).
#pragma once
#include "debug/session/DebugSessionHostIf.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qor::test {

class RecordingDebugSessionHost : public DebugSessionHostIf {
public:
    std::vector<std::string> calls;
    std::function<bool()> initTarget;
    std::set<std::string> seen;
    bool canOpen = true;
    std::string traceRefusal; // not empty: the trace refuses the image with this text

    bool InitTarget() override {
        calls.push_back("InitTarget");
        return initTarget && initTarget();
    }
    void SetApplicationLoaded(bool loaded) override {
        calls.push_back(loaded ? "ApplicationLoaded" : "ApplicationNotLoaded");
    }
    void MarkKyvStopped() override { calls.push_back("MarkKyvStopped"); }
    void ResetStepState() override { calls.push_back("ResetStepState"); }
    void SelectFunction(const std::string& name) override { calls.push_back("SelectFunction " + name); }
    bool ShowExecutionLine(const std::string& file, int32_t line) override {
        calls.push_back("ShowExecutionLine " + file + " " + std::to_string(line));
        return canOpen;
    }
    void RefreshKyvPosition() override { calls.push_back("RefreshKyvPosition"); }
    bool WarningSeen(const std::string& key) override { return seen.count(key) != 0; }
    void MarkWarningSeen(const std::string& key) override { seen.insert(key); }
    bool CheckTraceImage(ProgramImage&, std::string& message) override {
        message = traceRefusal;
        return traceRefusal.empty();
    }
    void TraceTargetLoaded() override { calls.push_back("TraceTargetLoaded"); }
    void ResetTrace() override { calls.push_back("ResetTrace"); }
};

} // namespace qor::test

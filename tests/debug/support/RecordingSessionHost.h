// The debug bar and main frame around a Kyv session, recording each call as one line.
#pragma once
#include "debug/session/KyvSessionHostIf.h"

#include <string>
#include <vector>

namespace qor::test {

// Stands in for the surroundings of a session by appending the name of a call to one list, so a
// test can compare the order of steps with an expected sequence. No call has any further effect
// here, and the load's outcome is chosen by the test through a flag.
class RecordingSessionHost : public KyvSessionHostIf {
public:
    std::vector<std::string> calls;
    bool loadApplication = true;

    void ResetDebugState() override { calls.push_back("ResetDebugState"); }
    void FillWyxProgramCombo() override { calls.push_back("FillWyxProgramCombo"); }
    void ResetWyxCores() override { calls.push_back("ResetWyxCores"); }
    void UpdateWyxCoreStates() override { calls.push_back("UpdateWyxCoreStates"); }
    void ReadSynthesisSlot() override { calls.push_back("ReadSynthesisSlot"); }
    void ShowOutputAfterStart() override { calls.push_back("ShowOutputAfterStart"); }
    void EndSession() override { calls.push_back("EndSession"); }
    void PostLoadProgram() override { calls.push_back("PostLoadProgram"); }
    // Leaves no line in the list and does not touch the image.
    bool InstrumentTrace(ProgramImage&) override { return true; }
    void StartTrace() override { calls.push_back("StartTrace"); }
    bool LoadApplication() override {
        // Recorded before the answer, so a refused load still shows in the list.
        calls.push_back("LoadApplication");
        return loadApplication;
    }
    void CheckFirmwareKeys() override { calls.push_back("CheckFirmwareKeys"); }
};

} // namespace qor::test

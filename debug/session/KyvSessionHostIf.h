// What a Kyv debug session asks of the debug bar, the main frame and the build pane around it:
// the bar's Wyx-core and synthesis parts, the output pane after a start, the trace capture,
// ending the session, and in project mode the build pane's loading of the application.
#pragma once

namespace qor {

class ProgramImage;

class KyvSessionHostIf {
public:
    virtual ~KyvSessionHostIf() = default;

    // The bar shown, the Kyv position forgotten, the Wyx core slots reset.
    virtual void ResetDebugState() = 0;
    virtual void FillWyxProgramCombo() = 0;
    virtual void ResetWyxCores() = 0;
    virtual void UpdateWyxCoreStates() = 0;
    virtual void ReadSynthesisSlot() = 0;
    // The output pane after a program started: build list, trace or watch tab.
    virtual void ShowOutputAfterStart() = 0;
    // Stops a session that could not start (the main frame's Start Target toggle).
    virtual void EndSession() = 0;
    // Asks the bar to load the stand-alone program once the start has settled.
    virtual void PostLoadProgram() = 0;
    // May add the trace driver to the image; false refuses the load (it has told why).
    virtual bool InstrumentTrace(ProgramImage& image) = 0;
    virtual void StartTrace() = 0;
    // Project mode: the build pane loads the application and checks its firmware keys.
    virtual bool LoadApplication() = 0;
    virtual void CheckFirmwareKeys() = 0;
};

} // namespace qor

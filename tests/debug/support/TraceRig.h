// A trace engine under test: a scripted prompt, recorded pane calls, an assembler program's
// symbol directory with trace statement symbols, and the chip of the session.
#pragma once
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "debug/trace/QorTrace.h"
#include "debug/trace/TracePanesIf.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include <cstdio>
#include <string>
#include <vector>

namespace qor::test {

class RecordingTracePanes : public TracePanesIf {
public:
    void ShowWatchPaneTraceTab(bool shown) override { calls.push_back(shown ? "ShowTab" : "HideTab"); }
    void SetTraceDriverLoaded(bool loaded, uint32_t address) override {
        char text[32];
        std::snprintf(text, sizeof text, "DriverLoaded %d %04X", loaded ? 1 : 0, address);
        calls.emplace_back(text);
    }
    void StartDrainTimer() override { calls.push_back("StartDrainTimer"); }
    std::vector<std::string> calls;
};

// The symbol name of a trace statement as the assembler writes it: "*" and the fields, every
// character but letters and digits as '_' and two hex digits.
inline std::string TraceSymbolName(const std::string& fields) {
    std::string name;
    for (char c : "*" + fields) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02X", static_cast<unsigned char>(c));
            name += escaped;
        }
    }
    return name;
}

struct TraceRig {
    ScriptedPrompt prompt;
    RecordingTracePanes panes;
    ProgramSymbolDirectory symbols;
    ProgramModuleRef module;
    QorTrace trace{prompt, panes};

    explicit TraceRig(const char* chip = "QORA420") {
        module = symbols.AddModule("main.s", 0, 0, true, false, "", -1, 0);
        TraceProgram program;
        program.cpu = FindChipClass(chip);
        program.symbols = &symbols;
        program.projectFolder = "/project";
        trace.SetProgram(program);
    }
    void AddStatement(const std::string& fields, int32_t address) {
        module.AddSymbol(TraceSymbolName(fields), address, 0, 0);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : prompt.Messages())
            texts.push_back(shown.text);
        return texts;
    }
};

} // namespace qor::test

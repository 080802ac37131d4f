// A trace engine under test: a scripted prompt, recorded pane calls, an assembler program's
// symbol directory with trace statement symbols, and the chip of the session.
#pragma once
#include "asm/object/ProgramSymbolDirectory.h"
#include "buildsys/ProgramImage.h"
#include "common/ChipClasses.h"
#include "debug/info/DebugInfo.h"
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

// A C program's trace statements: annotated globals of the debug information and a map with the
// run time's entries.
struct CTraceRig : TraceRig {
    DebugInfo info;
    CTraceRig() {
        TraceProgram program = trace.Program();
        program.cProject = true;
        program.buildUsesTrace = true;
        program.debugInfo = &info;
        program.mapText = "__dp0h     0012\n"
                          "   00400  ___trace_entryC$R7R2$R1R3\n"
                          "   00410  ___trace_entryAS$R7R5R4$R0R1R2R3R4R5R6\n"
                          "   00420  ___trace_entryA\n"
                          "   10300  ___trace_fifo\n";
        trace.SetProgram(program);
    }
    DebugInfo::BaseType* Type(const char* text) {
        bool iram = false;
        return info.ParseTypeSpec(iram, text, false);
    }

    // One statement of Load: its variable, type code (empty for none), byte count (-1: by the
    // type) and format text.
    struct StatementSetup {
        std::string variable;
        std::string type;
        int count = -1;
        std::string format;
    };
    // Statement i of "main.c" line i + 1, its call site at 4 + 3i, patched as the build left it.
    bool Load(const std::vector<StatementSetup>& setups) {
        image.SetSize(static_cast<int32_t>(8 + 3 * setups.size()));
        for (size_t i = 0; i < setups.size(); ++i) {
            const StatementSetup& s = setups[i];
            const uint32_t site = 4 + 3 * static_cast<uint32_t>(i);
            std::string fields = "main.c " + std::to_string(i + 1) + " " + s.variable + " ";
            if (s.count >= 0)
                fields += std::to_string(s.count) + " ";
            std::string name = TraceSymbolName(fields + "'" + s.format + "'");
            if (s.count < 0)
                name.replace(0, 3, "_20");
            info.AddGlobal(name, static_cast<int32_t>(site), s.type.empty() ? nullptr : Type(s.type.c_str()), false,
                           true);
            image.WordAt(site - 1) = s.count < 0 ? 0xFFFF : static_cast<uint16_t>((s.count & 0x7F) << 8);
            image.WordAt(site) = 0xD0CF;
            image.WordAt(site + 1) = 0x0400;
        }
        return trace.BuildTraceStatements(image);
    }
    ProgramImage image;
};

} // namespace qor::test

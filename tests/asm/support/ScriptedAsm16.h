// A Kyv assembler whose language steps are scripted by the test, so that the frame's order,
// repetition and reporting can be driven without the language features.
#pragma once
#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvObjectWriter.h"
#include "asm/kyv/KyvTrace.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

class ScriptedAsm16 : public CAsm16 {
public:
    using CAsm16::CAsm16;

    std::function<int(ScriptedAsm16&, int32_t)> pass1;
    std::function<void(ScriptedAsm16&, int32_t)> pass2;
    std::function<bool(ScriptedAsm16&, const std::string&, AsmValue&, uint32_t&)> evaluate;
    std::vector<std::string> segmentSwitches;
    // The steps in the order the frame took them.
    std::vector<std::string> steps;

    // Run state the scripts reach into.
    int32_t& HighestCode() { return highestCode_; }
    int32_t& LocationCounter() { return locationCounter_; }
    int32_t* SavedCounters() { return savedCounters_; }
    const NumberedNameList& Externals() const { return ObjectWriter().Externals(); }
    SymbolHashMap& Symbols() { return symbols_; }
    AsmSourcefile& Lines() { return lines_; }
    int32_t& LineIndex() { return lineIndex_; }
    bool KeepsCase() const { return keepCase_; }

protected:
    void Preprocess(AsmSourcefile& source, const std::string& fileName) override {
        steps.push_back("preprocess " + fileName);
        CAsm16::Preprocess(source, fileName);
    }
    // The frame's repetition is scripted through pass 2; no line is rewritten.
    bool FixJumpLine(const AsmSourceLine&, const PreprocessStatement&) override { return false; }
    int Pass1Line(int32_t index) override {
        steps.push_back("pass1 " + std::to_string(index));
        return pass1 ? pass1(*this, index) : 0;
    }
    void Pass2Line(int32_t index) override {
        steps.push_back("pass2 " + std::to_string(index));
        if (pass2)
            pass2(*this, index);
    }
    void WriteObjectHeader() override { steps.push_back("header"); }
    void FinishObject() override { steps.push_back("finish"); }
    bool EvaluateExpression(const std::string& text, AsmValue& value, uint32_t& flags) override {
        return evaluate ? evaluate(*this, text, value, flags) : false;
    }
    void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) override {
        segmentSwitches.push_back(from.area + ">" + to.area);
        steps.push_back("switch " + to.area);
    }
};

// What one assembler needs around it.
struct AsmBench {
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;

    explicit AsmBench(const char* chip = "QOR_GENERIC") {
        env.target.cpu = FindChipClass(chip);
        env.outputFolder = "/work/out/";
    }
    std::unique_ptr<ScriptedAsm16> Make(const std::string& sourceName, bool generic = false) {
        auto a = std::make_unique<ScriptedAsm16>(env, directory, env.target, env.optionWord, cache);
        a->options.sourceFolder = "/work/src/";
        a->options.sourceFileName = sourceName;
        a->options.outputFolder = env.outputFolder;
        a->options.genericTarget = generic;
        return a;
    }
};

inline AsmSourcefile Source(std::initializer_list<const char*> lines) {
    AsmSourcefile source;
    for (const char* line : lines)
        source.AddLine(line);
    return source;
}

} // namespace qor::test

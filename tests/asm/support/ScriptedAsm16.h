// A Kyv assembler whose run steps are scripted by the test, so that the frame's order,
// repetition and reporting can be driven without the language features.
#pragma once
#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvTrace.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"
#include "support/KyvAssembly.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {

// The steps of a run as the test scripts them; the preprocessor is the assembler's own.
class ScriptedSteps : public KyvRunSteps {
public:
    using KyvRunSteps::KyvRunSteps;

    std::function<int(KyvAssemblerParts&, int32_t)> pass1;
    std::function<void(KyvAssemblerParts&, int32_t)> pass2;
    std::function<bool(KyvAssemblerParts&, const std::string&, AsmValue&, uint32_t&)> evaluate;
    std::vector<std::string> segmentSwitches;
    // The steps in the order the frame took them.
    std::vector<std::string> steps;

    void Preprocess(AsmSourcefile& source, const std::string& fileName) override {
        steps.push_back("preprocess " + fileName);
        KyvRunSteps::Preprocess(source, fileName);
    }
    // The frame's repetition is scripted through pass 2; no line is rewritten.
    bool FixJumpLine(const AsmSourceLine&, const PreprocessStatement&) override { return false; }
    int Pass1Line(int32_t index) override {
        steps.push_back("pass1 " + std::to_string(index));
        return pass1 ? pass1(Assembler().Parts(), index) : 0;
    }
    void Pass2Line(int32_t index) override {
        steps.push_back("pass2 " + std::to_string(index));
        if (pass2)
            pass2(Assembler().Parts(), index);
    }
    void WriteObjectHeader(const KyvSourceLocation&) override { steps.push_back("header"); }
    void FinishObject(const KyvSourceLocation&) override { steps.push_back("finish"); }
    bool EvaluateExpression(const KyvSourceLocation&, const std::string& text, AsmValue& value,
                            uint32_t& flags) override {
        return evaluate ? evaluate(Assembler().Parts(), text, value, flags) : false;
    }
    void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) override {
        segmentSwitches.push_back(from.area + ">" + to.area);
        steps.push_back("switch " + to.area);
    }
};

// Installs steps of type Steps (made from the assembler) and returns them.
template <class Steps>
Steps& Install(CAsm16& assembler) {
    auto steps = std::make_unique<Steps>(assembler.StepParts());
    Steps& installed = *steps;
    assembler.SetRunSteps(std::move(steps));
    return installed;
}

// An assembler with scripted steps: -> reaches the assembler, script its steps.
struct ScriptedAsm16 {
    std::unique_ptr<CAsm16> assembler;
    ScriptedSteps* script = nullptr;

    CAsm16* operator->() const { return assembler.get(); }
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
    // An assembler of the source name; the folders are those of the bench.
    std::unique_ptr<CAsm16> MakePlain(const std::string& sourceName, bool generic = false) {
        auto a = std::make_unique<CAsm16>(env, directory, env.target, env.optionWord, cache);
        a->options.sourceFolder = "/work/src/";
        a->options.sourceFileName = sourceName;
        a->options.outputFolder = env.outputFolder;
        a->options.genericTarget = generic;
        return a;
    }
    ScriptedAsm16 Make(const std::string& sourceName, bool generic = false) {
        ScriptedAsm16 a{MakePlain(sourceName, generic)};
        a.script = &Install<ScriptedSteps>(*a.assembler);
        return a;
    }
};

// The results of the assembler's last Build.
inline KyvAssembly ResultsOf(CAsm16& assembler) {
    return ResultsOf(assembler.Parts());
}

inline AsmSourcefile Source(std::initializer_list<const char*> lines) {
    AsmSourcefile source;
    for (const char* line : lines)
        source.AddLine(line);
    return source;
}

} // namespace qor::test

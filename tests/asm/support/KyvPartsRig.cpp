/*
 * Builds a Kyv assembler in one of three ways and gives a test access to its parts. Each
 * constructor ends in Wire, which swaps in scripted run steps only when it gets a script; Build
 * then goes through whichever steps are in place. The scripted steps pass the live parts and the
 * statement index to the test's functions, and PlaceWord lets such a function lay down a word
 * under the two-pass rules.
 */
#include "support/KyvPartsRig.h"

#include "asm/AssembleFile.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvSegments.h"
#include "asm/kyv/output/KyvWordOutput.h"
#include "common/ChipClasses.h"

namespace qor::test {

namespace {

// The scripted steps hand the statements to the script, with the parts.
class ScriptedPasses : public KyvRunSteps {
public:
    ScriptedPasses(const KyvStepParts& parts, std::shared_ptr<KyvPassScript> script)
        : KyvRunSteps(parts), script_(std::move(script)) {}

    // The script's function returns void, so pass 1 reports 0 for each statement, with or without
    // a function set.
    int Pass1Line(int32_t index) override {
        if (script_->pass1)
            script_->pass1(Assembler().Parts(), index);
        return 0;
    }
    void Pass2Line(int32_t index) override {
        if (script_->pass2)
            script_->pass2(Assembler().Parts(), index);
    }

private:
    std::shared_ptr<KyvPassScript> script_;
};

} // namespace

bool InPass1(const KyvAssemblerParts& parts) {
    return parts.data.position.passIndex == 0;
}

void PlaceWord(KyvAssemblerParts& parts, uint32_t value, const std::string& expression, uint32_t flags) {
    // The word goes out at the counter's value before the advance: at 0x100 it is written to
    // 0x100, then the counter moves on. The advance stays outside the condition because pass 1
    // must count the word too, or labels behind it would differ between the passes.
    if (!InPass1(parts))
        parts.words->EmitWord(KyvSourceLocation{}, parts.segments->LocationCounter(), value, expression, flags);
    parts.segments->AdvanceWord(KyvSourceLocation{});
}

KyvPartsRig::KyvPartsRig(const std::string& sourceName, const char* chip, std::shared_ptr<KyvPassScript> script) {
    // The chip class and folder are filled in first, since the assembler is constructed from env
    // and env.target.
    env.target.cpu = FindChipClass(chip);
    env.outputFolder = "/work/out/";
    assembler_ = std::make_unique<CAsm16>(env, directory, env.target, env.optionWord, cache);
    assembler_->options.sourceFolder = "/work/src/";
    assembler_->options.sourceFileName = sourceName;
    assembler_->options.outputFolder = env.outputFolder;
    Wire(std::move(script));
}

KyvPartsRig::KyvPartsRig(HeadlessBuildEnvironment& environment, ProgramSymbolDirectory& programDirectory,
                         SequentialReadCache& readCache, const std::string& sourceName) {
    assembler_ =
        std::make_unique<CAsm16>(environment, programDirectory, environment.target, environment.optionWord, readCache);
    assembler_->options.sourceFileName = sourceName;
    Wire(nullptr);
}

// The release passes ownership of the made assembler to assembler_, which deletes it.
KyvPartsRig::KyvPartsRig(HeadlessBuildEnvironment& environment, ProgramSymbolDirectory& programDirectory,
                         SequentialReadCache& readCache, const AssembleRequest& request)
    : assembler_(MakeAssembler(environment, programDirectory, readCache, request).release()) {
    Wire(nullptr);
}

void KyvPartsRig::Wire(std::shared_ptr<KyvPassScript> script) {
    CAsm16& a = *assembler_;
    if (script)
        a.SetRunSteps(std::make_unique<ScriptedPasses>(a.StepParts(), std::move(script)));
}

KyvAssemblerParts& KyvPartsRig::Parts() {
    return assembler_->Parts();
}

// Defaulted here because deleting the CAsm16 needs its full type, which the header only declares.
KyvPartsRig::~KyvPartsRig() = default;

void KyvPartsRig::UseGenericTarget() {
    // The option is set before the tables are loaded, so that the load sees it.
    assembler_->options.genericTarget = true;
    assembler_->LoadKeywordTables();
}

void KyvPartsRig::BeginRun(bool relocatable) {
    assembler_->BeginRun(relocatable);
}

void KyvPartsRig::Build(const std::vector<std::string>& lines) {
    AsmSourcefile source;
    for (const std::string& line : lines)
        source.AddLine(line);
    assembler_->Build(source);
}

void KyvPartsRig::Build(AsmSourcefile& source, const std::function<bool(AsmSourcefile&)>& reload) {
    assembler_->Build(source, reload);
}

KyvAssembly KyvPartsRig::Results() {
    return ResultsOf(assembler_->Parts());
}

} // namespace qor::test

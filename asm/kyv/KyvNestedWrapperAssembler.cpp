// The nested assembly of a run's LFUNC wrappers: a Kyv assembler of its own, built with the
// environment, program symbol directory and read cache the run was given. It is part of the
// assembler itself, as it builds another one; the parts see only the wrapper assembler's
// interface.
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/passes/KyvWrapperAssembler.h"

namespace qor {
namespace {

class NestedWrapperModule final : public KyvWrapperModule {
public:
    // The module keeps the assembler, whose parts hold what it answers.
    explicit NestedWrapperModule(std::unique_ptr<CAsm16> assembler)
        : assembler_(std::move(assembler)), parts_(assembler_->Parts()) {}

    int32_t ErrorCount() const override { return parts_.reporter->ErrorCount() + parts_.reporter->ExtraErrorCount(); }
    const PackedLines& ObjectText() const override { return parts_.objectWriter->Text(); }
    bool WriteObject(const std::string& path) const override { return parts_.objectWriter->WriteFile(path); }
    const PackedLines& ListingLines() const override { return parts_.listing->Lines(); }

private:
    std::unique_ptr<CAsm16> assembler_;
    const KyvAssemblerParts& parts_;
};

class NestedKyvAssembler final : public KyvWrapperAssembler {
public:
    explicit NestedKyvAssembler(KyvRunInputs& inputs) : inputs_(inputs) {}

    std::unique_ptr<KyvWrapperModule> Assemble(AsmSourcefile& source, const Asm16Options& options,
                                               const TargetProfile& target, uint32_t optionWord) override {
        auto nested =
            std::make_unique<CAsm16>(inputs_.environment, inputs_.directory, target, optionWord, inputs_.readCache);
        nested->options = options;
        nested->LoadKeywordTables();
        nested->Build(source);
        return std::make_unique<NestedWrapperModule>(std::move(nested));
    }

private:
    KyvRunInputs& inputs_;
};

} // namespace

std::unique_ptr<KyvWrapperAssembler> CAsm16::NestedWrapperAssembler(KyvRunInputs& inputs) {
    return std::make_unique<NestedKyvAssembler>(inputs);
}

} // namespace qor

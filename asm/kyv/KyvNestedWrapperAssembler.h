// The nested assembly of a run's LFUNC wrappers: a Kyv assembler of its own, built with the
// environment, program symbol directory and read cache the run was given.
#pragma once
#include "asm/kyv/passes/KyvWrapperAssembler.h"

namespace qor {

struct KyvRunInputs;

class KyvNestedWrapperAssembler final : public KyvWrapperAssembler {
public:
    explicit KyvNestedWrapperAssembler(KyvRunInputs& inputs) : inputs_(inputs) {}

    std::unique_ptr<KyvWrapperModule> Assemble(AsmSourcefile& source, const Asm16Options& options,
                                               const TargetProfile& target, uint32_t optionWord) override;

private:
    KyvRunInputs& inputs_;
};

} // namespace qor

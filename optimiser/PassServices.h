// The PassContext the optimiser of a file hands its passes: the liveness, the regions, the labels
// and jump targets and the line edits over the current function, with the reports and the names
// the output must declare going to the optimiser.
#pragma once
#include "optimiser/PassContext.h"

namespace qor {

class JumpTargets;
class LineEdits;
class Liveness;
class RegionMap;

// Where a pass's errors and the names it refers to go.
class PassOutputsIf {
public:
    virtual void ReportError(int index, const std::string& text) = 0;
    virtual void AddReference(const std::string& name) = 0;

protected:
    ~PassOutputsIf() = default;
};

class PassServices final : public PassContext {
public:
    PassServices(const OptimOptions& buildOptions, bool cxxx, Liveness& liveness, RegionMap& regions,
                 JumpTargets& jumps, LineEdits& edits, PassOutputsIf& outputs)
        : PassContext(buildOptions, cxxx), liveness_(liveness), regions_(regions), jumps_(jumps), edits_(edits),
          outputs_(outputs) {}
    PassServices(const PassServices&) = delete;
    PassServices& operator=(const PassServices&) = delete;

    bool IsRegisterNeeded(int index, int reg, bool useRegionFlags) override;
    int RegionOfLine(int index) override;
    int LabelIndex(const std::string& name) override;
    bool GetJumpTargets(int index, std::vector<std::string>* targets, bool examineLine) override;
    void RebuildLine(Line& line) override;
    void EmptyLine(Line& line) override;
    void InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                           bool isProtected) override;
    Line MakeInstruction(int index, int opcode, const std::string& operand1, const std::string& operand2,
                         bool isProtected) override;
    void InsertLines(std::vector<PendingLine>& pending) override;
    void InsertLabel(int& index, const std::string& name) override;
    void ReportError(int index, const std::string& text) override;
    void AddReference(const std::string& name) override;

private:
    Liveness& liveness_;
    RegionMap& regions_;
    JumpTargets& jumps_;
    LineEdits& edits_;
    PassOutputsIf& outputs_;
};

} // namespace qor

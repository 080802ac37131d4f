// The PassContext the optimiser of a file hands its passes: the liveness, the regions, the labels
// and jump targets, the line edits, the reports and the register following over the current
// function, with the names the output must declare and the steps that need the optimiser's own
// state going to the optimiser.
#pragma once
#include "optimiser/PassContext.h"

namespace qor {

class JumpTargets;
class LineEdits;
class Liveness;
class OptimReports;
class RegionMap;
class RegisterFollowing;

// Where the names a pass refers to and the compiler constants it pools or locks go,
// and where its new names come from: the file's, not the function's.
class PassOutputsIf {
public:
    virtual void AddReference(const std::string& name) = 0;
    virtual void MarkPooled(std::string_view labelText) = 0;
    virtual void MarkLocked(std::string_view labelText) = 0;
    virtual std::string NewTempName() = 0;
    virtual std::string NewLabel(const std::string& prefix) = 0;

protected:
    ~PassOutputsIf() = default;
};

// The steps over the current function that need the optimiser's own state: the parsing of a line
// (an unknown instruction is reported at its source position), the compaction of its lines (which
// keeps the file's indexes of them) and the labels' tidying against the file's jump tables.
class PassStepsIf {
public:
    virtual void ParseLine(Line& line) = 0;
    virtual bool Compact() = 0;
    virtual void RemoveUnusedLabels() = 0;

protected:
    ~PassStepsIf() = default;
};

class PassServices final : public PassContext {
public:
    PassServices(const OptimOptions& buildOptions, bool cxxx, Liveness& liveness, RegionMap& regions,
                 JumpTargets& jumps, LineEdits& edits, PassOutputsIf& outputs, PassStepsIf& steps,
                 OptimReports& reports, RegisterFollowing& following)
        : PassContext(buildOptions, cxxx), liveness_(liveness), regions_(regions), jumps_(jumps), edits_(edits),
          outputs_(outputs), steps_(steps), reports_(reports), following_(following) {}
    PassServices(const PassServices&) = delete;
    PassServices& operator=(const PassServices&) = delete;

    bool IsRegisterNeeded(int index, int reg, bool useRegionFlags) override;
    bool IsCarryUsed(int index) override;
    int TakeLowestLineWalked() override;
    int RegionOfLine(int index) override;
    int LabelIndex(const std::string& name) override;
    bool GetJumpTargets(int index, std::vector<std::string>* targets, bool examineLine) override;
    void ParseLine(Line& line) override;
    void RebuildLine(Line& line) override;
    void EmptyLine(Line& line) override;
    void InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                           bool isProtected) override;
    Line MakeInstruction(int index, int opcode, const std::string& operand1, const std::string& operand2,
                         bool isProtected) override;
    void InsertLines(std::vector<PendingLine>& pending) override;
    void InsertLabel(int& index, const std::string& name) override;
    void RemoveUnusedLabels() override;
    std::string NewLabel(const std::string& prefix) override;
    void StartWaitingFrameBaseLoads() override;
    void NoteWaitingFrameBaseLoad(int index) override;
    void EndWaitingFrameBaseLoads() override;
    void LabelsMoved() override;
    void ReportError(int index, const std::string& text) override;
    void ReportWarning(int index, const std::string& text) override;
    void AddReference(const std::string& name) override;
    void MarkPooled(std::string_view labelText) override;
    void MarkLocked(std::string_view labelText) override;
    std::string NewTempName() override;
    bool Compact() override;
    void RefreshLabelLines() override;
    int DollarTargetLine(int index) const override;
    void StartRegionValues(int region) override;
    int FollowLine(int index, int* suggestedOpcode, int mode) override;
    int FindFreeRegister(int first, int end, const std::array<int, 8>& excluded) override;
    bool GetRegion(int index, int& region, int& first, int& last) override;
    void CollectPoppedRegisters(int index, std::array<int, 8>& regs) override;

private:
    Liveness& liveness_;
    RegionMap& regions_;
    JumpTargets& jumps_;
    LineEdits& edits_;
    PassOutputsIf& outputs_;
    PassStepsIf& steps_;
    OptimReports& reports_;
    RegisterFollowing& following_;
};

} // namespace qor

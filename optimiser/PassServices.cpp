// The passes' context answered by the services of the current function.
#include "optimiser/PassServices.h"

#include "optimiser/JumpTargets.h"
#include "optimiser/LineEdits.h"
#include "optimiser/Liveness.h"
#include "optimiser/OptimReports.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFollowing.h"

namespace qor {

// Like the other members here, this only forwards: the answer and any state behind it belong to
// the service, so a change of behaviour is made there.
bool PassServices::IsRegisterNeeded(int index, int reg, bool useRegionFlags) {
    return liveness_.IsRegisterNeeded(index, reg, useRegionFlags);
}

bool PassServices::IsCarryUsed(int index) {
    return liveness_.IsCarryUsed(index);
}

int PassServices::TakeLowestLineWalked() {
    return liveness_.TakeLowestLineWalked();
}

int PassServices::RegionOfLine(int index) {
    return regions_.RegionOfLine(index);
}

int PassServices::LabelIndex(const std::string& name) {
    return jumps_.LabelIndex(name);
}

// The target list is passed on as a pointer and filled, if at all, by the jump service, which also
// answers LabelIndex.
bool PassServices::GetJumpTargets(int index, std::vector<std::string>* targets, bool examineLine) {
    return jumps_.GetJumpTargets(index, targets, examineLine);
}

void PassServices::ParseLine(Line& line) {
    steps_.ParseLine(line);
}

void PassServices::RebuildLine(Line& line) {
    edits_.RebuildLine(line);
}

void PassServices::EmptyLine(Line& line) {
    edits_.EmptyLine(line);
}

// The index is a reference handed on to the editor, which can move the caller's position along
// with the insertion.
void PassServices::InsertInstruction(int& index, int opcode, const std::string& operand1, const std::string& operand2,
                                     bool isProtected) {
    edits_.InsertInstruction(index, opcode, operand1, operand2, isProtected);
}

// Takes the index by value and returns the line, so the caller's position stays put and placing
// the line is left to the caller.
Line PassServices::MakeInstruction(int index, int opcode, const std::string& operand1, const std::string& operand2,
                                   bool isProtected) {
    return edits_.MakeInstruction(index, opcode, operand1, operand2, isProtected);
}

// The list is not const, so a caller should not count on its contents after the call.
void PassServices::InsertLines(std::vector<PendingLine>& pending) {
    edits_.InsertLines(pending);
}

void PassServices::InsertLabel(int& index, const std::string& name) {
    edits_.InsertLabel(index, name);
}

// Goes to the same object as ParseLine and Compact, not to the line editor.
void PassServices::RemoveUnusedLabels() {
    steps_.RemoveUnusedLabels();
}

std::string PassServices::NewLabel(const std::string& prefix) {
    return outputs_.NewLabel(prefix);
}

void PassServices::StartWaitingFrameBaseLoads() {
    liveness_.StartWaitingFrameBaseLoads();
}

void PassServices::NoteWaitingFrameBaseLoad(int index) {
    liveness_.NoteWaitingFrameBaseLoad(index);
}

void PassServices::EndWaitingFrameBaseLoads() {
    liveness_.EndWaitingFrameBaseLoads();
}

// The region map is told, not the jump service; RefreshLabelLines below goes to the same map.
void PassServices::LabelsMoved() {
    regions_.LabelsMoved();
}

void PassServices::ReportError(int index, const std::string& text) {
    reports_.ReportError(index, text);
}

void PassServices::ReportWarning(int index, const std::string& text) {
    reports_.ReportWarning(index, text);
}

void PassServices::AddReference(const std::string& name) {
    outputs_.AddReference(name);
}

void PassServices::MarkPooled(std::string_view labelText) {
    outputs_.MarkPooled(labelText);
}

void PassServices::MarkLocked(std::string_view labelText) {
    outputs_.MarkLocked(labelText);
}

std::string PassServices::NewTempName() {
    return outputs_.NewTempName();
}

// The way to compact for a pass that has only its services; RunCompact calls the optimiser
// directly. Dropping lines shifts the ones after them, so line indexes taken earlier no longer
// hold.
bool PassServices::Compact() {
    return steps_.Compact();
}

void PassServices::RefreshLabelLines() {
    regions_.Refresh();
}

// The one const member here, so it can also be asked through a const reference.
int PassServices::DollarTargetLine(int index) const {
    return jumps_.DollarTargetLine(index);
}

void PassServices::StartRegionValues(int region) {
    following_.StartRegionValues(region);
}

// Uses the same following object that StartRegionValues sets up for a region, so both calls work
// on one set of values.
int PassServices::FollowLine(int index, int* suggestedOpcode, int mode) {
    return following_.FollowLine(index, suggestedOpcode, mode);
}

int PassServices::FindFreeRegister(int first, int end, const std::array<int, 8>& excluded) {
    return liveness_.FindFreeRegister(first, end, excluded);
}

bool PassServices::GetRegion(int index, int& region, int& first, int& last) {
    return regions_.GetRegion(index, region, first, last);
}

// Fills the caller's own eight-entry array, which is passed by reference; nothing is returned.
void PassServices::CollectPoppedRegisters(int index, std::array<int, 8>& regs) {
    liveness_.CollectPoppedRegisters(index, regs);
}

} // namespace qor

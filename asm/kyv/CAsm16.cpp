// Construction of the Kyv assembler and its keyword tables.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvCSupport.h"
#include "asm/kyv/KyvDebugRecords.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvDirectiveTable.h"
#include "asm/kyv/KyvEncoder.h"
#include "asm/kyv/KyvExpressionEvaluator.h"
#include "asm/kyv/KyvInstruction.h"
#include "asm/kyv/KyvLfunc.h"
#include "asm/kyv/KyvListing.h"
#include "asm/kyv/KyvObjectWriter.h"
#include "asm/kyv/KyvPass1.h"
#include "asm/kyv/KyvPass2.h"
#include "asm/kyv/KyvPreprocessor.h"
#include "asm/kyv/KyvRunSteps.h"
#include "asm/kyv/KyvSegments.h"
#include "asm/kyv/KyvStatementLexer.h"
#include "asm/kyv/KyvSymbolTable.h"
#include "asm/kyv/KyvTrace.h"
#include "asm/kyv/KyvWyxInclusion.h"

namespace qor {

CAsm16::CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
               uint32_t optionWord, SequentialReadCache& readCache)
    : env_(environment), directory_(directory), target_(target), optionWord_(optionWord), readCache_(readCache),
      codeImage_(ImageCells, 0), writtenImage_(ImageCells, 0), listing_(std::make_unique<KyvListing>(*this)),
      trace_(std::make_unique<KyvTrace>(*this)), cSupport_(std::make_unique<KyvCSupport>(*this)),
      lfunc_(std::make_unique<KyvLfunc>(*this)), wyx_(std::make_unique<KyvWyxInclusion>(*this)),
      preprocessor_(std::make_unique<KyvPreprocessor>(*this)),
      evaluator_(std::make_unique<KyvExpressionEvaluator>(*this)), encoder_(std::make_unique<KyvEncoder>(*this)),
      symbolTable_(std::make_unique<KyvSymbolTable>(*this)), steps_(std::make_unique<KyvRunSteps>(*this)),
      segments_(std::make_unique<KyvSegments>(*this)), pass1_(std::make_unique<KyvPass1>(*this)),
      pass2_(std::make_unique<KyvPass2>(*this)), reporter_(std::make_unique<KyvDiagnostics>(*this)),
      objectWriter_(std::make_unique<KyvObjectWriter>(*this)),
      debugRecordWriter_(std::make_unique<KyvDebugRecords>(*this)), lexer_(std::make_unique<KyvStatementLexer>(*this)) {
    LoadKeywordTables();
}

CAsm16::~CAsm16() = default;

const PackedLines& CAsm16::Listing() const {
    return listing_->Lines();
}

const std::string& CAsm16::OutputName() const {
    return preprocessor_->Directives().ModuleName();
}

void CAsm16::ListLine(std::string_view text, int32_t address) {
    listing_->ListLine(text, address);
}

std::string CAsm16::ListingName(std::string_view fileName) const {
    return listing_->Name(fileName);
}

uint32_t CAsm16::ChipClassMask() const {
    return options.genericTarget ? CpuClass::Generic().classMask : target_.Cpu().classMask;
}

bool CAsm16::EvaluateExpression(std::string_view text, int32_t& value, uint32_t& kind, bool rejectRegisterName) {
    return evaluator_->Evaluate(text, value, kind, rejectRegisterName);
}

bool CAsm16::LookupSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool setMode, bool noReferenceMark,
                          bool removeMode, std::string* text) {
    return symbolTable_->Lookup(name, value, flags, setMode, noReferenceMark, removeMode, text);
}

bool CAsm16::DefineSymbol(std::string_view name, int64_t intValue, uint32_t flags, bool noCheck) {
    return symbolTable_->Define(name, intValue, flags, noCheck);
}

bool CAsm16::ValidateNewSymbol(std::string_view name, bool redefinable) {
    return symbolTable_->ValidateNewName(name, redefinable);
}

bool CAsm16::DefineSymbolFromText(std::string_view name, std::string_view text, bool redefinable) {
    return symbolTable_->DefineFromText(name, text, redefinable);
}

void CAsm16::EncodeInstruction(InstructionStatement statement) {
    encoder_->EncodeInstruction(std::move(statement));
}

bool CAsm16::ParseLiteral(std::string_view token, int32_t& value) {
    return evaluator_->ParseLiteral(token, value);
}

const std::string& CAsm16::RelocationName() const {
    return evaluator_->RelocationName();
}

uint32_t CAsm16::RelocationKind() const {
    return evaluator_->RelocationKind();
}

bool CAsm16::OldSyntax() const {
    return evaluator_->OldSyntax();
}

void CAsm16::SetOldSyntax(bool on) {
    evaluator_->SetOldSyntax(on);
}

int32_t CAsm16::LocationCounter() const {
    return segments_->LocationCounter();
}

const SegmentTarget& CAsm16::OpenArea() const {
    return segments_->OpenArea();
}

int32_t CAsm16::OpenAreaIndex() const {
    return segments_->OpenAreaIndex();
}

const AreaTable& CAsm16::Areas() const {
    return segments_->Areas();
}

AreaTable& CAsm16::Areas() {
    return segments_->Areas();
}

int32_t CAsm16::CurrentSegment() const {
    return segments_->CurrentSegment();
}

int32_t CAsm16::FirstOrigin(int segment) const {
    return segments_->FirstOrigins()[static_cast<size_t>(segment)];
}

int32_t CAsm16::SavedCounter(int segment) const {
    return segments_->SavedCounters()[static_cast<size_t>(segment)];
}

void CAsm16::AdvanceWord() {
    segments_->AdvanceWord();
}

void CAsm16::AdvanceWords(int32_t count) {
    segments_->AdvanceWords(count);
}

void CAsm16::FlushPendingByte(bool writeIt) {
    segments_->FlushPendingByte(writeIt);
}

void CAsm16::RaiseHighestCode() {
    segments_->RaiseHighestCode();
}

void CAsm16::UpdateDollar() {
    segments_->UpdateDollar();
}

bool CAsm16::InRomArea() const {
    return segments_->InRomArea();
}

const LocalVariableTable& CAsm16::LocalVariables() const {
    return pass1_->Locals();
}

LocalVariableTable& CAsm16::LocalVariables() {
    return pass1_->Locals();
}

const CpuClass& CAsm16::ChipRow() const {
    return options.genericTarget ? CpuClass::Generic() : target_.Cpu();
}

void CAsm16::LoadKeywordTables() {
    keywords_.RemoveAll();
    keywords_.LoadDirectives(Asm16DirectiveTable());
    // A generic build has the generic row's mask, 0x1000, so it loads the all-target records.
    const uint32_t classMask = options.genericTarget ? CpuClass::Generic().classMask : target_.Cpu().classMask;
    keywords_.LoadInstructions(classMask | 0x1000, Asm16InstructionTable());
}

} // namespace qor

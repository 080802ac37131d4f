// Construction of the Kyv assembler and its keyword tables.
#include "asm/kyv/CAsm16.h"

#include "asm/kyv/KyvCSupport.h"
#include "asm/kyv/KyvDebugRecords.h"
#include "asm/kyv/KyvDiagnostics.h"
#include "asm/kyv/KyvDirectiveTable.h"
#include "asm/kyv/KyvInstruction.h"
#include "asm/kyv/KyvLfunc.h"
#include "asm/kyv/KyvListing.h"
#include "asm/kyv/KyvObjectWriter.h"
#include "asm/kyv/KyvTrace.h"
#include "asm/kyv/KyvWyxInclusion.h"
#include "common/OperatorBytes.h"
#include "common/StringHash.h"

namespace qor {

CAsm16::CAsm16(BuildEnvironment& environment, ProgramSymbolDirectory& directory, const TargetProfile& target,
               uint32_t optionWord, SequentialReadCache& readCache)
    : env_(environment), directory_(directory), target_(target), optionWord_(optionWord), readCache_(readCache),
      symbols_(SymbolBuckets, StringHash), codeImage_(ImageCells, 0), writtenImage_(ImageCells, 0),
      listing_(std::make_unique<KyvListing>(*this)), trace_(std::make_unique<KyvTrace>(*this)),
      cSupport_(std::make_unique<KyvCSupport>(*this)), lfunc_(std::make_unique<KyvLfunc>(*this)),
      wyx_(std::make_unique<KyvWyxInclusion>(*this)), reporter_(std::make_unique<KyvDiagnostics>(*this)),
      objectWriter_(std::make_unique<KyvObjectWriter>(*this)),
      debugRecordWriter_(std::make_unique<KyvDebugRecords>(*this)) {
    LoadKeywordTables();
}

CAsm16::~CAsm16() = default;

const PackedLines& CAsm16::Listing() const {
    return listing_->Lines();
}

void CAsm16::ListLine(std::string_view text, int32_t address) {
    listing_->ListLine(text, address);
}

std::string CAsm16::ListingName(std::string_view fileName) const {
    return listing_->Name(fileName);
}

void CAsm16::LoadKeywordTables() {
    keywords_.RemoveAll();
    keywords_.LoadDirectives(Asm16DirectiveTable());
    // A generic build has the generic row's mask, 0x1000, so it loads the all-target records.
    const uint32_t classMask = options.genericTarget ? CpuClass::Generic().classMask : target_.Cpu().classMask;
    keywords_.LoadInstructions(classMask | 0x1000, Asm16InstructionTable());
}

std::string CAsm16::SplitArgumentSpec(const std::string& text, std::string& argumentText) {
    const size_t open = text.find(static_cast<char>(OpCallOpen));
    if (open == std::string::npos || open == 0)
        return text;
    const size_t close = text.find(static_cast<char>(OpCallClose));
    if (close == std::string::npos || close < open)
        argumentText.clear();
    else if (close == open + 1)
        argumentText = "void";
    else
        argumentText = text.substr(open + 1, close - open - 1);
    return text.substr(0, open);
}

} // namespace qor

// Construction of the Wyx assembler and the order of its three modes.
#include "asm/wyx/CAsm24.h"

#include "asm/kyv/CAsm16.h"
#include "asm/wyx/WyxRunSteps.h"
#include "common/Numbers.h"
#include "common/StringHash.h"

#include <algorithm>

namespace qor {

CAsm24::CAsm24(BuildEnvironment& environment, CAsm16& owner, ProgramSymbolDirectory& directory,
               const CpuClass& descriptor, SequentialReadCache& readCache)
    : env_(environment), owner_(owner), directory_(directory), descriptor_(descriptor), readCache_(readCache),
      symbols_(SymbolBuckets, StringHash),
      macroDialect_(*this, WyxMacroHost{lines_, lineIndex_, currentFile_, sourceFileName_, owner,
                                        [this](const std::string& file) { return RelativeToOutput(file); },
                                        [this](const std::vector<std::string>& lines, const std::string& passThrough,
                                               const std::string& arguments, PreprocessScope* scope, bool newScope) {
                                            return PreprocessMacroLines(lines, passThrough, arguments, scope, newScope);
                                        }}),
      macroEngine_(macros_, macroDialect_), steps_(std::make_unique<WyxRunSteps>(*this)) {
    state.chipClassMask = descriptor_.classMask;
    state.chipFlags = descriptor_.flags;
    LoadInstructionTable();
}

CAsm24::~CAsm24() = default;

void CAsm24::SetRunSteps(std::unique_ptr<WyxRunSteps> steps) {
    steps_ = std::move(steps);
}

void CAsm24::LoadInstructionTable() {
    instructions_.LoadInstructionTable(descriptor_.classMask);
}

const WyxInstruction* CAsm24::FindInstruction(std::string_view mnemonic) const {
    return instructions_.FindInstruction(mnemonic);
}

void CAsm24::ResetRun() {
    lines_.clear();
    messages_.Reset();
    objectLines_.Reset();
    listing_.Clear();
    symbols_.RemoveAll();
    macros_.Reset();
    state.percentFlag = false;
    SymbolHashMap::Slot& slot = symbols_.FindSlot(";");
    if (!slot)
        symbols_.Insert(slot, ";", nullptr);
    dollar_ = nullptr;
    image_.Reset();
    block_.clear();
    compressedSize_ = 0;
    lineIndex_ = -1;
    highestLocation_ = 0;
    statementEnd_ = 0;
    errorCount_ = 0;
    warningCount_ = 0;
    lineIndexBase_ = 0;
    state.locationCounter = 0;
    state.passIndex = -1;
    state.pendingMessage.clear();
    state.ClearPendingRelocation();
    sourceFileName_.clear();
    currentFile_.clear();
    pendingLabel_ = PendingLabel{};
    lastRecordLine_ = -1;
    debugRecords_.Reset();
    noListConditionals_ = false;
    fileChanged_ = false;
    depth_ = 0;
    stopped_ = false;
    outputIndex_ = -1;
}

void CAsm24::Assemble(const std::string& text, int mode, int32_t lineIndexBase) {
    state.oldSyntax = oldSyntax;
    warningLevel_ = owner_.options.warningLevel;
    trial_ = false;
    state.fixedFormatBits = 0;
    LoadInstructionTable();

    switch (mode) {
    case ModeLoad:
        ResetRun();
        sourceFileName_ = text;
        currentFile_ = text;
        Steps().Preprocess(text);
        break;
    case ModePass1:
        RunPass1();
        break;
    case ModePass2:
        RunPass2(lineIndexBase);
        break;
    default:
        break;
    }
}

void CAsm24::SetDollar(int32_t value) {
    if (!dollar_) {
        SymbolHashMap::Slot& slot = symbols_.FindSlot("$");
        dollar_ = slot ? &slot->record : &symbols_.Insert(slot, "$", nullptr);
    }
    dollar_->value = AsmValue::FromInt(value);
    dollar_->flags = 0;
}

void CAsm24::RunPass1() {
    SetDollar(0);
    state.passIndex = 0;
    state.locationCounter = 0;
    highestLocation_ = 0;
    statementEnd_ = 0;
    pendingLabel_ = PendingLabel{};
    lastRecordLine_ = -1;
    debugRecords_.Reset();
    for (size_t i = 0; i < lines_.size(); ++i) {
        lineIndex_ = static_cast<int32_t>(i);
        Steps().Pass1Line(lineIndex_);
        highestLocation_ = std::max(highestLocation_, statementEnd_);
    }
    EndPass1();
    if (!deflate)
        return;

    // The compressed size must be known in the including pass 1, so pass 2 runs once here
    // without output and its image is compressed.
    RunPass2Lines(true);
    image_.CutTo(highestLocation_);
    CompressImage();
    image_.Reset();
    trial_ = false;
}

void CAsm24::RunPass2Lines(bool trial) {
    state.passIndex = 1;
    trial_ = trial;
    listing_.SetOff(false);
    listing_.SetCompactMacros(false);
    SetDollar(0);
    state.locationCounter = 0;
    highestLocation_ = 0;
    statementEnd_ = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        lineIndex_ = static_cast<int32_t>(i);
        Steps().Pass2Line(lineIndex_);
        highestLocation_ = std::max(highestLocation_, statementEnd_);
    }
}

void CAsm24::RunPass2(int32_t lineIndexBase) {
    lineIndexBase_ = lineIndexBase;
    RunPass2Lines(false);
    image_.CutTo(highestLocation_);

    if (deflate) {
        const std::vector<uint8_t> pass1Block = std::move(block_);
        const int32_t pass1Size = compressedSize_;
        CompressImage();
        ComparePass1Block(pass1Block, pass1Size);
    }

    const std::string totals = IntToString(errorCount_) + " error(s) " + IntToString(warningCount_) + " warning(s)";
    listing_.AddUnregistered("!" + totals);
    messages_.Add(totals);
}

} // namespace qor

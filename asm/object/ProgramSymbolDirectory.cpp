// Filling and querying the program symbol directory.
#include "asm/object/ProgramSymbolDirectory.h"

#include "common/Paths.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

// Source names match when spelt alike, or when they differ in case only and name one file.
bool SameSource(std::string_view a, std::string_view b) {
    return a == b || (StrEqualNoCase(a, b) && IsSameFile(a, b));
}

} // namespace

const std::string ProgramModule::NoName;
const std::vector<ProgramSymbol> ProgramModule::NoSymbols;
const ModuleLineTable ProgramModule::NoLines;

bool ProgramModule::HoldsLine(int32_t lineIndex) const {
    const int64_t offset = int64_t{lineIndex} - firstLineIndex;
    return offset >= 0 && offset < int64_t{listedLines.Count()};
}

bool ProgramModuleRef::AddAddressLine(bool allowDuplicate, int32_t address, int32_t sourceLine) {
    if (!module_)
        return false;
    return module_->MadeRare().unlistedLines.Add(allowDuplicate, address, sourceLine);
}

bool ProgramModuleRef::SetLineAddress(int32_t sourceLine, int32_t address) {
    return module_ && module_->listedLines.SetSecondKey(sourceLine, address);
}

bool ProgramModuleRef::AddSymbol(std::string_view name, int32_t value, uint32_t flags, int32_t extra) {
    if (!module_ || name.empty())
        return false;
    std::vector<ProgramSymbol>& symbols = module_->MadeRare().symbols;
    if (symbols.size() == symbols.capacity())
        symbols.reserve(symbols.empty() ? 64 : symbols.capacity() * 2);
    symbols.push_back(ProgramSymbol{std::string(name), value, flags, extra});
    return true;
}

bool ProgramModuleRef::SetWyxImage(int32_t address, int32_t size) {
    if (!module_)
        return false;
    ProgramModule::Rare& rare = module_->MadeRare();
    rare.wyxImageAddress = address;
    rare.wyxImageSize = size;
    return true;
}

ProgramModuleRef ProgramSymbolDirectory::AddModule(std::string_view sourceName, int32_t firstLineIndex,
                                                   int32_t reservedWord, bool caseSensitive, bool isWyx,
                                                   std::string_view wyxProgramName, int32_t wyxImageAddress,
                                                   int32_t wyxImageSize) {
    if (sourceName.empty())
        return {};
    ShareListedLines();
    ProgramModule& module = modules_.emplace_back();
    module.sourceName_ = SharedName(sourceName);
    module.listedLines.ShareStore(listedRecords_);
    module.firstLineIndex = firstLineIndex;
    module.caseSensitive = caseSensitive;
    module.wyx = isWyx;
    if (reservedWord != 0 || !wyxProgramName.empty() || wyxImageAddress != -1 || wyxImageSize != -1) {
        ProgramModule::Rare& rare = module.MadeRare();
        rare.reservedWord = reservedWord;
        rare.wyxProgramName = SharedName(wyxProgramName);
        rare.wyxImageAddress = wyxImageAddress;
        rare.wyxImageSize = wyxImageSize;
    }
    return {&module, static_cast<int32_t>(modules_.size() - 1)};
}

void ProgramSymbolDirectory::Clear() {
    while (!modules_.empty())
        modules_.pop_back();
    lastOfName_.clear();
    names_.clear();
    listedRecords_ = ModuleLineTable::RecordStore();
    ++generation_;
}

const std::string* ProgramSymbolDirectory::SharedName(std::string_view name) {
    if (name.empty())
        return &ProgramModule::NoName;
    return &*names_.emplace(name).first;
}

void ProgramSymbolDirectory::ShareListedLines() {
    if (modules_.empty())
        return;
    ProgramModule& last = modules_.back();
    const auto [before, first] = lastOfName_.try_emplace(last.sourceName_, &last);
    if (first)
        return;
    last.listedLines.ShareRecordsOf(before->second->listedLines);
    before->second = &last;
}

std::string ProgramSymbolDirectory::GetSourceName(int32_t index) const {
    const ProgramModuleRef module = ModuleAt(index);
    return module ? module.Module()->SourceName() : std::string();
}

std::string ProgramSymbolDirectory::GetWyxProgramName(int32_t index) const {
    const ProgramModuleRef module = ModuleAt(index);
    return module ? module.Module()->WyxProgramName() : std::string();
}

ProgramModuleRef ProgramSymbolDirectory::ModuleAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= modules_.size())
        return {};
    // A reference lets its holder fill the module; the directory only hands it out.
    return {const_cast<ProgramModule*>(&modules_[static_cast<size_t>(index)]), index};
}

ProgramModuleRef ProgramSymbolDirectory::NextModule(const ProgramModuleRef& module) const {
    if (!module)
        return {};
    return ModuleAt(module.Index() + 1);
}

const ProgramModule* ProgramSymbolDirectory::ModuleHoldingLine(int32_t lineIndex) const {
    for (const ProgramModule& module : modules_)
        if (module.HoldsLine(lineIndex))
            return &module;
    return nullptr;
}

bool ProgramSymbolDirectory::FindSymbol(std::string_view text, int32_t& value, uint32_t& kind, std::string& sourceName,
                                        int32_t& extra, bool allowSignature) const {
    if (text.empty())
        return false;
    if (text[0] == ':')
        text.remove_prefix(1);
    std::string program;
    std::string symbol;
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        program = AsciiUpperCopy(text.substr(0, colon));
        symbol = AsciiUpperCopy(text.substr(colon + 1));
    } else {
        symbol.assign(text);
    }
    const bool signature = symbol == "$SIGNATURE";
    if (signature && !allowSignature)
        return false;

    const bool wantWyx = colon != std::string_view::npos;
    for (const ProgramModule& module : modules_) {
        if (wantWyx ? !(module.wyx && module.WyxProgramName() == program) : module.wyx)
            continue;
        if (!module.caseSensitive)
            symbol = AsciiUpperCopy(symbol);
        for (const ProgramSymbol& entry : module.Symbols()) {
            if (entry.name != symbol)
                continue;
            value = entry.value;
            if (signature)
                kind = entry.flags;
            else if (entry.flags & 0x20)
                kind = 1;
            else if (entry.flags & 0x10)
                kind = 2;
            else if (entry.flags & 0x08)
                kind = 3;
            else
                kind = wantWyx ? 6 : 0;
            sourceName = module.SourceName();
            extra = entry.extra;
            return true;
        }
    }
    return false;
}

int32_t ProgramSymbolDirectory::LineIndexOf(std::string_view sourceName, int32_t sourceLine, bool needCode) const {
    int32_t result = -1;
    for (const ProgramModule& module : modules_) {
        if (!SameSource(module.SourceName(), sourceName))
            continue;
        const ModuleLineTable& table = module.listedLines;
        for (auto position = table.FindByFirstKey(sourceLine); position; position = table.Next(position)) {
            if (needCode && position.Get().secondKey == -1)
                continue;
            result = module.firstLineIndex + static_cast<int32_t>(position.index - 1);
            break;
        }
    }
    return result;
}

void ProgramSymbolDirectory::SourceLineAt(std::string& sourceName, int32_t lineIndex, int32_t& sourceLine,
                                          bool onlyFirstWithCode) const {
    sourceName.clear();
    const ProgramModule* module = ModuleHoldingLine(lineIndex);
    if (!module)
        return;
    const ModuleLineTable& table = module->listedLines;
    const uint32_t index = static_cast<uint32_t>(lineIndex - module->firstLineIndex) + 1;
    const int32_t line = table.At(index).firstKey;
    if (onlyFirstWithCode) {
        for (auto position = table.FindByFirstKey(line); position && position.index != index;
             position = table.Next(position))
            if (position.index < index && position.Get().secondKey != -1)
                return;
    }
    sourceLine = line;
    sourceName = module->SourceName();
}

int32_t ProgramSymbolDirectory::FindSourceOfAddress(int32_t address, std::string& sourceName, int32_t& sourceLine,
                                                    std::string_view programName) const {
    for (const ProgramModule& module : modules_) {
        if (!StrEqualNoCase(module.WyxProgramName(), programName))
            continue;
        if (const auto listed = module.listedLines.FindBySecondKey(address)) {
            sourceName = module.SourceName();
            sourceLine = listed.Get().firstKey;
            return module.firstLineIndex + static_cast<int32_t>(listed.index - 1);
        }
        if (const auto unlisted = module.UnlistedLines().FindByFirstKey(address)) {
            sourceName = module.SourceName();
            sourceLine = unlisted.Get().secondKey;
            return -1;
        }
    }
    sourceName.clear();
    sourceLine = -1;
    return -1;
}

int32_t ProgramSymbolDirectory::AddressAtLine(int32_t& lineIndex, bool& isWyx) const {
    isWyx = false;
    // Each step moves one listing line on inside one module, so the module's size bounds it.
    for (;;) {
        const ProgramModule* module = ModuleHoldingLine(lineIndex);
        if (!module)
            return -1;
        isWyx = module->wyx;
        const ModuleLineTable& table = module->listedLines;
        const uint32_t index = static_cast<uint32_t>(lineIndex - module->firstLineIndex) + 1;
        const ModuleLineTable::Record& record = table.At(index);
        if (record.secondKey != -1)
            return record.secondKey;
        ++lineIndex;
        if (index >= table.Count() || table.At(index + 1).firstKey != record.firstKey)
            return -1;
    }
}

bool ProgramSymbolDirectory::FindWyxImage(std::string_view programName, int32_t& address, int32_t& size) const {
    for (const ProgramModule& module : modules_) {
        if (!StrEqualNoCase(module.WyxProgramName(), programName))
            continue;
        size = module.WyxImageSize();
        if (size == 0)
            continue;
        address = module.WyxImageAddress();
        return true;
    }
    return false;
}

bool ProgramSymbolDirectory::WyxProgramAtLine(std::string& name, int32_t lineIndex, std::string_view sourceName) const {
    if (!sourceName.empty())
        lineIndex = LineIndexOf(sourceName, lineIndex, false);
    const ProgramModule* module = ModuleHoldingLine(lineIndex);
    if (!module)
        return false;
    name = module->WyxProgramName();
    return true;
}

} // namespace qor

// The build symbol table and its refill for a build step.
#include "buildsys/BuildDefines.h"

#include "buildsys/BuildLog.h"
#include "common/MacroIdentifier.h"
#include "common/Numbers.h"
#include "common/StringHash.h"
#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {
namespace {

constexpr size_t MaxLogLineLength = 100;
constexpr uint32_t UpperPortBase = 0x40000000;

bool IsExternalRam(int kind) {
    return kind == MemoryKind::Sram || kind == MemoryKind::Sdram || kind == MemoryKind::DdrSdram ||
           kind == MemoryKind::QspiSram;
}

// The size exponent counts modulo 32, as the register field holding it does.
uint32_t ExternalRamSize(int exponent) {
    // The mask keeps the shift within 0 to 31, as shifting a 32-bit value by 32 or more is
    // undefined. An exponent of 25 gives 0x02000000 (32 MB), and 33 wraps to 1 and gives 2.
    return uint32_t{1} << (static_cast<unsigned>(exponent) & 31u);
}

std::string Item(std::string_view name, std::string_view value) {
    std::string item(name);
    // An empty value leaves out the '=' too, so a flag appears as its bare name.
    if (!value.empty()) {
        item += '=';
        item += value;
    }
    return item;
}

} // namespace

uint16_t AppVersionWord(std::string_view text) {
    if (text.empty())
        return 0;
    // Positions 0, 2 and 3 are read and the separator at 1 is skipped: "1.23" gives 0x1230. A
    // character's low four bits are its digit, and positions past the end count as 0, so "2" gives
    // 0x2000.
    const auto digit = [&](size_t i) { return i < text.size() ? static_cast<unsigned>(text[i]) & 15u : 0u; };
    return static_cast<uint16_t>(digit(0) << 12 | digit(2) << 8 | digit(3) << 4);
}

BuildDefines::BuildDefines() : buckets_(BucketCount, nullptr) {}

BuildDefines::~BuildDefines() = default;

void BuildDefines::Clear() {
    // The buckets hold plain pointers to entries that order_ owns, so both must be emptied
    // together; a bucket left filled would point to freed memory.
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
    order_.clear();
}

BuildDefines::Entry** BuildDefines::FindSlot(std::string_view name) {
    // The result is the address of the link itself: the one that leads to the entry, or the null
    // link at the end of the bucket's chain. Define can therefore hang a new entry there without a
    // second search.
    Entry** link = &buckets_[StringHash(name, BucketCount)];
    while (*link && (*link)->name != name)
        link = &(*link)->nextInBucket;
    return link;
}

BuildDefines::Entry* const* BuildDefines::FindSlot(std::string_view name) const {
    // The cast only shares the search, which changes nothing; the const return type keeps callers
    // from writing through the link.
    return const_cast<BuildDefines*>(this)->FindSlot(name);
}

const std::string* BuildDefines::Find(std::string_view name) const {
    const Entry* entry = *FindSlot(name);
    // The pointer refers to the stored value and is valid until the next Clear or Fill.
    return entry ? &entry->value : nullptr;
}

void BuildDefines::Define(std::string_view name, std::string_view value) {
    Entry** link = FindSlot(name);
    // The first definition of a name wins and later ones are dropped without a message, so the
    // order of the calls in Fill decides which value counts.
    if (*link)
        return;
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->value = value;
    *link = entry.get();
    // The entry lives on the heap, so growth of order_ moves only the owning pointer and the
    // bucket links stay valid. This list also gives the order of all output.
    order_.push_back(std::move(entry));
}

void BuildDefines::DefineFlag(std::string_view name) {
    Define(name, {});
}

void BuildDefines::DefineText(std::string_view name, std::string_view text) {
    Define(name, text);
}

void BuildDefines::DefineDecimal(std::string_view name, int32_t value) {
    Define(name, IntToString(value));
}

void BuildDefines::DefineNumber(std::string_view name, uint32_t value) {
    Define(name, "0x" + (value < 0x10000 ? HexString4(value) : HexString8Plain(value)));
}

void BuildDefines::DefineHex8(std::string_view name, uint32_t value) {
    Define(name, "0x" + HexString8Plain(value));
}

// Refills the table from nothing, so no symbol of an earlier step or chip remains. A null profile
// leaves out the target's symbols, and the rest is still defined.
void BuildDefines::Fill(const BuildSymbolSettings& settings, const TargetProfile* profile) {
    Clear();
    DefineNumber("_QORLAN_VERSION", settings.ideVersionBcd);
    // The word 0 stands for no version, so an empty text or "0.00" leaves the symbol undefined.
    if (const uint16_t word = AppVersionWord(settings.firmwareVersion); word != 0)
        DefineNumber("_QORLAN_APP_VERSION_INT", word);
    if (settings.libraryMode != 0)
        DefineNumber("^", static_cast<uint32_t>(settings.libraryVersion) & 0xFFFF);
    if (profile)
        FillTarget(*profile);
    DefineFlag(settings.releaseBuild ? "_QORLAN_RELEASE" : "_QORLAN_DEBUG");
    if (settings.traceActive)
        DefineFlag("_QORLAN_TRACE_GEN");
    // User definitions come last, so they cannot replace a symbol the build has set above. The
    // first '=' splits name from value: "A=b=c" defines A as "b=c".
    for (const std::string& definition : settings.userDefinitions) {
        const size_t equals = definition.find('=');
        if (equals == std::string::npos)
            DefineFlag(definition);
        else
            DefineText(std::string_view(definition).substr(0, equals), std::string_view(definition).substr(equals + 1));
    }
}

void BuildDefines::FillTarget(const TargetProfile& profile) {
    const CpuClass& chip = profile.Cpu();
    // Defined as text because the value carries no "0x" prefix, unlike the symbols made by
    // DefineNumber.
    DefineText("_TARGET_IC", HexString4(static_cast<uint32_t>(chip.chipId)));
    DefineFlag(std::string("_TARGET_CLASS_").append(chip.GetFamilyName()));
    DefineNumber("_TARGET_FLAGS", chip.flags & 0xFFFF);
    if (profile.IsCxxx()) {
        if (profile.codeMapping == CodeMappingCache)
            DefineDecimal("_QORCXXX_CACHE_MODE", 1);
        // Unsigned: the mode token may reserve more than 2 GB.
        DefineText("_QORCXXX_WYX_RESERVED", std::to_string(profile.wyxReserved));
        DefineDecimal("_QOR_RAM_SIZE", static_cast<int32_t>(profile.GetInternalRamSize().usable));
        DefineDecimal("_QOR_CODE_MEM_END", static_cast<int32_t>(profile.GetCodeSpaceSize()));
        // Port A is mapped first unless the page order puts port B first.
        if (IsExternalRam(profile.kindA)) {
            // Only one port is described, and port A takes precedence when it holds external RAM.
            // Whichever port is mapped first starts at 0 and the other at UpperPortBase, so port B
            // alone gets base 0x40000000 unless portBFirst is set.
            DefineHex8("_EXT_RAM_SIZE", ExternalRamSize(profile.sizeA));
            DefineHex8("_EXT_RAM_BASE", profile.portBFirst ? UpperPortBase : 0);
        } else if (IsExternalRam(profile.kindB)) {
            DefineHex8("_EXT_RAM_SIZE", ExternalRamSize(profile.sizeB));
            DefineHex8("_EXT_RAM_BASE", profile.portBFirst ? 0 : UpperPortBase);
        }
    }
    DefineFlag(MakeMacroIdentifier(FormatTargetProfile(profile)));
}

void BuildDefines::WriteToLog(BuildLog& log) const {
    std::string line;
    for (const auto& entry : order_) {
        const std::string item = ' ' + Item(entry->name, entry->value);
        // Breaks fall between items only: a line of 95 characters and an item of 10, its leading
        // blank counted, make 105, so the item starts the next line. An item longer than the limit
        // is not split.
        if (line.size() + item.size() > MaxLogLineLength) {
            log.AppendBuildLine(line);
            line.clear();
        }
        line += item;
    }
    log.AppendBuildLine(line);
}

void BuildDefines::ToStringArray(std::vector<std::string>& items) const {
    // Appends to what the caller's list already holds, whereas CompilerDefines empties its output
    // first.
    for (const auto& entry : order_)
        items.push_back(Item(entry->name, entry->value));
}

void BuildDefines::CompilerDefines(std::string& out) const {
    out.clear();
    for (const auto& entry : order_) {
        if (entry->name.starts_with('%'))
            continue;
        // A blank or quote would split the entry into words of the compiler's command line.
        const std::string option = "-D" + Item(entry->name, entry->value);
        out += ' ';
        // Each option brings its own leading blank, so the result can be added directly behind a
        // command. The test covers the whole option, because a blank in the name would split it
        // just as one in the value would.
        out += option.find_first_of(" \t\"") == std::string::npos ? option : QuoteToolArgument(option);
    }
}

} // namespace qor

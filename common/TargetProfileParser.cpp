// Reading a profile text: the chip token, the mode token with its Cxxx options, and the memory
// tokens of the B7x0 and Cxxx families. Each token is applied to a copy that is kept only when
// the whole token is accepted, so a refused token leaves nothing half set.
#include "common/TargetProfile.h"

#include "common/TextHelpers.h"

#include <bit>
#include <limits>
#include <string>
#include <vector>

namespace qor {
namespace {

// The assembler's internal text of a $TARGET line holds these bytes for '(', ')' and ','.
constexpr char OpenByte = '\xC9';
constexpr char CloseByte = '\xCA';
constexpr char CommaByte = '\xCD';

constexpr int DefaultSizeExponent = 19;

struct Token {
    std::string_view text;
    size_t offset = 0;
};

// Tokens end at ' ' or '+'; after that one delimiter every byte up to a blank is skipped too.
class TokenReader {
public:
    explicit TokenReader(std::string_view text) : text_(text) {}

    bool Next(Token& token) {
        if (pos_ >= text_.size())
            return false;
        const size_t start = pos_;
        size_t end = text_.find_first_of(" +", start);
        if (end == std::string_view::npos)
            end = text_.size();
        pos_ = end < text_.size() ? end + 1 : end;
        while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= 0x20)
            ++pos_;
        token = {text_.substr(start, end - start), start};
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// A token split into its keyword and the option list between '(' and a closing last character.
struct OptionToken {
    std::string keyword;
    std::string options;
    bool hasOptions = false;
    bool internalBytes = false; // written with the assembler's bytes for the parentheses
};

OptionToken SplitOptions(std::string_view token) {
    std::string text(token);
    for (char& c : text)
        if (c == CommaByte)
            c = ',';
    OptionToken split;
    const size_t open = text.find_first_of(std::string_view("(\xC9", 2));
    if (open != std::string::npos && open + 1 < text.size() && (text.back() == ')' || text.back() == CloseByte)) {
        split.keyword = text.substr(0, open);
        split.options = text.substr(open + 1, text.size() - open - 2);
        split.hasOptions = true;
        split.internalBytes = text[open] == OpenByte || text.back() == CloseByte;
    } else {
        split.keyword = std::move(text);
    }
    return split;
}

std::vector<std::string> SplitList(std::string_view options) {
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = options.find(',', start);
        items.emplace_back(
            options.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return items;
        start = comma + 1;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && StrEqualNoCase(text.substr(0, prefix.size()), prefix);
}

// A decimal number at the front of text, consumed; false without a digit or when it does not fit
// the profile's signed fields.
bool TakeDecimal(std::string_view& text, uint32_t& value) {
    if (text.empty() || !IsDigit(text.front()))
        return false;
    uint64_t n = 0;
    while (!text.empty() && IsDigit(text.front())) {
        n = n * 10 + static_cast<unsigned>(text.front() - '0');
        if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return false;
        text.remove_prefix(1);
    }
    value = static_cast<uint32_t>(n);
    return true;
}

// The first numeric option of a Cxxx mode token: the internal RAM split of its size in k.
bool RamSplitOfSize(const CpuClass& chip, uint32_t sizeK, int& split) {
    const uint32_t sizes[2][3] = {{8, 32, 56}, {4, 16, 40}};
    const uint32_t* row = sizes[chip.IsSmallCxxx() ? 1 : 0];
    for (int i = 0; i < 3; ++i) {
        if (row[i] == sizeK) {
            split = i;
            return true;
        }
    }
    return false;
}

bool ApplyCxxxModeOptions(TargetProfile& p, std::string_view options) {
    int numbers = 0;
    for (const std::string& item : SplitList(options)) {
        std::string_view option = item;
        if (StartsWithNoCase(option, "OSC2:")) {
            if (option.size() > 5 && option[5] >= '0' && option[5] <= '3')
                p.osc2 = option[5] - '0' + 1;
        } else if (StrEqualNoCase(option, "Mem200")) {
            p.mem200 = true;
        } else if (StrEqualNoCase(option, "Sync")) {
            p.sync = true;
        } else if (StrEqualNoCase(option, "NoSdrInit")) {
            p.noSdrInit = true;
        } else if (StrEqualNoCase(option, "Host")) {
            p.host = true;
            p.geometry = BootHost;
        } else if (StrEqualNoCase(option, "Nand")) {
            p.host = false;
            p.geometry = BootNand;
        } else if (StrEqualNoCase(option, "Class2")) {
            p.busClass |= 1;
        } else if (StrEqualNoCase(option, "Slow")) {
            p.busClass |= 2;
        } else if (!option.empty() && IsDigit(option.front())) {
            uint32_t sizeK = 0;
            if (!TakeDecimal(option, sizeK) || option.empty() || (option.front() != 'k' && option.front() != 'K'))
                return false;
            if (numbers == 0) {
                if (!RamSplitOfSize(p.Cpu(), sizeK, p.ramSplit))
                    return false;
            } else if (numbers == 1) {
                if (sizeK > std::numeric_limits<uint32_t>::max() / 1024)
                    return false;
                p.wyxReserved = sizeK * 1024;
            }
            ++numbers;
        }
    }
    return true;
}

// The mode token: where code runs, and on Cxxx chips the board options. Sets done when the
// token ends the text's meaning ("COM").
bool ApplyModeToken(TargetProfile& p, std::string_view token, bool& done) {
    const OptionToken mode = SplitOptions(token);
    if (StrEqualNoCase(mode.keyword, "FLASH")) {
        p.codeMapping = CodeMappingFlash;
    } else if (StrEqualNoCase(mode.keyword, "INTRAM")) {
        p.codeMapping = CodeMappingIntram;
    } else if (StrEqualNoCase(mode.keyword, "CACHE")) {
        p.codeMapping = CodeMappingCache;
    } else if (StrEqualNoCase(mode.keyword, "COM")) {
        // The chip's default mapping: the one the reset chose for it, which is what the text
        // without a mapping keyword reads back as.
        done = true;
        return true;
    } else {
        return false;
    }
    if (!mode.hasOptions)
        return true;
    return p.IsCxxx() && ApplyCxxxModeOptions(p, mode.options);
}

// B7x0: the memories named so far (at most two), the last of which takes loose "2x"/"4x" tokens.
struct B7x0MemoryCount {
    int named = 0;
};

// An SDRAM organisation "2x32Mib", "4x1Gib" (after the count and the 'x'): the geometry field.
bool TakeSdramOrganisation(uint32_t count, std::string_view rest, bool internalBytes, int& geometry) {
    int code = 0;
    int base = 0;
    if (count == 2) {
        code = 2;
        base = 3;
    } else if (count == 4) {
        code = 3;
        base = 2;
    } else {
        return false;
    }
    uint32_t size = 0;
    if (!TakeDecimal(rest, size) || rest.empty())
        return false;
    uint64_t megabits = size;
    if (rest.front() == 'G') {
        megabits *= 1024;
    } else if (rest.front() == 'M') {
        rest.remove_prefix(1);
        const std::string_view bits = internalBytes ? "B" : "b";
        const std::string_view ibits = internalBytes ? "IB" : "ib";
        if (size == 0 || !(rest.starts_with(bits) || rest.starts_with(ibits)))
            return false;
    } else {
        return false;
    }
    if (!std::has_single_bit(megabits))
        return false;
    const int sizeCode = std::countr_zero(megabits) - base;
    if (sizeCode < 0 || sizeCode > 7)
        return false;
    geometry = code | (sizeCode << 2);
    return true;
}

bool ApplyB7x0MemoryToken(TargetProfile& p, std::string_view token, B7x0MemoryCount& memories) {
    const OptionToken split = SplitOptions(token);
    int kind = 0;
    if (StrEqualNoCase(split.keyword, "EXTSDR"))
        kind = MemoryKind::Sdram;
    else if (StrEqualNoCase(split.keyword, "EXTDDR"))
        kind = MemoryKind::DdrSdram;
    else if (StrEqualNoCase(split.keyword, "EXTMEM"))
        kind = MemoryKind::Sram;

    int memory = 0;
    std::string_view options;
    if (kind != 0) {
        if (memories.named == 2)
            return false;
        if (p.codeMapping == CodeMappingFlash)
            p.codeMapping = CodeMappingFlashExternal;
        memory = memories.named++;
        (memory == 0 ? p.kindA : p.sizeA) = kind;
        if (!split.hasOptions)
            return true;
        options = split.options;
    } else if (!split.hasOptions && (StartsWithNoCase(split.keyword, "2x") || StartsWithNoCase(split.keyword, "4x"))) {
        memory = memories.named == 0 ? 0 : memories.named - 1;
        options = split.keyword;
    } else {
        return false;
    }

    for (const std::string& item : SplitList(options)) {
        std::string_view option = item;
        uint32_t n = 0;
        if (!TakeDecimal(option, n))
            return false;
        if (StartsWithNoCase(option, "WS")) {
            (memory == 0 ? p.kindB : p.sizeB) = static_cast<int>(n);
        } else if (!option.empty() && (option.front() == 'x' || option.front() == 'X')) {
            if (memory != 0 || !TakeSdramOrganisation(n, option.substr(1), split.internalBytes, p.geometry))
                return false;
        }
    }
    // An organisation that the first memory's kind cannot have would be written back as a
    // message, not as a profile, and so lost on the next read.
    return !(p.geometry > 27 && p.kindA == MemoryKind::Sram);
}

// One Cxxx memory as its token describes it.
struct CxxxMemory {
    bool xio = false;
    uint32_t timing1 = WaitNotGiven;
    uint32_t timing2 = WaitNotGiven;
    uint64_t sizeK = 0;
};

// "CL3/Row12/Col9": the SDRAM bits of sdramConfig; the DDR bit stays.
bool TakeSdramTiming(std::string_view option, uint32_t& config) {
    option.remove_prefix(2);
    if (option.empty() || (option.front() != '2' && option.front() != '3'))
        return false;
    const bool cl3 = option.front() == '3';
    option.remove_prefix(1);
    uint32_t rows = 0;
    uint32_t columns = 0;
    if (!StartsWithNoCase(option, "/Row"))
        return false;
    option.remove_prefix(4);
    if (!TakeDecimal(option, rows) || rows < 11 || rows > 14 || !StartsWithNoCase(option, "/Col"))
        return false;
    option.remove_prefix(4);
    if (!TakeDecimal(option, columns) || columns < 8 || columns > 11 || !option.empty())
        return false;
    config = (config & SdramConfig::Ddr) | (columns - 8) | (rows - 11) << SdramConfig::RowShift |
             (cl3 ? SdramConfig::Cl3 : 0);
    return true;
}

bool ReadCxxxMemoryOptions(std::string_view options, CxxxMemory& memory, uint32_t& config) {
    for (const std::string& item : SplitList(options)) {
        std::string_view option = item;
        // "7/4WS": a number before '/' is the first timing, and what follows is read again.
        while (true) {
            if (StrEqualNoCase(option, "XIO")) {
                memory.xio = true;
            } else if (StartsWithNoCase(option, "CL")) {
                if (!TakeSdramTiming(option, config))
                    return false;
            } else if (uint32_t n = 0; TakeDecimal(option, n)) {
                if (!option.empty() && option.front() == '/') {
                    memory.timing1 = n;
                    option.remove_prefix(1);
                    continue;
                }
                if (StartsWithNoCase(option, "WS"))
                    memory.timing2 = n;
                else if (option.starts_with('k'))
                    memory.sizeK = n;
                else if (option.starts_with('M'))
                    memory.sizeK = uint64_t{n} << 10;
                else if (option.starts_with('G'))
                    memory.sizeK = uint64_t{n} << 20;
            } else {
                return false;
            }
            break;
        }
    }
    return true;
}

bool ApplyCxxxMemoryToken(TargetProfile& p, std::string_view token, int& memoriesRead) {
    const OptionToken split = SplitOptions(token);
    CxxxMemory memory;
    uint32_t config = p.sdramConfig;
    if (split.hasOptions && !ReadCxxxMemoryOptions(split.options, memory, config))
        return false;
    const int exponent =
        memory.sizeK < 16 ? DefaultSizeExponent : static_cast<int>(std::bit_width(memory.sizeK) - 1) + 10;

    std::string_view keyword = split.keyword;
    bool portA = true;
    bool ddr = false;
    int kind = 0;
    if (StrEqualNoCase(keyword, "EXTDDR")) {
        kind = MemoryKind::Sdram;
        ddr = true;
    } else if (StrEqualNoCase(keyword, "EXTSDR")) {
        kind = MemoryKind::Sdram;
    } else if (StrEqualNoCase(keyword, "EXTNOR") && p.kindA == MemoryKind::None) {
        kind = MemoryKind::Nor;
    } else if (StrEqualNoCase(keyword, "EXTQSRAM")) {
        kind = MemoryKind::QspiSram;
    } else if (StrEqualNoCase(keyword, "EXTMEM")) {
        kind = MemoryKind::Sram;
    } else {
        portA = false;
        const bool chipSelect1 = keyword.starts_with("1:");
        if (chipSelect1)
            keyword.remove_prefix(2);
        if (StrEqualNoCase(keyword, "EXTNONE"))
            kind = MemoryKind::None;
        else if (StrEqualNoCase(keyword, "EXTNOR"))
            kind = MemoryKind::Nor;
        else if (StrEqualNoCase(keyword, "EXTNAND"))
            kind = MemoryKind::Nand;
        else if (StrEqualNoCase(keyword, "EXTQNOR"))
            kind = MemoryKind::QspiNor;
        else
            return false;
        if (chipSelect1)
            p.portBCs1 = true;
    }

    p.sdramConfig = config;
    if (portA) {
        if (memoriesRead > 0) {
            // A NOR memory on port A that another port A memory follows belongs on port B.
            p.portBFirst = true;
            if (!p.portBCs1 && p.kindA == MemoryKind::Nor) {
                p.kindB = p.kindA;
                p.sizeB = p.sizeA;
                p.xioB = p.xioA;
                p.waitB1 = static_cast<int>(p.waitA1);
                p.waitB2 = static_cast<int>(p.waitA2);
            }
        }
        if (ddr)
            p.sdramConfig |= SdramConfig::Ddr;
        p.xioA = memory.xio;
        p.waitA1 = memory.timing1;
        p.kindA = kind;
        p.sizeA = exponent;
        p.waitA2 = memory.timing2;
    } else {
        p.xioB = memory.xio;
        p.waitB1 = static_cast<int>(memory.timing1);
        p.kindB = kind;
        p.sizeB = exponent;
        p.waitB2 = static_cast<int>(memory.timing2);
        if (memoriesRead == 0)
            p.portBFirst = true;
    }
    ++memoriesRead;
    return true;
}

// Reads the tokens after a known chip into profile; the stop as ParseTargetProfile gives it.
std::optional<size_t> ReadProfile(TargetProfile& profile, std::string_view text) {
    TokenReader reader(text);
    Token token;
    if (!reader.Next(token) || token.text.size() > MaxProfileTokenLength)
        return 0;
    const CpuClass* chip = LookupChipModel(token.text);
    if (!chip)
        return 0;
    profile.cpu = chip;
    profile.ResetForChip(CodeMappingDefault);
    if (!reader.Next(token))
        return std::nullopt;

    TargetProfile work = profile;
    bool done = false;
    if (token.text.size() > MaxProfileTokenLength || !ApplyModeToken(work, token.text, done))
        return token.offset;
    profile = work;
    if (done || !reader.Next(token))
        return std::nullopt;
    if (StrEqualNoCase(token.text, "INTRAM")) {
        if (work.codeMapping == CodeMappingFlash)
            work.codeMapping = CodeMappingFlashIntram;
        profile = work;
        if (!reader.Next(token))
            return std::nullopt;
    }
    if (StrEqualNoCase(token.text, "COM"))
        return std::nullopt;

    B7x0MemoryCount b7x0;
    int cxxxMemoriesRead = 0;
    do {
        if (token.text.size() > MaxProfileTokenLength)
            return token.offset;
        std::string memoryToken(token.text);
        if (StrEqualNoCase(memoryToken, "EXT"))
            memoryToken = "EXTMEM";
        else if (StartsWithNoCase(memoryToken, "EXTRAM"))
            memoryToken.replace(0, 6, "EXTMEM");
        bool accepted = true;
        if (profile.IsB7x0())
            accepted = ApplyB7x0MemoryToken(work, memoryToken, b7x0);
        else if (profile.IsCxxx())
            accepted = ApplyCxxxMemoryToken(work, memoryToken, cxxxMemoriesRead);
        if (!accepted)
            return token.offset;
        profile = work;
    } while (reader.Next(token));
    return std::nullopt;
}

} // namespace

std::optional<size_t> ParseTargetProfile(TargetProfile& profile, std::string_view text) {
    const std::optional<size_t> stop = ReadProfile(profile, text);
    // A Cxxx chip has no flash beside its internal RAM; the text "FLASH+INTRAM" cannot carry
    // the chip's options and would not read back, so it reads as INTRAM, which is what a reset
    // gives the family whatever was asked.
    if (stop != 0u && profile.IsCxxx() && profile.codeMapping == CodeMappingFlashIntram)
        profile.codeMapping = CodeMappingIntram;
    return stop;
}

} // namespace qor

// Register tracking of the C-support expansions: what R0 to R7 hold as far as the statements
// since the last reset show.
#include "asm/kyv/front/KyvRegisterTracking.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KeywordTrie.h"
#include "asm/kyv/front/KyvInstruction.h"
#include "asm/kyv/front/KyvOperandValues.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "common/TextHelpers.h"

namespace qor {
namespace {

namespace Id {
// These numbers are compared with the id of an instruction form found through the keyword table,
// so they must stay equal to the ids that table hands out. A mismatch would compile and silently
// clobber the wrong registers.
constexpr uint32_t LI = 1, ADI = 3, SBI = 4, ANI = 5, ORI = 6, LIW = 8, LBI = 9, LWI = 10, STBI = 11, STWI = 12,
                   XRI = 13, STL = 21, SHL = 22, RL = 23, RLC = 24, SAR = 25, SHR = 26, RR = 27, RRC = 28, NOT = 29,
                   NEG = 30, LBB = 31, LWHB = 32, ADB = 33, LWBS = 34, MUL = 39, UMUL = 40, ADC = 41, CLRW = 45,
                   INCW = 47, DECW = 48, LW = 49, ADD = 51, AND = 52, OR = 53, SUB = 54, STW = 55, LX = 62, RDQOR = 64,
                   RDSP = 66, DJNZ = 76, POP = 107, XPOP = 110, LXS = 113, RDIO = 123, RDTR0 = 125, RDTR1 = 126,
                   RDFIFO = 127;
}

// Instructions that overwrite the register of their first operand.
bool WritesFirstOperand(uint32_t id) {
    // Ids whose destination is not the first operand, such as STW, MUL or RDQOR, stay out of this
    // list because TrackClobbers handles them in branches of their own. DJNZ belongs here since it
    // counts its operand down.
    switch (id) {
    case Id::LI:
    case Id::ADI:
    case Id::SBI:
    case Id::ANI:
    case Id::ORI:
    case Id::LIW:
    case Id::LBI:
    case Id::LWI:
    case Id::XRI:
    case Id::STL:
    case Id::SHL:
    case Id::RL:
    case Id::RLC:
    case Id::SAR:
    case Id::SHR:
    case Id::RR:
    case Id::RRC:
    case Id::NOT:
    case Id::NEG:
    case Id::LBB:
    case Id::LWHB:
    case Id::ADB:
    case Id::LWBS:
    case Id::ADC:
    case Id::CLRW:
    case Id::INCW:
    case Id::DECW:
    case Id::LW:
    case Id::ADD:
    case Id::AND:
    case Id::OR:
    case Id::SUB:
    case Id::LX:
    case Id::DJNZ:
    case Id::POP:
    case Id::XPOP:
    case Id::LXS:
    case Id::RDIO:
    case Id::RDTR0:
    case Id::RDTR1:
        return true;
    default:
        return false;
    }
}

// The parts of a content between '|'.
bool ContentHolds(std::string_view content, std::string_view text) {
    // Whole parts are compared: "BP+4|x" holds "x" and "BP+4" but not "BP". An empty content is
    // one empty part, so it matches an empty text.
    size_t start = 0;
    for (;;) {
        const size_t bar = content.find('|', start);
        if (content.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start) == text)
            return true;
        if (bar == std::string_view::npos)
            return false;
        start = bar + 1;
    }
}

} // namespace

bool KyvRegisterTracking::On() const {
    return options_.registerTracking;
}

void KyvRegisterTracking::InvalidateRegisters() {
    for (int r = 0; r < RegisterTable::Count; ++r) {
        // With tracking off the registers become "?" and not reusable, whereas Reset leaves the
        // table untouched in that case.
        if (On())
            table_.Set(r, std::string(), true);
        else
            table_.Clobber(r);
    }
}

void KyvRegisterTracking::Reset() {
    if (!On())
        return;
    for (int r = 0; r < RegisterTable::Count; ++r)
        table_.Set(r, std::string(), true);
}

int KyvRegisterTracking::FindFreeRegister() {
    if (!On())
        return -1;
    // An empty register is preferred, from R7 down, so that known values survive. Nothing is
    // reserved: until the caller records a content, the next call returns the same register.
    for (int r = 7; r >= 0; --r)
        if (table_.content[static_cast<size_t>(r)].empty())
            return r;
    for (int r = 7; r >= 0; --r) {
        if (table_.reusable[static_cast<size_t>(r)]) {
            // The old value is forgotten here because the caller is about to overwrite it. The
            // reusable flag stays set.
            table_.content[static_cast<size_t>(r)].clear();
            return r;
        }
    }
    return -1;
}

int KyvRegisterTracking::FindFreeBaseRegister() {
    if (!On())
        return -1;
    // Same order of choice as FindFreeRegister, but limited to R3 down to R1, the registers
    // FindBaseRegister searches.
    for (int r = 3; r >= 1; --r)
        if (table_.content[static_cast<size_t>(r)].empty())
            return r;
    for (int r = 3; r >= 1; --r) {
        if (table_.reusable[static_cast<size_t>(r)]) {
            table_.content[static_cast<size_t>(r)].clear();
            return r;
        }
    }
    return -1;
}

int KyvRegisterTracking::FindRegisterHolding(int first, std::string_view text) const {
    if (!On() || first > 7)
        return -1;
    // A negative first starts at R0. A caller can continue after a hit by passing that register
    // plus one; after R7 this gives 8, which ends the search with -1.
    for (int r = first < 0 ? 0 : first; r <= 7; ++r)
        if (ContentHolds(table_.content[static_cast<size_t>(r)], text))
            return r;
    return -1;
}

void KyvRegisterTracking::AddRegisterAlias(int reg, std::string_view text) {
    if (!On() || reg < 0 || reg > 7)
        return;
    std::string& content = table_.content[static_cast<size_t>(reg)];
    // An unknown value is replaced rather than extended, since "?" must stand alone to be
    // recognised. "BP+4" with alias "x" becomes "BP+4|x", while "?" becomes just "x". The reusable
    // flag does not change.
    if (content.empty() || content == "?")
        content.assign(text);
    else
        content += "|" + std::string(text);
}

int KyvRegisterTracking::FindBaseRegister(const KyvSourceLocation& at, std::string_view frameAddress, int32_t& delta) {
    if (!On())
        return -1;
    delta = 0;
    for (int r = 3; r >= 1; --r)
        if (table_.content[static_cast<size_t>(r)] == frameAddress)
            return r;
    int32_t displacement = 0;
    uint32_t kind = 0;
    // The text after the first two characters is the displacement, so "BP+20" evaluates "+20";
    // plain "BP" keeps 0.
    if (frameAddress != "BP" &&
        (frameAddress.size() < 2 || !values_.Evaluate(at, frameAddress.substr(2), displacement, kind)))
        return -1;
    for (int r = 3; r >= 1; --r) {
        const std::string& content = table_.content[static_cast<size_t>(r)];
        if (content.size() < 2 || content.compare(0, 2, "BP") != 0)
            continue;
        int32_t offset = 0;
        if (content != "BP" && !values_.Evaluate(at, std::string_view(content).substr(2), offset, kind))
            continue;
        // Subtracting as unsigned avoids signed overflow. For "BP+20" with R2 holding "BP+8", the
        // difference is 12, so R2 is returned with delta 12; for "BP+24" it would be 16 and R2 is
        // passed over.
        const int32_t difference =
            static_cast<int32_t>(static_cast<uint32_t>(displacement) - static_cast<uint32_t>(offset));
        if (difference < 16) {
            delta = difference;
            return r;
        }
    }
    return -1;
}

int KyvRegisterTracking::RegisterNumber(const KyvSourceLocation& at, std::string_view text) {
    static constexpr std::string_view ByteNames[] = {"R4L", "R4H", "R5L", "R5H", "R6L", "R6H", "R7L", "R7H"};
    for (size_t i = 0; i < std::size(ByteNames); ++i)
        if (text == ByteNames[i])
            return 4 + static_cast<int>(i / 2);
    // Other texts are source text and must be scanned before they can be evaluated. The result -1
    // can go straight to Clobber, which ignores it.
    std::string scanned;
    values_.Scan(scanned, text);
    int32_t value = 0;
    uint32_t kind = 0;
    if (scanned.empty() || !values_.Evaluate(at, std::string_view(scanned), value, kind))
        return -1;
    return value >= 0 && value <= 7 ? value : -1;
}

bool KyvRegisterTracking::IsRegisterOperandValue(const KyvSourceLocation& at, std::string_view text) {
    int32_t value = 0;
    uint32_t kind = 0;
    if (text.empty() || !values_.Evaluate(at, text, value, kind))
        return false;
    // The cast turns negative values into large ones, so one comparison checks both ends. Unlike
    // RegisterNumber, this expects text that is already scanned.
    return static_cast<uint32_t>(value) <= 7;
}

void KyvRegisterTracking::TrackClobbers(const KyvSourceLocation& at, const PreprocessStatement& statement) {
    if (!On())
        return;
    const std::string& operand1 = statement.operands[0];
    const std::string& operand2 = statement.operands[1];
    // Contents may be addresses relative to BP, which a statement naming BP can make stale.
    // Clobber would not do here: it would also take registers that are free or reusable out of
    // use.
    if (StrEqualNoCase(operand1, "BP") || StrEqualNoCase(operand2, "BP")) {
        for (int r = 0; r < RegisterTable::Count; ++r) {
            std::string& content = table_.content[static_cast<size_t>(r)];
            if (table_.reusable[static_cast<size_t>(r)])
                content.clear();
            else if (!content.empty())
                content = "?";
        }
    }
    // Which register the increment changes is not worked out, so all eight become unknown.
    if (operand2.size() >= 2 && operand2.compare(operand2.size() - 2, 2, "++") == 0)
        for (int r = 0; r < RegisterTable::Count; ++r)
            table_.Clobber(r);

    const auto forms = Asm16InstructionForms(keywords_, statement.operation);
    // The BP and "++" checks above apply even to an operation that is no instruction; the rest
    // needs an id.
    if (forms.empty())
        return;
    const uint32_t id = forms[0]->id;
    if (WritesFirstOperand(id)) {
        table_.Clobber(RegisterNumber(at, operand1));
    } else if (id == Id::STW) {
        table_.Clobber(RegisterNumber(at, operand2));
    } else if (id == Id::STBI || id == Id::STWI) {
        // The destination of these stores is not resolved to a register, so nothing known about
        // any of them is kept.
        for (int r = 0; r < RegisterTable::Count; ++r)
            table_.Clobber(r);
    } else if (id == Id::MUL || id == Id::UMUL || id == Id::RDFIFO) {
        table_.Clobber(7);
    } else if (id == Id::RDQOR || id == Id::RDSP) {
        table_.Clobber(5);
        table_.Clobber(6);
    }
}

} // namespace qor

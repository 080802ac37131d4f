// The two passes over plain Wyx statements: labels and instructions. Pass 1 gives every label
// the address of its statement and counts one word per instruction; pass 2 checks each label
// against pass 1, encodes each instruction into its word, emits it and lists the line.
#include "asm/CAsm24.h"

#include "asm/WyxLexer.h"
#include "asm/WyxLineMarker.h"
#include "asm/WyxOperandEncoder.h"
#include "asm/WyxStatementFields.h"
#include "common/Numbers.h"

namespace qor {
namespace {

constexpr int MaxOperands = 6;

struct Statement {
    std::string label;
    std::string opcode;
    std::vector<std::string> operands;
    int operandCount = 0;
};

bool IsDirectiveText(const std::string& text)
{
    return !text.empty() && (text.front() == '$' || text.front() == '%');
}

} // namespace

void CAsm24::Pass1Line(int32_t lineIndex)
{
    const std::string& line = lines_[static_cast<size_t>(lineIndex)];
    const std::string file = GetMarkerItem(line, 'F');
    if (!file.empty()) currentFile_ = file;

    const std::string text = PrepareLine(*this, line, false);
    if (text.empty() || IsDirectiveText(text)) return;
    Statement s;
    s.operandCount = SplitStatement(text, s.label, s.opcode, s.operands, MaxOperands);

    if (!s.label.empty()) {
        // A label alone on its line may end in ':'; before a statement it is taken as written.
        if (s.opcode.empty() && s.label.back() == ':') s.label.pop_back();
        if (s.label.empty()) ReportMessage("Illegal label, ignored", 1);
        else DefineSymbol(s.label, state.locationCounter, 0, false);
    }
    if (s.opcode.empty()) return;

    state.locationCounter = static_cast<int32_t>(static_cast<uint32_t>(state.locationCounter) + 1u);
    statementEnd_ = state.locationCounter;
    SetDollar(state.locationCounter);
}

void CAsm24::Pass2Line(int32_t lineIndex)
{
    // A copy: the reporters append to the line while it is assembled.
    const std::string line = lines_[static_cast<size_t>(lineIndex)];
    const std::string file = GetMarkerItem(line, 'F');
    if (!file.empty()) currentFile_ = file;

    const std::string text = PrepareLine(*this, line, false);
    if (text.empty() || IsDirectiveText(text)) {
        ListLine("\t\t\t" + line, -1);
        return;
    }
    Statement s;
    s.operandCount = SplitStatement(text, s.label, s.opcode, s.operands, MaxOperands);
    const int32_t address = state.locationCounter;
    const std::string addressText = HexString3(static_cast<uint32_t>(address));

    if (s.opcode.empty()) {
        ListLine(addressText + "\t\t\t" + line, address);
        return;
    }
    if (!s.label.empty()) {
        WyxValue value;
        if (LookupSymbol(s.label, value) && static_cast<int32_t>(value.value.ToFixedWord(0)) != address)
            ReportError("Phase error between passes");
    }

    state.ClearPendingRelocation();
    const uint32_t word = EncodeInstruction(*this, instructions_, s.opcode, s.operands, s.operandCount);
    EmitWord(address, word, state.pendingRelocationName, state.pendingRelocationClass, false);
    ListLine(addressText + "\t" + HexString6(word) + "\t" + line, address);

    state.locationCounter = static_cast<int32_t>(static_cast<uint32_t>(address) + 1u);
    statementEnd_ = state.locationCounter;
    SetDollar(state.locationCounter);
}

} // namespace qor

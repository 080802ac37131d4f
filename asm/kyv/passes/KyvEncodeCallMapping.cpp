// The decorated names of calls through an LFUNC wrapper. A call F(R4=X,R5:R6=Y{R1-R3}) names
// the registers that carry arguments and, in braces, the registers the callee must keep; the
// wrapper the linker finds for it is _F$R4R5R6$R1R2R3, the same name EXTRN declares for a
// prototype and the wrapper generator builds.
#include "asm/kyv/passes/KyvEncode.h"

#include "asm/kyv/front/Asm16Options.h"
#include "common/AsmSourcefile.h"
#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <vector>

namespace qor {
namespace {

bool IsRegisterDigit(char c) {
    return c >= '0' && c <= '7';
}

// Each argument's registers are those written before its first '='.
void AppendArgumentRegisters(std::string_view argument, std::string& name) {
    const size_t equals = argument.find('=');
    const std::string_view head = argument.substr(0, equals);
    for (size_t i = 0; i + 1 < head.size(); ++i)
        if (head[i] == 'R' && IsRegisterDigit(head[i + 1])) {
            name += 'R';
            name += head[i + 1];
        }
}

// Items Rn and ranges Rm-Rn of the saved-register part; the operator byte of a comma between
// items is skipped. The minus of a range may have been lexed as an operator byte too.
void AppendSavedRegisters(std::string_view saved, std::string& name) {
    size_t i = 0;
    while (i < saved.size()) {
        if (saved[i] == 'R' && i + 1 < saved.size() && IsRegisterDigit(saved[i + 1])) {
            const int first = saved[i + 1] - '0';
            i += 2;
            const bool range = i + 2 < saved.size() &&
                               (saved[i] == '-' || static_cast<unsigned char>(saved[i]) == OpUnaryMinus) &&
                               saved[i + 1] == 'R' && IsRegisterDigit(saved[i + 2]);
            if (range && saved[i + 2] - '0' > first) {
                const int last = saved[i + 2] - '0';
                for (int r = first; r <= last; ++r) {
                    name += 'R';
                    name += static_cast<char>('0' + r);
                }
                i += 3;
            } else {
                name += 'R';
                name += static_cast<char>('0' + first);
            }
            continue;
        }
        ++i;
    }
}

} // namespace

bool MapCallOperand(std::string_view operand, CallMapping& mapping) {
    const size_t open = operand.find(static_cast<char>(OpCallOpen));
    if (open == std::string_view::npos || open == 0 || operand.size() < 2 ||
        static_cast<unsigned char>(operand.back()) != OpCallClose)
        return false;
    const std::string_view callee = operand.substr(0, open);
    std::string arguments(operand.substr(open + 1, operand.size() - open - 2));

    mapping.wrapperName = "_" + std::string(callee);
    std::string shown;
    if (!arguments.empty()) {
        arguments = UpperCopy(arguments);
        std::string saved;
        bool hasSaved = false;
        const size_t brace = arguments.find('{');
        if (brace != std::string::npos) {
            const size_t close = arguments.find('}', brace + 1);
            if (close != std::string::npos) {
                saved = arguments.substr(brace + 1, close - brace - 1);
                hasSaved = true;
                arguments.resize(brace);
            }
        }
        std::vector<std::string> list;
        size_t start = 0;
        for (;;) {
            const size_t comma = arguments.find(static_cast<char>(OpCallComma), start);
            list.push_back(arguments.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        mapping.wrapperName += '$';
        for (const std::string& argument : list)
            AppendArgumentRegisters(argument, mapping.wrapperName);
        mapping.wrapperName += '$';
        AppendSavedRegisters(saved, mapping.wrapperName);

        for (size_t i = 0; i < list.size(); ++i)
            shown += (i ? "," : "") + list[i];
        if (hasSaved)
            shown += "{" + saved + "}";
        DecodeLineText(shown, DecodeOptionsAsm16(true));
    }
    std::string callText(callee);
    mapping.comment = "; Mapping " + callText + "(" + shown + ") to " + mapping.wrapperName;
    return true;
}

} // namespace qor

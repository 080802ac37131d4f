// Inside an XFUNC the names of its parameters and locals stand for their stack offsets: pass 2
// writes the offsets into the operands before they are matched, as BP+offset in the operands of
// the stack forms (LXS, STXS, DLXS, DSTXS).
#include "asm/kyv/passes/KyvEncoder.h"

#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvPreprocess.h"
#include "asm/kyv/front/KyvWordEmitter.h"
#include "common/AsmSourcefile.h"
#include "common/Numbers.h"
#include "common/OperatorBytes.h"

#include <algorithm>

namespace qor {
namespace {

bool IsTokenSeparator(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::string_view("()[]:+-&|^><=#").find(c) != std::string_view::npos || (u >= OpShiftLeft && u <= OpArrow);
}

// Replaces every token of text equal to name; true when one was replaced.
bool ReplaceToken(std::string& text, const std::string& name, const std::string& replacement) {
    bool replaced = false;
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsTokenSeparator(text[end]))
            ++end;
        const std::string_view token = std::string_view(text).substr(start, end - start);
        if (!token.empty() && token == name) {
            out += replacement;
            replaced = true;
        } else {
            out += token;
        }
        if (end < text.size())
            out += text[end];
        start = end + 1;
    }
    if (replaced)
        text = std::move(out);
    return replaced;
}

} // namespace

void KyvEncoder::SubstituteLocals(bool stackForm, std::string* operands) {
    const LocalVariableTable& locals = locals_;
    const size_t count = std::min(locals.names.size(), locals.offsets.size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t offset = locals.offsets[i];
        const std::string replacement =
            stackForm ? "BP" + std::string(offset >= 0 ? "+" : "") + IntToString(offset) : IntToString(offset);
        for (int n = 0; n < 3; ++n)
            ReplaceToken(operands[n], locals.names[i], replacement);
        const size_t doubled = operands[1].find("BP+BP+");
        if (doubled != std::string::npos)
            operands[1].replace(doubled, 6, "BP+");
    }
}

} // namespace qor

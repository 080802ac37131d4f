// A Wyx assembler link for tests: collects reported messages and evaluates operands as
// literals or as names from a small symbol map.
#pragma once
#include "asm/WyxAssemblerLink.h"
#include "asm/WyxLiterals.h"

#include <map>
#include <string>
#include <vector>

namespace qor {

class WyxTestLink : public WyxAssemblerLink {
public:
    void ReportError(const std::string& message) override { errors.push_back(message); }
    void ReportWarning(const std::string& message, int level) override
    {
        warnings.push_back(std::to_string(level) + " " + message);
    }
    bool EvaluateExpression(std::string_view text, WyxValue& result) override
    {
        state.ClearPendingRelocation();
        if (TextToValue(text, result, &state.pendingMessage)) return true;
        const auto it = symbols.find(std::string(text));
        if (it == symbols.end()) {
            state.pendingMessage = std::string(text) + ": Undefined symbol";
            return false;
        }
        result = it->second;
        if (result.relocationClass < 0) {
            state.pendingRelocationName = text;
            state.pendingRelocationClass = result.relocationClass;
        }
        return true;
    }

    std::map<std::string, WyxValue> symbols;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

} // namespace qor

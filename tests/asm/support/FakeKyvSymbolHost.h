// A symbol host for the Kyv front end tried without an assembler: it keeps the reports and the
// externals, evaluates a decimal number or a name of its table, and knows one Wyx program
// symbol, PROG:ENTRY.
#pragma once
#include "asm/base/SymbolRecord.h"
#include "asm/kyv/front/KyvSymbolHost.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Evaluates a decimal number or a known name; anything else does not evaluate.
class FakeKyvSymbolHost : public KyvSymbolHost {
public:
    void ReportError(const KyvSourceLocation& at, const std::string& message) override {
        errors.push_back(message);
        errorLines.push_back(at.lineIndex);
    }
    bool EvaluateExpression(const KyvSourceLocation& at, const std::string& text, AsmValue& result,
                            uint32_t& flags) override {
        int32_t value = 0;
        if (!EvaluateValue(at, text, value, flags))
            return false;
        result = AsmValue::FromInt(value);
        return true;
    }
    bool EvaluateValue(const KyvSourceLocation& at, std::string_view text, int32_t& value, uint32_t& flags) override {
        ++evaluations;
        evaluatedAt.push_back(at.lineIndex);
        const auto known = values.find(std::string(text));
        if (known != values.end()) {
            value = known->second;
            flags = SymbolFlag::Absolute;
            return true;
        }
        if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        value = std::stoi(std::string(text));
        flags = SymbolFlag::Absolute;
        return true;
    }
    bool LookupProgramSymbol(std::string_view name, uint32_t* value, uint32_t* flags, bool& found) override {
        found = name == "PROG:ENTRY";
        if (found) {
            *value = 0x123;
            *flags = 0x80030000u;
        }
        return true;
    }
    uint32_t CodeChecksum() override { return 0xBEEF; }
    void DeclareExternal(std::string_view name) override { externals.emplace_back(name); }

    std::vector<std::string> errors;
    // The line index each error and each evaluation was made for.
    std::vector<int32_t> errorLines;
    std::vector<int32_t> evaluatedAt;
    std::vector<std::string> externals;
    std::map<std::string, int32_t> values;
    int evaluations = 0;
};

} // namespace qor

// A Wyx assembler link for tests: collects reported messages, evaluates with the real
// evaluator and looks names up in a small symbol map.
#pragma once
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxExpressionEvaluator.h"
#include "asm/wyx/front/WyxLineMarker.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qor {

// The text with control bytes and bytes 0x7F-0xFF as \xHH, for test names and messages.
inline std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

// A statement text with the line marker of its items, as the preprocessor hands it to the passes.
inline std::string Marked(const char* text, const char* items) {
    return std::string(text) + std::string(LineMarkerStart) + items;
}

class WyxTestLink : public WyxAssemblerLink {
public:
    void ReportError(const WyxSourceLocation& at, const std::string& message) override {
        errors.push_back(message);
        errorLines.push_back(at.lineIndex);
    }
    void ReportWarning(const WyxSourceLocation&, const std::string& message, int level) override {
        warnings.push_back(std::to_string(level) + " " + message);
    }
    bool EvaluateExpression(const WyxSourceLocation& at, std::string_view text, WyxValue& result) override {
        return WyxExpressionEvaluator(*this, *this, state, at).EvaluateExpression(text, result);
    }
    bool LookupSymbol(const WyxSourceLocation&, std::string_view name, WyxValue& value) override {
        const auto it = symbols.find(std::string(name));
        if (it == symbols.end())
            return false;
        value = it->second;
        return true;
    }

    std::map<std::string, WyxValue> symbols;
    std::vector<std::string> errors;
    // The line index of the statement each error was reported for.
    std::vector<int32_t> errorLines;
    std::vector<std::string> warnings;
};

} // namespace qor

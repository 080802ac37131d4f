// A formula of the expression language compiled once and evaluated many times, as the table
// helper (one variable "x", any case) and the float helper (no variable) use it. Compile errors
// are not reported: an invalid formula only says so.
#pragma once
#include <optional>
#include <string>

namespace qor {

class Formula {
public:
    // withX: the formula may use the variable x.
    explicit Formula(bool withX) : withX_(withX) {}
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    // False, and the formula invalid, for an empty text or one that does not compile.
    bool Compile(const std::string& text);
    bool Valid() const { return valid_; }
    const std::string& Text() const { return text_; }
    // The value at x (x is ignored without the variable); NaN when invalid.
    double Evaluate(double x) const;

private:
    bool withX_;
    bool valid_ = false;
    std::string text_;
    unsigned char code_[1000] = {};
    double constants_[50] = {};
    const unsigned char* block_ = nullptr;
    int blockSize_ = 0;
};

// The value of a formula without variables; none when it is empty or does not compile.
std::optional<double> EvaluateConstantFormula(const std::string& text);

} // namespace qor

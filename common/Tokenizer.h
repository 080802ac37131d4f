// Splitting a text at a set of delimiter characters, with the token read as a number or a
// truth value on request. The editor uses it for the '|'-separated extension lists of its
// language table.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

class CTokenizer {
public:
    CTokenizer() = default;
    CTokenizer(std::string text, std::string delimiters);
    virtual ~CTokenizer() = default;

    // The characters up to the next delimiter; the delimiter is consumed. Two delimiters in a
    // row give an empty token; at the end of the text the token is empty.
    virtual std::string NextToken();
    // At the end of the text `fallback`. Unquoted: as NextToken. Quoted: the characters between
    // the next pair of double quotes, and one delimiter directly after the closing quote.
    virtual std::string NextString(bool quoted, const std::string& fallback);
    // The next token read as a decimal integer or a floating-point number (leading blanks and a
    // sign allowed, trailing characters ignored); `fallback` when it does not start with one.
    // An integer beyond the type's range gives the nearest value of the type.
    virtual int NextInt(int fallback);
    virtual long NextLong(long fallback);
    virtual float NextFloat(float fallback);
    virtual double NextDouble(double fallback);
    // A number gives true unless it is 0; "true" and "false" in any case; else `fallback`.
    virtual bool NextBool(bool fallback);
    virtual bool HasMore() const;
    virtual void SetDelimiters(std::string delimiters);
    virtual void SetText(std::string text);

private:
    bool IsDelimiter(char c) const;

    std::string text_;
    std::string delimiters_;
    std::size_t position_ = 0;
};

} // namespace qor

// The numbers are read without the C library's locale-dependent scanners, so that a decimal
// comma in the user's locale never changes what a configuration text means.
#include "common/Tokenizer.h"
#include "common/TextHelpers.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace qor {
namespace {

// Leading blanks, an optional sign and decimal digits, clamped to [low, high].
std::optional<std::int64_t> ReadInteger(std::string_view token, std::int64_t low, std::int64_t high) {
    std::size_t i = 0;
    while (i < token.size() && IsAsciiSpace(token[i]))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    if (i >= token.size() || token[i] < '0' || token[i] > '9')
        return std::nullopt;
    // Accumulate the magnitude with a ceiling so that no digit string can overflow.
    const std::uint64_t ceiling =
        negative ? static_cast<std::uint64_t>(-(low + 1)) + 1 : static_cast<std::uint64_t>(high);
    std::uint64_t magnitude = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(token[i] - '0');
        if (magnitude > (ceiling - digit) / 10)
            magnitude = ceiling;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    if (magnitude == 0)
        return 0;
    return -static_cast<std::int64_t>(magnitude - 1) - 1;
}

// For a number out of range: a negative exponent, or without exponent a first significant
// digit after the point, means it is too small rather than too large.
bool IsTinyNumber(std::string_view number) {
    const std::size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos)
        return exponent + 1 < number.size() && number[exponent + 1] == '-';
    bool afterPoint = false;
    for (char c : number) {
        if (c == '.')
            afterPoint = true;
        else if (c >= '1' && c <= '9')
            return afterPoint;
    }
    return false;
}

template <typename Float>
std::optional<Float> ReadFloat(std::string_view token) {
    std::size_t i = 0;
    while (i < token.size() && IsAsciiSpace(token[i]))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    // from_chars takes no '+' and would accept a second sign after ours.
    if (i >= token.size() || token[i] == '+' || token[i] == '-')
        return std::nullopt;
    Float value{};
    const char* first = token.data() + i;
    const char* last = token.data() + token.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ptr == first)
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // What the C scanners give: zero for a value too small, infinity for one too large.
        value = IsTinyNumber(std::string_view(first, static_cast<std::size_t>(result.ptr - first)))
                    ? Float(0)
                    : std::numeric_limits<Float>::infinity();
    }
    return negative ? -value : value;
}

} // namespace

CTokenizer::CTokenizer(std::string text, std::string delimiters)
    : text_(std::move(text)), delimiters_(std::move(delimiters)) {}

bool CTokenizer::IsDelimiter(char c) const {
    return delimiters_.find(c) != std::string::npos;
}

std::string CTokenizer::NextToken() {
    const std::size_t start = position_;
    while (position_ < text_.size() && !IsDelimiter(text_[position_]))
        ++position_;
    std::string token = text_.substr(start, position_ - start);
    if (position_ < text_.size())
        ++position_;
    return token;
}

std::string CTokenizer::NextString(bool quoted, const std::string& fallback) {
    if (!HasMore())
        return fallback;
    if (!quoted)
        return NextToken();
    const std::size_t open = text_.find('"', position_);
    if (open == std::string::npos) {
        position_ = text_.size();
        return fallback;
    }
    const std::size_t close = text_.find('"', open + 1);
    if (close == std::string::npos) {
        position_ = text_.size();
        return text_.substr(open + 1);
    }
    position_ = close + 1;
    if (position_ < text_.size() && IsDelimiter(text_[position_]))
        ++position_;
    return text_.substr(open + 1, close - open - 1);
}

int CTokenizer::NextInt(int fallback) {
    if (!HasMore())
        return fallback;
    const auto value = ReadInteger(NextToken(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return value ? static_cast<int>(*value) : fallback;
}

long CTokenizer::NextLong(long fallback) {
    if (!HasMore())
        return fallback;
    const auto value = ReadInteger(NextToken(), std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
    return value ? static_cast<long>(*value) : fallback;
}

float CTokenizer::NextFloat(float fallback) {
    if (!HasMore())
        return fallback;
    return ReadFloat<float>(NextToken()).value_or(fallback);
}

double CTokenizer::NextDouble(double fallback) {
    if (!HasMore())
        return fallback;
    return ReadFloat<double>(NextToken()).value_or(fallback);
}

bool CTokenizer::NextBool(bool fallback) {
    if (!HasMore())
        return fallback;
    const std::string token = NextToken();
    if (const auto value = ReadInteger(token, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return *value != 0;
    if (StrEqualNoCase(token, "true"))
        return true;
    if (StrEqualNoCase(token, "false"))
        return false;
    return fallback;
}

bool CTokenizer::HasMore() const {
    return position_ < text_.size();
}

void CTokenizer::SetDelimiters(std::string delimiters) {
    delimiters_ = std::move(delimiters);
}

void CTokenizer::SetText(std::string text) {
    text_ = std::move(text);
    position_ = 0;
}

} // namespace qor

// The counted-text half of rxString: construction, assignment and the digit rewriting that the
// compiler uses to count down {n,m} repetitions in its copy of the pattern.
#include "common/RegExpText.h"

#include <climits>
#include <cstring>

namespace qor {

namespace {

// Bytes up to the first zero byte, at most length of them; -1 means up to the terminating zero.
int resolveLength(const char* text, int length) {
    if (!text)
        return 0;
    if (length == -1) {
        size_t n = std::strlen(text);
        return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    }
    return length;
}

// strncpy into a field of length bytes: the bytes before the first zero, zeros for the rest.
void copyField(char* field, const char* text, int length) {
    int i = 0;
    for (; i < length && text[i] != '\0'; ++i)
        field[i] = text[i];
    for (; i < length; ++i)
        field[i] = '\0';
}

} // namespace

rxString::rxString() = default;

rxString::rxString(const rxString& other) {
    Set(other.getText(), other.length_);
}

rxString::rxString(const char* text) {
    Set(text, -1);
}

rxString::rxString(const char* text, int length) {
    Set(text, length);
}

rxString::~rxString() = default;

rxString& rxString::operator=(const rxString& other) {
    if (this != &other) {
        // Copy through a temporary: other's text is read as a C string up to its length.
        std::string copy = other.text_;
        Set(copy.c_str(), other.length_);
    }
    return *this;
}

rxString& rxString::operator=(const char* text) {
    Set(text, -1);
    return *this;
}

rxString& rxString::operator+=(const rxString& other) {
    std::string copy = other.text_;
    Cat(copy.c_str(), other.length_);
    return *this;
}

rxString& rxString::operator+=(const char* text) {
    Cat(text, -1);
    return *this;
}

void rxString::dropSkip() {
    skip_.clear();
    skip_.shrink_to_fit();
    fold_ = false;
    rare_ = 0;
    rareOffset_ = 0;
}

void rxString::Set(const char* text, int length) {
    dropSkip();
    length = resolveLength(text, length);
    if (length < 1) {
        Clear();
        return;
    }
    text_.assign(static_cast<size_t>(length), '\0');
    copyField(text_.data(), text, length);
    length_ = length;
}

void rxString::Cat(const char* text, int length) {
    dropSkip();
    length = resolveLength(text, length);
    if (length < 1)
        return;
    if (length > INT_MAX - length_)
        return; // the sum cannot be counted; the text stays as it was
    size_t old = text_.size();
    text_.resize(old + static_cast<size_t>(length));
    copyField(text_.data() + old, text, length);
    length_ += length;
}

void rxString::Clear() {
    dropSkip();
    text_.clear();
    length_ = 0;
}

char& rxString::operator[](int index) {
    if (index < 0 || index >= length_) {
        scratch_ = '\0';
        return scratch_;
    }
    return text_[static_cast<size_t>(index)];
}

char rxString::operator[](int index) const {
    if (index < 0 || index >= length_)
        return '\0';
    return text_[static_cast<size_t>(index)];
}

bool rxString::setNumber(char* fieldStart, int fieldLength, unsigned value) {
    if (!fieldStart || fieldLength < 1 || length_ < 1)
        return false;
    auto first = reinterpret_cast<uintptr_t>(text_.data());
    auto start = reinterpret_cast<uintptr_t>(fieldStart);
    if (start < first || start - first > static_cast<uintptr_t>(length_) ||
        static_cast<uintptr_t>(fieldLength) > static_cast<uintptr_t>(length_) - (start - first))
        return false;
    dropSkip();
    for (int i = fieldLength - 1; i >= 0; --i) {
        fieldStart[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return true;
}

bool rxString::setNumber(unsigned char* fieldStart, int fieldLength, unsigned value) {
    return setNumber(reinterpret_cast<char*>(fieldStart), fieldLength, value);
}

} // namespace qor

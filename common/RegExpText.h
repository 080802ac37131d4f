// rxString: the regular-expression engine's own counted text. Besides holding the start and must
// texts of a compiled program and the pattern copy that the compiler rewrites, it carries an
// optional skip table for a Boyer-Moore-Horspool search, so that a program can find its literal
// texts in a long subject without trying the matcher at every position.
#pragma once
#include "common/Export.h"

#include <cstdint>
#include <string>

namespace qor {

class QOR_EXPORT rxString {
public:
    rxString();
    rxString(const rxString& other);
    explicit rxString(const char* text);
    rxString(const char* text, int length);
    ~rxString();

    rxString& operator=(const rxString& other);
    rxString& operator=(const char* text);
    rxString& operator+=(const rxString& other);
    rxString& operator+=(const char* text);

    // Copies at most length bytes (-1: up to the terminating zero), stopping at a zero byte and
    // filling the rest of the field with zeros, like strncpy. Every change drops the skip table.
    void Set(const char* text, int length);
    void Cat(const char* text, int length);
    void Clear();

    int getLen() const { return length_; }
    const char* getText() const { return text_.c_str(); }
    const unsigned char* getBytes() const { return reinterpret_cast<const unsigned char*>(text_.c_str()); }
    // An index outside the text gives a scratch byte, so that a stray index never reaches memory
    // the text does not own.
    char& operator[](int index);
    char operator[](int index) const;

    bool haveFBM() const { return !skip_.empty(); }
    bool isFold() const { return fold_; }
    bool isTail() const { return tail_; }
    void setTail(bool tail) { tail_ = tail; }
    // The skip entry of one byte value (the distance from the end of its last occurrence), or
    // -1 without a skip table.
    int getSkip(unsigned char byte) const;
    unsigned char getRareByte() const { return rare_; }
    int getRareOffset() const { return rareOffset_; }

    // Writes the decimal digits of value right-aligned into the field, with leading zeros;
    // false (and nothing written) when the field does not lie inside the text.
    bool setNumber(char* fieldStart, int fieldLength, unsigned value);
    bool setNumber(unsigned char* fieldStart, int fieldLength, unsigned value);

    void FbmCompile(bool fold);
    const char* FbmInstr(const char* begin, const char* end) const;
    const char* FbmInstr(const rxString& in) const;
    const char* ninstr(const char* begin, const char* end) const;

private:
    void dropSkip();
    const char* searchSkip(const char* begin, const char* end) const;

    std::string text_; // always zero-terminated by std::string
    bool fold_ = false;
    bool tail_ = false;
    std::string skip_; // 258 entries once built; empty without a table
    unsigned char rare_ = 0;
    int rareOffset_ = 0;
    int length_ = 0;
    char scratch_ = 0;
};

} // namespace qor

// RegExpProgram: a compiled regular expression. The byte program is a chain of nodes (opcode,
// 16-bit big-endian next offset, operand) that the backtracking matcher walks; the search hints
// beside it (start text, must text, start class, anchoring) let a search skip positions where no
// match can begin. A program is made by RegExp::Compile and only read while matching, so several
// RegExpResult objects may share one.
#pragma once
#include "common/Export.h"
#include "common/RegExpText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Node opcodes of the byte program.
enum RegExpOp : uint8_t {
    RX_END = 0,     // success
    RX_BOL = 1,     // start of a line
    RX_EOL = 2,     // end of the text or before a final line feed
    RX_ANY = 3,     // any byte but a line feed
    RX_ANYOF = 4,   // 32-byte bitmap, a set bit excludes the byte
    RX_CURLY = 5,   // 16-bit minimum, 16-bit maximum (0 = no limit), then the item node
    RX_BRANCH = 6,  // one alternative; the operand is its first node
    RX_BACK = 7,    // empty; the next offset points backwards
    RX_EXACTLY = 8, // length byte, the characters, a zero byte
    RX_NOTHING = 9, // empty
    RX_STAR = 10,   // item node follows
    RX_PLUS = 11,   // item node follows
    RX_ALNUM = 12,
    RX_NALNUM = 13,
    RX_BOUND = 14,
    RX_NBOUND = 15,
    RX_SPACE = 16,
    RX_NSPACE = 17,
    RX_DIGIT = 18,
    RX_NDIGIT = 19,
    RX_REF = 20,   // 16-bit group number
    RX_OPEN = 21,  // 16-bit group number
    RX_CLOSE = 22, // 16-bit group number
};

inline constexpr uint8_t RegExpMagic = 156;
inline constexpr size_t RegExpNodeHead = 3;    // opcode and next offset
inline constexpr size_t RegExpMaxCode = 32766; // largest byte program

class QOR_EXPORT RegExpProgram {
public:
    // The code holds codeSize bytes, all zero until the compiler writes them.
    RegExpProgram(int parens, bool ignoreCase, size_t codeSize = 1);
    ~RegExpProgram();
    // A program is never copied: its start class points into its own code.
    RegExpProgram(const RegExpProgram&) = delete;
    RegExpProgram& operator=(const RegExpProgram&) = delete;

    const uint8_t* getCode() const { return code_.data(); }
    uint8_t* getWriteableCodePointer() { return code_.data(); }
    size_t getCodeSize() const { return code_.size(); }

    const rxString& getStart() const { return start_; }
    const rxString& getMust() const { return must_; }
    const uint8_t* getClass() const;
    bool isAnch() const { return anchored_; }
    bool isAnchPlus() const { return anchoredPlus_; }
    int32_t getBack() const { return back_; }
    void setBack(int32_t back) { back_ = back; }
    bool bIgnoreCase() const { return ignoreCase_; }
    int32_t getParens() const { return parens_; }

    void setStart(const char* text, int length);
    void setMust(const char* text, int length, bool endsAtEol, bool tail);
    // node must point into this program's code; anything else clears the class.
    void setClass(const uint8_t* node);
    void setAnch(bool anchored) { anchored_ = anchored; }
    void setAnchPlus(bool anchoredPlus) { anchoredPlus_ = anchoredPlus; }

    // A readable listing of the nodes and search hints, for debugging only.
    std::string Dump() const;

private:
    rxString start_;
    rxString must_;
    size_t startClass_ = 0; // code offset of the class node; 0 = none (offset 0 is the magic byte)
    bool anchored_ = false;
    bool anchoredPlus_ = false;
    bool ignoreCase_ = false;
    int32_t back_ = -1;
    int32_t parens_ = 0;
    std::vector<uint8_t> code_;
};

} // namespace qor

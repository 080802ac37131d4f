// The data shapes the stand-in compiler knows: the scalar words, arrays of one dimension and
// structures of such members, with their sizes in target words (the Kyv core addresses words)
// and the type codes the debug records carry ("I", "C", "L", "A[words:count]I", "S[tag]").
#pragma once
#include <map>
#include <string>
#include <vector>

namespace standin {

struct CType {
    std::string code;      // the debug record's type code
    int words = 0;         // 0: not a data type the stand-in knows
    std::string structTag; // set for a structure (or an array of them)
    int count = 0;         // elements of an array; 0 for a single object
    int elementWords = 0;  // an array element's size
};

struct CMember {
    std::string name;
    int offset = 0; // in words from the structure's start
    CType type;
};

struct CStruct {
    std::string tag;
    int words = 0;
    std::vector<CMember> members;
};

// A declaration "TYPE WORDS NAME[COUNT]" split into what it declares.
struct CDeclaration {
    std::string name;
    CType type;
    bool isExtern = false;
    bool hasInitialiser = false;
};

class CTypes {
public:
    // Reads "int x", "long y[3]", "struct point p" (no initialiser part); false when the type is
    // unknown, the name missing or the count no positive number.
    bool Declaration(const std::string& text, CDeclaration& declaration) const;

    // Takes "struct TAG { members }" in; false with a reason when a member is no declaration.
    bool DefineStruct(const std::string& text, std::string& problem);

    const CStruct* Struct(const std::string& tag) const;
    const std::vector<CStruct>& Structs() const { return structs_; }

private:
    std::vector<CStruct> structs_;
};

} // namespace standin

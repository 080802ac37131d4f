// Declarations and structure definitions of the stand-in compiler's small C subset.
#include "StandinTypes.h"

#include <cctype>
#include <set>
#include <sstream>

namespace standin {
namespace {

// The cast is needed because isalnum is undefined for negative char values.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The text as words: identifiers, numbers and single punctuation characters.
std::vector<std::string> Words(const std::string& text) {
    // "long y[3]" becomes long, y, [, 3 and ].
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (IsWordChar(text[i])) {
            size_t end = i;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            words.push_back(text.substr(i, end - i));
            i = end;
        } else {
            words.push_back(text.substr(i++, 1));
        }
    }
    return words;
}

// At most five digits keep std::stoi far from overflow; "0" is refused because an array needs an
// element.
bool IsCount(const std::string& word) {
    if (word.empty() || word.size() > 5)
        return false;
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return std::stoi(word) > 0;
}

CType Scalar(const std::string& code, int words) {
    CType type;
    type.code = code;
    type.words = words;
    return type;
}

} // namespace

// Reads from left to right: type words until one is unknown, then stars, the name, an optional
// [COUNT] and an optional "=". When it returns false, the declaration may be partly filled.
bool CTypes::Declaration(const std::string& text, CDeclaration& declaration) const {
    static const std::set<std::string> Ignored{"const", "static", "signed", "unsigned", "volatile", "register"};
    declaration = CDeclaration{};
    const std::vector<std::string> words = Words(text);
    CType type;
    size_t at = 0;
    for (; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word == "extern") {
            declaration.isExtern = true;
        } else if (Ignored.count(word)) {
            // A later word still overrides this: "unsigned long" ends as L with two words.
            if (type.code.empty() && word == "unsigned") // "unsigned" alone is an int
                type = Scalar("I", 1);
        } else if (word == "int" || word == "short") {
            // Keeps "long int" a long; without the test the int would shrink it to one word.
            if (type.code != "L")
                type = Scalar("I", 1);
        } else if (word == "char") {
            type = Scalar("C", 1);
        } else if (word == "long") {
            type = Scalar("L", 2);
        } else if (word == "struct" && at + 1 < words.size()) {
            // Only structures already taken in by DefineStruct are found, so a member that points
            // to its own structure is refused.
            const CStruct* found = Struct(words[++at]);
            if (found == nullptr)
                return false;
            type = Scalar("S[" + found->tag + "]", found->words);
            type.structTag = found->tag;
        } else {
            break;
        }
    }
    // Each star wraps the code and makes the size one word: "char **s" gives "ppC". The fresh
    // Scalar also drops structTag, so a pointer to a structure does not count as one.
    for (; at < words.size() && words[at] == "*"; ++at)
        type = Scalar("p" + type.code, 1);
    // Zero words means no type word was seen, as in "x = 1".
    if (type.words == 0 || at >= words.size() || !IsWordChar(words[at][0]))
        return false;
    declaration.name = words[at++];
    if (at + 2 < words.size() && words[at] == "[") {
        if (!IsCount(words[at + 1]) || words[at + 2] != "]")
            return false;
        const int count = std::stoi(words[at + 1]);
        type.count = count;
        // The element size must be saved before the multiplication. "long y[3]" gives elementWords
        // 2, words 6 and the code "A[6:3]L".
        type.elementWords = type.words;
        type.words *= count;
        type.code = "A[" + std::to_string(type.words) + ":" + std::to_string(count) + "]" + type.code;
        at += 3;
    }
    // Only an initialiser may follow, and its value is not examined. A second dimension or a
    // second name after a comma is refused.
    if (at < words.size()) {
        if (words[at] != "=")
            return false;
        declaration.hasInitialiser = true;
    }
    declaration.type = type;
    return true;
}

bool CTypes::DefineStruct(const std::string& text, std::string& problem) {
    const size_t open = text.find('{');
    const size_t close = text.rfind('}');
    // Without a brace, open is npos and this takes the whole text; the test below then rejects it.
    const std::vector<std::string> head = Words(text.substr(0, open));
    if (open == std::string::npos || close == std::string::npos || close < open || head.size() != 2) {
        problem = "structure definition expected";
        return false;
    }
    CStruct structure;
    structure.tag = head[1];
    std::istringstream members(text.substr(open + 1, close - open - 1));
    std::string member;
    while (std::getline(members, member, ';')) {
        if (member.find_first_not_of(" \t") == std::string::npos)
            continue;
        CDeclaration declaration;
        if (!Declaration(member, declaration) || declaration.hasInitialiser) {
            problem = "member declaration expected";
            return false;
        }
        // The words counted so far are the next member's offset, with no padding: "int a; long b;
        // int c;" gives offsets 0, 1 and 3 and a size of 4.
        structure.members.push_back(CMember{declaration.name, structure.words, declaration.type});
        structure.words += declaration.type.words;
    }
    if (structure.words == 0) {
        problem = "a structure needs members";
        return false;
    }
    // Stored only once every member has been read, so a refused definition leaves the known
    // structures unchanged.
    structs_.push_back(structure);
    return true;
}

// The first structure with the tag wins. The pointer leads into structs_, and a later DefineStruct
// may move the elements, so do not keep it across one.
const CStruct* CTypes::Struct(const std::string& tag) const {
    for (const CStruct& structure : structs_)
        if (structure.tag == tag)
            return &structure;
    return nullptr;
}

} // namespace standin

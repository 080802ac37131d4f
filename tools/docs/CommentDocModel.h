// The documentation model that one run collects from structured comments: groups holding
// documented functions, symbols and types, main-page sections, per-file change histories and the
// declarations (structure bodies, verbatim copies, documentation pages) in source order. Records
// are owned through unique_ptr or kept in deques, so a pointer to a record or to one of its line
// lists stays valid while the parse keeps appending to it.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

using DocLines = std::vector<std::string>;

// Lines collected from a "`" + tab documentation line start with this byte; the pages show runs
// of such lines as code.
inline constexpr char DocCodeLineMark = '\x7F';

struct GroupDoc;
class LibraryIndexWriter;

enum DocFunctionFlags : uint32_t {
    DocFunctionNoAsm = 1,
    DocFunctionMacro = 2,
    DocFunctionSymbol = 4,
};

struct ParamDoc {
    DocLines lines;
};

struct FunctionDoc {
    GroupDoc* group = nullptr;
    uint32_t flags = 0;
    // Return type, name and arguments as written; the name alone for a symbol.
    std::string prototype;
    std::string define;
    DocLines aliases;
    DocLines shortLines, brief, example, note, plain, output;
    std::deque<ParamDoc> params;
};

struct ElementDoc {
    std::string name;
    DocLines lines;
};

enum class DocTypeKind : uint16_t { Structure = 4, Enumeration = 8 };

struct TypeDoc {
    GroupDoc* group = nullptr;
    DocTypeKind kind = DocTypeKind::Structure;
    std::string name;
    std::string pointerName;
    DocLines description;
    std::deque<ElementDoc> elements;
};

struct GroupDoc {
    // The group that was current when this one was defined; none at the top.
    GroupDoc* parent = nullptr;
    std::string name;
    std::string title;
    std::string image;
    DocLines description;
    std::vector<std::unique_ptr<FunctionDoc>> functions;
    std::vector<std::unique_ptr<TypeDoc>> types;
    std::vector<std::unique_ptr<GroupDoc>> subgroups;

    bool HasContent() const {
        return !functions.empty() || !types.empty() || !subgroups.empty() || !description.empty();
    }
};

struct SectionDoc {
    std::string name;
    std::string title;
    DocLines lines;
};

struct SourceFileDoc {
    std::string baseName; // after the last '\' or '/'
    std::string path;
    DocLines changes;
    bool parsed = false;
};

struct StructMember {
    std::string type;
    std::string name;
    std::string afterComma;
    DocLines comments;
};

// One declaration in source order. The writers of the main page and the index ask each kind for
// its own part, so a new kind needs no change there.
class DocDeclaration {
public:
    virtual ~DocDeclaration() = default;
    // Its C text for the main page (nothing for most kinds).
    virtual void WriteDeclaration(std::string& out) const = 0;
    // Its entries in the library index (none for most kinds).
    virtual void AddToIndex(LibraryIndexWriter&) const {}
    // Its account in the model dump.
    virtual void Dump(std::string& out) const = 0;
};

class StructureEntry : public DocDeclaration {
public:
    std::string name;
    DocLines comments;
    std::deque<StructMember> members;

    void WriteDeclaration(std::string& out) const override;
    void Dump(std::string& out) const override;
};

class CopyEntry : public DocDeclaration {
public:
    explicit CopyEntry(std::string copied) : text(std::move(copied)) {}
    std::string text;

    void WriteDeclaration(std::string& out) const override;
    void Dump(std::string& out) const override;
};

class DocumentationEntry : public DocDeclaration {
public:
    std::string name;
    std::string title;
    DocLines lines;

    void WriteDeclaration(std::string&) const override {}
    void AddToIndex(LibraryIndexWriter& writer) const override;
    void Dump(std::string& out) const override;
};

// An assembler function declared with LFUNC or XFUNC.
struct AsmFunction {
    std::string name;
    std::string arguments; // blanks and tabs removed; "void" when there were none
    const FunctionDoc* documentedBy = nullptr;
};

inline constexpr uint32_t AsmFunctionBuckets = 67;

// Everything one run collected, over all the sources it parsed.
struct DocModel {
    std::string title;
    std::deque<SectionDoc> sections;
    std::vector<std::unique_ptr<GroupDoc>> groups;
    std::deque<SourceFileDoc> sourceFiles; // newest first
    std::vector<std::unique_ptr<DocDeclaration>> declarations;
    std::vector<std::string> headerNames; // newest first
    uint32_t globalFlags = 0;             // bit 1: no warning for unknown keywords
    bool parsed = false;
    // Hashed by name; newest first in each bucket.
    std::array<std::vector<std::unique_ptr<AsmFunction>>, AsmFunctionBuckets> asmFunctions;

    // The first group of that name ignoring case, searching each group's subgroups before it.
    GroupDoc* FindGroup(std::string_view name) const;
    // The first top-level group, made as "Default" when there is none.
    GroupDoc& EnsureDefaultGroup();
    // False for an empty name or one listed already (ignoring case).
    bool AddHeaderFile(const std::string& name);
    AsmFunction* FindAsmFunction(std::string_view name) const;
    // Calls visit for every group, each before its subgroups.
    template <typename Visit>
    static void ForEachGroup(const std::vector<std::unique_ptr<GroupDoc>>& list, const Visit& visit) {
        for (const std::unique_ptr<GroupDoc>& group : list) {
            visit(*group);
            ForEachGroup(group->subgroups, visit);
        }
    }
};

} // namespace qor

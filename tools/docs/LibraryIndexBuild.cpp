// The library index of a documentation run: the root and index pseudo pages of the library,
// one entry per group with a member list and a list of the groups of each level, the documented
// functions, symbols and types under their groups, and the documentation pages.
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/LibraryIndexWriter.h"
#include "tools/docs/SplitPrototype.h"

namespace qor {
namespace {

// Turns the collected documentation model into the bytes of a library index and writes them to a
// file. One writer object gathers everything: first the pages that name the library, then the
// groups, walked level by level with the path growing by ";" and the group's name, and last the
// documentation pages. Entries under a group name their owner by that path, so the group itself is
// added before them. Finish then yields the text to be stored.
const DocLines& DescriptionOf(const FunctionDoc& function) {
    return function.shortLines.empty() ? function.brief : function.shortLines;
}

// An element "RED" with the lines "a" and "b" gives "RED;a", a line feed and "b". One without
// lines still gives "RED;", so texts and elements match one for one.
std::vector<std::string> ElementTexts(const TypeDoc& type) {
    std::vector<std::string> texts;
    for (const ElementDoc& element : type.elements)
        texts.push_back(element.name + ";" + JoinStrings(element.lines, "\n"));
    return texts;
}

class GroupEntryWriter {
public:
    GroupEntryWriter(LibraryIndexWriter& writer, const DocModel& model) : writer_(writer), model_(model) {}

    // Recurses for nested levels: below ";IDX;base" a group "Math" has the path ";IDX;base;Math",
    // which becomes levelPath for its subgroups. The names added directly under a group collect in
    // members for its ";?" page, the group names of the level in levelGroups for the ";@" page.
    void Write(const std::string& levelPath, const std::string& levelDescription,
               const std::vector<std::unique_ptr<GroupDoc>>& groups, const std::string& levelTitle) {
        std::vector<std::string> levelGroups;
        for (const auto& group : groups) {
            const std::string path = levelPath + ";" + group->name;
            writer_.AddEntryWithLines(levelPath, LibraryEntryKind::Group, path, group->title, group->description);
            // A group without content keeps its own entry but is missing from the ";@" list and
            // gets no ";?" page.
            if (!group->HasContent())
                continue;
            levelGroups.push_back(group->name);
            std::string members;
            for (const auto& type : group->types)
                AddType(path, *type, members);
            for (const auto& function : group->functions)
                AddFunction(path, *function, members);
            if (!group->subgroups.empty()) {
                const GroupDoc& first = *group->subgroups.front();
                if (!first.description.empty() || !first.functions.empty() || !first.subgroups.empty())
                    Write(path, JoinStrings(group->description, "\n"), group->subgroups, group->title);
            }
            // Each name was appended with a blank before it, so the text starts with one, as in "
            // Open Close". Names from subgroups are not in it; they belong to the pages of their
            // own paths.
            if (!members.empty())
                writer_.AddEntry(levelPath, LibraryEntryKind::PseudoPage, 0, path + ";?", members, {}, {}, {});
        }
        writer_.AddEntry(levelPath, LibraryEntryKind::PseudoPage, 0, levelPath + ";@", JoinStrings(levelGroups, ";"),
                         levelDescription, {}, levelTitle);
    }

private:
    void AddType(const std::string& path, const TypeDoc& type, std::string& members) {
        // The cast carries the number over unchanged, so the values of the two enumerations have
        // to agree.
        const auto kind = static_cast<LibraryEntryKind>(type.kind);
        const uint32_t list = writer_.AddList(ElementTexts(type));
        const std::string description = JoinStrings(type.description, "\n");
        writer_.AddEntry(path, kind, list, type.name, {}, {}, {}, description);
        members += " " + type.name;
        if (!type.pointerName.empty()) {
            // The pointer name reuses the list added above and carries the type's name as its
            // detail.
            writer_.AddEntry(path, kind, list, type.pointerName, type.name, {}, {}, description);
            members += " " + type.pointerName;
        }
        if (type.kind != DocTypeKind::Enumeration)
            return;
        // Enumerators get entries of their own besides their place in the list, so they can be
        // looked up by name. Elements of other types exist in the list only.
        for (const ElementDoc& element : type.elements) {
            writer_.AddEntryWithLines(path, LibraryEntryKind::Enumeration, element.name, type.name, element.lines);
            members += " " + element.name;
        }
    }

    void AddFunction(const std::string& path, const FunctionDoc& function, std::string& members) {
        const std::string description = JoinStrings(DescriptionOf(function), "\n");
        if (function.flags & DocFunctionSymbol) {
            writer_.AddEntry(path, LibraryEntryKind::Symbol, 0, function.prototype,
                             function.output.empty() ? std::string() : function.output.front(), {}, {}, description);
            members += " " + function.prototype;
            return;
        }
        PrototypeParts parts;
        // A prototype that cannot be split leaves out the function together with its aliases, and
        // nothing is added to members.
        if (!SplitPrototype(function.prototype, parts))
            return;
        std::string asmArguments;
        // With the flag set or no match the text stays empty. The index holds an empty text as
        // null, and FunctionsOnly look-ups pass over such an entry.
        if ((function.flags & DocFunctionNoAsm) == 0)
            if (const AsmFunction* asmFunction = model_.FindAsmFunction(parts.name))
                asmArguments = asmFunction->arguments;
        std::vector<std::string> params;
        for (const ParamDoc& param : function.params)
            params.push_back(JoinStrings(param.lines, "\n"));
        const uint32_t list = writer_.AddList(params);
        writer_.AddEntry(path, LibraryEntryKind::Function, list, parts.name, parts.returnType, parts.arguments,
                         asmArguments, description);
        members += " " + parts.name;
        // An alias shares the description but gets neither the parameter list nor assembler
        // arguments. One that cannot be split is skipped alone.
        for (const std::string& alias : function.aliases) {
            PrototypeParts aliasParts;
            if (!SplitPrototype(alias, aliasParts))
                continue;
            writer_.AddEntry(path, LibraryEntryKind::Function, 0, aliasParts.name, aliasParts.returnType,
                             aliasParts.arguments, {}, description);
            members += " " + aliasParts.name;
        }
    }

    LibraryIndexWriter& writer_;
    const DocModel& model_;
};

// The index file's name up to its first dot; the whole name when it has none or starts with one.
std::string IndexBaseName(const std::string& path) {
    // For "out/libfoo.v2.lix" the name after the slash is "libfoo.v2.lix" and its first dot is at
    // 6, which gives "libfoo"; ".lix" stays whole.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::string BuildLibraryIndex(const DocModel& model, const std::string& path) {
    const std::string base = IndexBaseName(path);
    const std::string title = model.title.empty() ? base : model.title;
    const std::string sectionText =
        model.sections.empty() ? std::string() : JoinStrings(model.sections.front().lines, "\n");
    LibraryIndexWriter writer;
    // The leading ";" keeps AnyPosition look-ups from stepping into these names unless WithPages
    // is set.
    writer.AddEntry({}, LibraryEntryKind::PseudoPage, 0, ";ROOT;" + base, title, sectionText, {}, {});
    writer.AddEntry({}, LibraryEntryKind::PseudoPage, 0, ";IDX;" + base, title, {}, {}, {});
    if (!model.headerNames.empty())
        writer.AddEntry({}, LibraryEntryKind::PseudoPage, 0, ";HEADERFILES;" + base,
                        JoinStrings(model.headerNames, ";"), {}, {}, {});
    GroupEntryWriter(writer, model).Write(";IDX;" + base, sectionText, model.groups, title);
    // These pages have no owner and stand outside the group tree.
    for (const auto& declaration : model.declarations)
        declaration->AddToIndex(writer);
    return writer.Finish();
}

void DocumentationEntry::AddToIndex(LibraryIndexWriter& writer) const {
    if (!name.empty())
        writer.AddEntryWithLines({}, LibraryEntryKind::DocumentationPage, name, title, lines);
}

// The result travels back to WriteLibraryDocumentation, where false becomes a warning with this
// path.
bool CommentDoc::WriteLibraryIndex(const std::string& path) {
    return ReplaceFileContents(path, BuildLibraryIndex(model_, path));
}

} // namespace qor

// The model as plain text: one record a line, nesting by two blanks, every text line after "| "
// with control characters written as \t or \xNN, so that a dump compares as text.
#include "common/Numbers.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/CommentDocModel.h"

namespace qor {
namespace {

// Writes the whole documentation model as indented text that tests can compare with a stored file.
// CommentDoc::DumpModel sets the order of the records and walks groups recursively, while
// declarations print themselves through their Dump methods. Text taken from the sources passes
// through one escaping function, so a line break inside it cannot split a record. Optional parts
// appear only when they are set. The golden test compares this output byte for byte, so a change
// in wording, order or blanks also changes the expected dump.
std::string Shown(std::string_view text) {
    std::string shown;
    for (char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // give a wrong hex value.
        const unsigned char byte = static_cast<unsigned char>(c);
        // Tab is tested ahead of the general control range, which would otherwise write it as hex.
        // Doubling the backslash keeps a real tab distinct from a backslash followed by "t" in the
        // source.
        if (c == '\t')
            shown += "\\t";
        else if (c == '\\')
            shown += "\\\\";
        else if (byte < 32 || byte >= 127)
            shown += "\\x" + HexString2(byte);
        else
            shown += c;
    }
    return shown;
}

void Indent(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

// An empty list writes nothing, while an empty line in a list still gives a record with just the
// label and "| ". Callers pass an empty label where the record above already says what the lines
// belong to.
void DumpLines(std::string& out, int depth, std::string_view label, const DocLines& lines) {
    for (const std::string& line : lines) {
        Indent(out, depth);
        out.append(label).append("| ").append(Shown(line)).append("\n");
    }
}

// The symbol bit picks the first word, and the number after "flags=" is the full value with that
// bit included.
void DumpFunction(std::string& out, int depth, const FunctionDoc& function) {
    Indent(out, depth);
    out += (function.flags & DocFunctionSymbol) ? "symbol " : "function ";
    out += Shown(function.prototype);
    if (function.flags != 0)
        out += " flags=" + std::to_string(function.flags);
    out += "\n";
    if (!function.define.empty()) {
        Indent(out, depth + 1);
        out += "define " + Shown(function.define) + "\n";
    }
    DumpLines(out, depth + 1, "alias", function.aliases);
    DumpLines(out, depth + 1, "short", function.shortLines);
    DumpLines(out, depth + 1, "brief", function.brief);
    DumpLines(out, depth + 1, "example", function.example);
    DumpLines(out, depth + 1, "note", function.note);
    DumpLines(out, depth + 1, "plain", function.plain);
    DumpLines(out, depth + 1, "output", function.output);
    // The "param" record is written even if it has no lines, so the number of parameters can still
    // be read from the dump.
    for (const ParamDoc& param : function.params) {
        Indent(out, depth + 1);
        out += "param\n";
        DumpLines(out, depth + 2, "", param.lines);
    }
}

// Only two words exist: a kind other than Structure is shown as "enum".
void DumpType(std::string& out, int depth, const TypeDoc& type) {
    Indent(out, depth);
    out += type.kind == DocTypeKind::Structure ? "struct " : "enum ";
    out += Shown(type.name);
    if (!type.pointerName.empty())
        out += " pointer=" + Shown(type.pointerName);
    out += "\n";
    DumpLines(out, depth + 1, "", type.description);
    for (const ElementDoc& element : type.elements) {
        Indent(out, depth + 1);
        out += "element " + Shown(element.name) + "\n";
        DumpLines(out, depth + 2, "", element.lines);
    }
}

// Types come first, then functions, then subgroups one level deeper, each in the order the model
// stores them.
void DumpGroup(std::string& out, int depth, const GroupDoc& group) {
    Indent(out, depth);
    out += "group " + Shown(group.name) + " \"" + Shown(group.title) + "\"";
    // Taken from the group's own pointer and not from the nesting, so the dump shows both and a
    // difference between them becomes visible.
    if (group.parent)
        out += " parent=" + Shown(group.parent->name);
    if (!group.image.empty())
        out += " image=" + Shown(group.image);
    out += "\n";
    DumpLines(out, depth + 1, "", group.description);
    for (const auto& type : group.types)
        DumpType(out, depth + 1, *type);
    for (const auto& function : group.functions)
        DumpFunction(out, depth + 1, *function);
    for (const auto& subgroup : group.subgroups)
        DumpGroup(out, depth + 1, *subgroup);
}

} // namespace

void StructureEntry::Dump(std::string& out) const {
    out += "structure " + Shown(name) + "\n";
    DumpLines(out, 1, "", comments);
    for (const StructMember& member : members) {
        // The two literal blanks equal depth 1, which is why the member's comments below use depth
        // 2.
        out += "  member " + Shown(member.type) + " " + Shown(member.name);
        if (!member.afterComma.empty())
            out += " , " + Shown(member.afterComma);
        out += "\n";
        DumpLines(out, 2, "", member.comments);
    }
}

void CopyEntry::Dump(std::string& out) const {
    out += "copy " + Shown(text) + "\n";
}

void DocumentationEntry::Dump(std::string& out) const {
    out += "documentation " + Shown(name) + " \"" + Shown(title) + "\"\n";
    DumpLines(out, 1, "", lines);
}

// Title and groups are written even when empty, but global flags only when not zero. The groups
// start at depth 0 and pass deeper levels on themselves.
std::string CommentDoc::DumpModel() const {
    std::string out;
    out += "title \"" + Shown(model_.title) + "\"\n";
    if (model_.globalFlags != 0)
        out += "global flags " + std::to_string(model_.globalFlags) + "\n";
    for (const std::string& name : model_.headerNames)
        out += "header " + Shown(name) + "\n";
    for (const SectionDoc& section : model_.sections) {
        out += "section " + Shown(section.name) + " \"" + Shown(section.title) + "\"\n";
        DumpLines(out, 1, "", section.lines);
    }
    for (const SourceFileDoc& file : model_.sourceFiles) {
        out += "file " + Shown(file.baseName) + "\n";
        DumpLines(out, 1, "changes", file.changes);
    }
    for (const auto& group : model_.groups)
        DumpGroup(out, 0, *group);
    for (const auto& declaration : model_.declarations)
        declaration->Dump(out);
    // Assembler functions come out in bucket order, not source order, so a new hash or bucket
    // count would reorder these records.
    for (const auto& bucket : model_.asmFunctions)
        for (const auto& function : bucket) {
            out += "asm " + Shown(function->name) + " " + Shown(function->arguments);
            // Follows a plain pointer to the documented function, which must still be owned by a
            // group at this point.
            if (function->documentedBy)
                out += " documented by " + Shown(function->documentedBy->prototype);
            out += "\n";
        }
    return out;
}

} // namespace qor

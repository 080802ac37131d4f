// The two text files a library build writes from its documentation: the Doxygen input with the
// main page, structure typedefs, copies, group definitions and function documentation, and the
// C header that declares the documented functions with their comment blocks. Both are written
// with CR LF line ends and replace an older file only once they are complete.
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/DocFormatted.h"

namespace qor {
namespace {

// Writes the documentation model as two texts, each built completely in one string before it is
// handed to ReplaceFileContents. WriteDoxygenMainPage puts titles, sections and histories into one
// comment, then lets each declaration write itself, and then walks the group tree twice, for
// definitions and for functions. WriteHeaderComment writes a shorter opening comment and walks the
// tree once for prototypes. Model values pass through AppendFormatted, which expands their
// backslash sequences. The helpers use bare "\n" throughout, as line ends are converted in a
// single step at the end.
void AppendLine(std::string& out, std::string_view before, const std::string& line) {
    if (line.empty())
        out += "\n";
    else
        AppendFormatted(out, before, line, "\n");
}

// Repeats the command on each line, so every line becomes a paragraph of its own. For an empty
// line a literal backslash and n follow the command, which Doxygen reads as a forced line break.
void AppendDoxygenLines(std::string& out, const DocLines& lines, std::string_view command) {
    for (const std::string& line : lines) {
        out.append(" ").append(command);
        if (line.empty())
            out += "\\n\n";
        else
            AppendFormatted(out, " ", line, "\n");
    }
}

// Visits a group before its subgroups, so the parent named by "@ingroup" is already defined. The
// comment is closed before descending, because C comments do not nest.
void AppendGroupDefinitions(std::string& out, const std::vector<std::unique_ptr<GroupDoc>>& groups) {
    for (const auto& group : groups) {
        AppendFormatted(out, "/*! @defgroup ", group->name);
        if (!group->title.empty())
            AppendFormatted(out, " ", group->title, "\n");
        if (group->parent)
            AppendFormatted(out, " @ingroup ", group->parent->name, "\n");
        if (!group->image.empty())
            AppendFormatted(out, " @image ", group->image, "\n");
        for (const std::string& line : group->description)
            AppendLine(out, " ", line);
        out += " */\n\n";
        AppendGroupDefinitions(out, group->subgroups);
    }
}

void AppendFunctionDocs(std::string& out, const std::vector<std::unique_ptr<GroupDoc>>& groups) {
    for (const auto& group : groups) {
        for (const auto& function : group->functions) {
            AppendFormatted(out, "/*! @ingroup ", group->name, "\n");
            AppendDoxygenLines(out, function->output, "@return");
            for (const ParamDoc& param : function->params) {
                // One "@param" covers all lines of a parameter: the first continues the command's
                // line, the rest follow as its text.
                out += " @param";
                for (const std::string& line : param.lines)
                    AppendFormatted(out, " ", line, "\n");
            }
            out += "\n";
            AppendDoxygenLines(out, function->brief, "@brief");
            if (!function->example.empty()) {
                out += " @brief Example:\n";
                AppendDoxygenLines(out, function->example, "@brief");
            }
            AppendDoxygenLines(out, function->note, "@note");
            for (const std::string& line : function->plain)
                AppendLine(out, " ", line);
            // The prototype comes directly after the closing mark because Doxygen attaches a
            // comment block to the declaration that follows it.
            AppendFormatted(out, " */\n", function->prototype, "\n\n");
        }
        AppendFunctionDocs(out, group->subgroups);
    }
}

void AppendCommentLines(std::string& out, const DocLines& lines) {
    for (const std::string& line : lines)
        AppendFormatted(out, " * ", line, "\n");
}

void AppendPrototypes(std::string& out, const std::vector<std::unique_ptr<GroupDoc>>& groups) {
    for (const auto& group : groups) {
        for (const auto& function : group->functions) {
            AppendFormatted(out, "/*\n * Group: ", group->title, "\n");
            AppendFormatted(out, " * Function: ", function->prototype, "\n");
            if (!function->params.empty()) {
                out += " *\n * Parameters:\n";
                // Lines are joined first, so the separator's real line ends pass through the
                // formatting unchanged: "a" and "b" become " *  a" and " *    b".
                for (const ParamDoc& param : function->params)
                    AppendFormatted(out, " *  ", JoinStrings(param.lines, "\n *    "), "\n");
            }
            if (!function->output.empty()) {
                out += " *\n * Returns:\n";
                for (const std::string& line : function->output)
                    AppendFormatted(out, " *   ", line, "\n");
                out += " *\n";
            }
            if (!function->brief.empty()) {
                out += " *\n";
                AppendCommentLines(out, function->brief);
            }
            if (!function->example.empty()) {
                out += " * Example:\n";
                AppendCommentLines(out, function->example);
            }
            for (const DocLines* lines : {&function->note, &function->plain})
                if (!lines->empty()) {
                    out += " *\n";
                    AppendCommentLines(out, *lines);
                }
            // A function with a define is declared by that text instead of its prototype; the
            // comment above shows the prototype in both cases.
            AppendFormatted(out, " */\n", function->define.empty() ? function->prototype : function->define, "\n\n");
        }
        AppendPrototypes(out, group->subgroups);
    }
}

} // namespace

// Only value is expanded; before and after are copied as they are. A backslash at the very end of
// value has nothing to escape and is kept.
void AppendFormatted(std::string& out, std::string_view before, std::string_view value, std::string_view after) {
    out.append(before);
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Advancing here consumes the escaped character, so two backslashes followed by n give one
        // backslash and an n, not a line end.
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    out.append(after);
}

void StructureEntry::WriteDeclaration(std::string& out) const {
    AppendFormatted(out, "/*\n * STRUCTURE ", name, "\n */\ntypedef struct {\n");
    for (const StructMember& member : members) {
        // Several comment lines go into a block above the member, while a single one follows it on
        // the same line after "//".
        if (member.comments.size() > 1) {
            out += "/*!\n";
            AppendCommentLines(out, member.comments);
            out += " */\n";
        }
        AppendFormatted(out, "\t", member.type);
        AppendFormatted(out, "\t", member.name, ";");
        if (member.comments.size() == 1)
            AppendFormatted(out, "\t// ", member.comments.front());
        out += "\n";
    }
    AppendFormatted(out, "\t} ", name, ";\n");
}

void CopyEntry::WriteDeclaration(std::string& out) const {
    AppendFormatted(out, "", text, "\n");
}

bool CommentDoc::WriteDoxygenMainPage(const std::string& path) {
    std::string out = "/*!\n";
    if (!model_.title.empty())
        AppendFormatted(out, " @mainpage ", model_.title, "\n");
    for (const SectionDoc& section : model_.sections) {
        AppendFormatted(out, " @section ", section.name);
        if (!section.title.empty())
            AppendFormatted(out, " ", section.title);
        out += "\n";
        for (const std::string& line : section.lines)
            AppendLine(out, " ", line);
    }
    for (const SourceFileDoc& file : model_.sourceFiles) {
        // Files without changes are skipped so that no empty history heading appears.
        if (file.changes.empty())
            continue;
        AppendFormatted(out, " *\n * History for ", file.baseName, ":\n");
        AppendCommentLines(out, file.changes);
    }
    out += " */\n\n";
    // Declarations are C code and so must come after the comment has been closed; they keep the
    // order they have in the model.
    for (const auto& declaration : model_.declarations) {
        declaration->WriteDeclaration(out);
        out += "\n";
    }
    AppendGroupDefinitions(out, model_.groups);
    AppendFunctionDocs(out, model_.groups);
    // Converting only here also catches line ends that came from "\n" sequences inside values. The
    // result is that of replacing the file.
    return ReplaceFileContents(path, LfToCrLf(out));
}

bool CommentDoc::WriteHeaderComment(const std::string& path) {
    std::string out = "/*\n";
    if (!model_.title.empty())
        AppendFormatted(out, " * ", model_.title, "\n");
    for (const SectionDoc& section : model_.sections) {
        // A section without a title loses only its heading; its lines are still written. Section
        // names do not appear in this file, unlike in the Doxygen one.
        if (!section.title.empty()) {
            AppendFormatted(out, " * ", section.title, "\n");
            out += " *\n";
        }
        AppendCommentLines(out, section.lines);
    }
    out += " */\n\n";
    AppendPrototypes(out, model_.groups);
    return ReplaceFileContents(path, LfToCrLf(out));
}

} // namespace qor
